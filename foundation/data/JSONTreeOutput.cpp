/*
 * Builds a Variant tree from the begin, member, value and end calls. The stack open holds the
 * containers not yet ended. place stores each value in the innermost one: under the last member
 * name for an Object, appended for an Array, and over the target itself when none is open.
 */
#include "foundation/data/JSONTreeOutput.h"

JSONTreeOutput::JSONTreeOutput (Variant& tree) : target (tree)
{
}

Variant& JSONTreeOutput::place (const Variant& any)
{
    // With nothing open, a top-level scalar or Array overwrites the whole target, whatever it
    // held.
    if (open.empty())
        return target = any;

    Variant& container = *open.back();
    if (container.isObject())
        return Variant::setMember (container.getObjectRef(), name, any);

    Array<Variant>& elements = container.getArrayRef();
    elements.add (any);
    return elements[elements.getCount() - 1];
}

void JSONTreeOutput::beginObject()
{
    // The outermost Object is the target itself and not a replacement, so the members it already
    // holds stay.
    Variant& object = open.empty() ? target : place (Variant (Variant::Type::Object));
    open.push_back (&object);
}

void JSONTreeOutput::beginArray()
{
    open.push_back (&place (Variant (Variant::Type::Array)));
}

void JSONTreeOutput::endObject()   { open.pop_back(); }
void JSONTreeOutput::endArray()    { open.pop_back(); }

void JSONTreeOutput::member (const char* memberName)        { name = String (memberName); }
void JSONTreeOutput::member (const String& memberName)      { name = memberName; }

void JSONTreeOutput::value (bool flag)               { place (Variant (flag)); }
void JSONTreeOutput::value (int32_t number)          { place (Variant (number)); }
void JSONTreeOutput::value (double number)           { place (Variant (number)); }
void JSONTreeOutput::value (const String& text)      { place (Variant (text)); }
void JSONTreeOutput::value (const Variant& any)      { place (any); }
