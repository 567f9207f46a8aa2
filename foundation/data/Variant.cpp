/*
 * Implements the tagged Variant: the tag picks the live field of the one-slot payload, and String,
 * Object and Array payloads are heap blocks this Variant owns. Every assignment builds its new
 * payload before releasePayload frees the old one, because the source may sit inside it. Moves and
 * takeOver hand the pointer over and leave the source void with zero bits, so its destructor frees
 * nothing. All Object member operations go through indexOfMember, a linear scan for the first
 * matching name.
 */
#include "foundation/data/Variant.h"

#include "foundation/text/LoadOrder.h"

const Variant Variant::nullVariant VELTO_BUILT_AT_LOAD (LoadOrder::nullVariant);

//==============================================================================
Variant::Variant (Type newType) : type (newType)
{
    // Scalars keep the zero payload from the member initializer, so Bool starts false, Int 0 and
    // Double 0.0; an unknown tag keeps zero bits and owns nothing.
    switch (type)
    {
        case Type::String:  payload.string = new String(); break;
        case Type::Object:  payload.object = new Array<NamedVariant>(); break;
        case Type::Array:   payload.array = new Array<Variant>(); break;
        default:            break;
    }
}

Variant::Variant (bool value) noexcept : type (Type::Bool)            { payload.boolValue = value; }
Variant::Variant (int32_t value) noexcept : type (Type::Int)          { payload.intValue = value; }
Variant::Variant (double value) noexcept : type (Type::Double)        { payload.doubleValue = value; }
Variant::Variant (const char* text) : Variant (String (text))         {}
Variant::Variant (const String& text) : type (Type::String)           { payload.string = new String (text); }

Variant::Variant (const Array<NamedVariant>& members) : type (Type::Object)
{
    payload.object = new Array<NamedVariant> (members);
}

Variant::Variant (const Array<Variant>& elements) : type (Type::Array)
{
    payload.array = new Array<Variant> (elements);
}

Variant::Variant (const Variant& other)
{
    copyFrom (other);
}

Variant::Variant (Variant&& other) noexcept : type (other.type), payload (other.payload)
{
    // Voided with zero bits so that other's destructor, which switches on the tag, frees nothing.
    other.type = Type::Void;
    other.payload.bits = 0;
}

Variant::~Variant()
{
    releasePayload();
}

void Variant::copyFrom (const Variant& other)
{
    type = other.type;

    switch (type)
    {
        case Type::Bool:
        case Type::Int:
        // Scalars copy the whole 8-byte slot, so the bytes around a bool or an int come along too.
        case Type::Double:  payload = other.payload; break;
        case Type::String:  payload.string = new String (*other.payload.string); break;
        // Copying the Array copies each NamedVariant, whose value copies its own payload in turn,
        // so the whole subtree is duplicated.
        case Type::Object:  payload.object = new Array<NamedVariant> (*other.payload.object); break;
        case Type::Array:   payload.array = new Array<Variant> (*other.payload.array); break;
        default:            payload.bits = 0; break;
    }
}

void Variant::releasePayload() noexcept
{
    // The tag and the pointer stay as they were, so the caller must overwrite or void both before
    // this Variant is used or destroyed again.
    switch (type)
    {
        case Type::String:  delete payload.string; break;
        case Type::Object:  delete payload.object; break;
        case Type::Array:   delete payload.array; break;
        default:            break;
    }
}

void Variant::takeOver (Variant& source) noexcept
{
    // Release comes first, then source's slot is taken and source voided, so exactly one Variant
    // owns the payload at each step after.
    releasePayload();
    type = source.type;
    payload = source.payload;
    source.type = Type::Void;
    source.payload.bits = 0;
}

//==============================================================================
Variant& Variant::operator= (const Variant& other)
{
    if (this != &other)
    {
        // Copied before anything is released: other may live inside this payload.
        Variant copy (other);
        // Example: v = v.getElement (0) with v an Array. copy holds the element, takeOver frees
        // the old Array, and v becomes that element.
        takeOver (copy);
    }

    return *this;
}

Variant& Variant::operator= (Variant&& other) noexcept
{
    if (this != &other)
    {
        // Taken out first: other may live inside the payload that is released.
        Variant taken (static_cast<Variant&&> (other));
        // When taken leaves scope it is void, so its destructor frees nothing.
        takeOver (taken);
    }

    return *this;
}

void Variant::becomeScalar (Type scalarType) noexcept
{
    if (type != scalarType)
    {
        releasePayload();
        type = scalarType;
    }

    // Zeroed on every call, so the bytes outside a bool or int field read as zero in the 8-byte
    // copies that copyFrom makes.
    payload.bits = 0;
}

Variant& Variant::operator= (bool value)     { becomeScalar (Type::Bool); payload.boolValue = value; return *this; }
Variant& Variant::operator= (int32_t value)  { becomeScalar (Type::Int); payload.intValue = value; return *this; }
Variant& Variant::operator= (double value)   { becomeScalar (Type::Double); payload.doubleValue = value; return *this; }
Variant& Variant::operator= (const char* text) { return operator= (String (text)); }

Variant& Variant::operator= (const String& text)
{
    if (type == Type::String)
    {
        *payload.string = text;
        return *this;
    }

    auto* copy = new String (text); // text may live inside this payload
    releasePayload();
    type = Type::String;
    payload.string = copy;
    return *this;
}

