#pragma once

#include "foundation/data/Variant.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    Where an object writes its JSON form as it goes: a JSONTextOutput puts it straight into the
    text, a JSONTreeOutput builds the Variant tree of it. An object that writes itself once to
    an output has the same form both ways, and a large one (a bank of many programs) becomes
    text without a tree in between, in time and memory about those of the text.

        output.beginObject();
        output.member ("Name");
        output.value (name);
        output.member ("Parameters");
        output.beginArray();
        output.value (0.5);
        output.endArray();
        output.endObject();

    Every begin is paired with its end, and each member's name is followed by exactly one value:
    a scalar, a Variant, or an Object or Array begun and ended.
*/
class JSONOutput
{
public:
    virtual ~JSONOutput() = default;

    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    virtual void beginArray() = 0;
    virtual void endArray() = 0;

    /** The name of the member whose value comes next, as it is; a name without buffer is empty
        text. */
    virtual void member (const char* name) = 0;
    virtual void member (const String& name) = 0;

    virtual void value (bool flag) = 0;
    virtual void value (int32_t number) = 0;
    virtual void value (double number) = 0;
    /** A String without buffer is null. */
    virtual void value (const String& text) = 0;
    virtual void value (const Variant& any) = 0;
    /** Text goes in as a String: a pointer would be taken for a bool. */
    void value (const char* text) = delete;
};