// One body serves both containers: slot names the payload field, Payload::object or
// Payload::array, that containerType makes live.
template <typename Elements>
void Variant::assignContainer (Type containerType, Elements* Payload::* slot, const Elements& source)
{
    if (type == containerType)
    {
        if (&source != payload.*slot)
        {
            // source may lie inside this payload, which the assignment empties first.
            const Elements copy (source);
            *(payload.*slot) = copy;
        }

        return;
    }

    // Another tag: the new block is built before the old payload is released, because source may
    // lie inside that payload.
    auto* copy = new Elements (source);
    releasePayload();
    type = containerType;
    payload.*slot = copy;
}

Variant& Variant::operator= (const Array<NamedVariant>& members)
{
    assignContainer (Type::Object, &Payload::object, members);
    return *this;
}

Variant& Variant::operator= (const Array<Variant>& elements)
{
    assignContainer (Type::Array, &Payload::array, elements);
    return *this;
}

//==============================================================================
Array<NamedVariant> Variant::getObject() const  { return *payload.object; }
Array<Variant> Variant::getArray() const        { return *payload.array; }

const Variant& Variant::getElement (int index) const noexcept
{
    // Any index outside the elements, negative ones included, or a non-Array gives the shared void
    // Variant: index 3 of a three-element Array answers nullVariant.
    if (type == Type::Array && index >= 0 && index < payload.array->getCount())
        return (*payload.array)[index];

    return nullVariant;
}

const Variant& Variant::getMember (const String& name) const noexcept
{
    return type == Type::Object ? findMember (*payload.object, name) : nullVariant;
}

//==============================================================================
int Variant::indexOfMember (const Array<NamedVariant>& object, const String& name) noexcept
{
    // A name without buffer never matches, so the zero-filled spare slots, whose names have no
    // buffer, are never found.
    if (name.isNull())
        return -1;

    // Scanned in insertion order and the first match wins, so a later member of the same name
    // stays hidden from every lookup.
    for (int i = 0; i < object.getCount(); ++i)
        if (object[i].getName() == name)
            return i;

    return -1;
}

Variant& Variant::setMember (Array<NamedVariant>& object, const String& name, const Variant& value)
{
    const int index = indexOfMember (object, name);

    if (index >= 0)
        return object[index].setValue (value);

    // A name without buffer never matches, so each such call appends one more member.
    object.add (NamedVariant (name, value));
    return object[object.getCount() - 1].getValue();
}

bool Variant::hasMember (const Array<NamedVariant>& object, const String& name) noexcept
{
    return indexOfMember (object, name) >= 0;
}

const Variant& Variant::findMember (const Array<NamedVariant>& object, const String& name) noexcept
{
    const int index = indexOfMember (object, name);
    return index >= 0 ? object[index].getValue() : nullVariant;
}

void Variant::removeMember (Array<NamedVariant>& object, const String& name)
{
    const int index = indexOfMember (object, name);

    // Only the first match goes; a later member of the same name then becomes the one that lookups
    // find.
    if (index >= 0)
        object.removeAt (index);
}

NamedVariant& Variant::memberAt (Array<NamedVariant>& object, int index) noexcept               { return object[index]; }
const NamedVariant& Variant::memberAt (const Array<NamedVariant>& object, int index) noexcept   { return object[index]; }
Variant& Variant::memberValueAt (Array<NamedVariant>& object, int index) noexcept               { return object[index].getValue(); }
const Variant& Variant::memberValueAt (const Array<NamedVariant>& object, int index) noexcept   { return object[index].getValue(); }

bool Variant::objectsEqual (const Array<NamedVariant>& a, const Array<NamedVariant>& b)
{
    // The very same members count as equal even when a member holds void, which compared member by
    // member would be unequal.
    if (&a == &b)
        return true;

    if (a.getCount() != b.getCount())
        return false;

    // Order counts: {a:1, b:2} and {b:2, a:1} differ at index 0.
    for (int i = 0; i < a.getCount(); ++i)
        if (a[i] != b[i])
            return false;

    return true;
}

//==============================================================================
bool Variant::operator== (const Variant& other) const
{
    // Differing tags are unequal, so Int 1 and Double 1.0 differ.
    if (type != other.type)
        return false;

    switch (type)
    {
        case Type::Bool:    return payload.boolValue == other.payload.boolValue;
        case Type::Int:     return payload.intValue == other.payload.intValue;
        // Compared as IEEE doubles: NaN equals nothing, and 0.0 equals -0.0.
        case Type::Double:  return payload.doubleValue == other.payload.doubleValue;
        case Type::String:  return *payload.string == *other.payload.string;
        case Type::Object:  return objectsEqual (*payload.object, *other.payload.object);
        case Type::Array:   return payload.array->equals (*other.payload.array);
        default:            return false;
    }
}

String Variant::toString() const
{
    switch (type)
    {
        case Type::Void:    return "<var::null>";
        case Type::Bool:    return payload.boolValue ? "true" : "false";
        case Type::Int:     return String (payload.intValue, "%i");
        case Type::Double:  return String (payload.doubleValue, "%f");
        case Type::String:  return *payload.string;
        // Object and Array answer placeholders, not their contents; JSON::write gives the text
        // form.
        case Type::Object:  return "<var::Object>";
        case Type::Array:   return "<var::Array>";
        default:            return "<Unsupported Variant type>";
    }
}

std::ostream& operator<< (std::ostream& stream, const Variant& value)
{
    const String text = value.toString();
    const char* bytes = text.toCString();
    return stream << (bytes != nullptr ? bytes : "<null>");
}
