/*
 * Construction, copy assignment and equality for one Object member, which pairs a name with a
 * value.
 */
#include "foundation/data/NamedVariant.h"

NamedVariant::NamedVariant (const String& memberName, const Variant& memberValue)
    : name (memberName), value (memberValue)
{
}

NamedVariant::NamedVariant (const NamedVariant& other) = default;

NamedVariant& NamedVariant::operator= (const NamedVariant& other)
{
    name = other.name;
    // Variant's assignment makes the deep copy, even when other lies inside this value.
    value = other.value;
    return *this;
}

bool NamedVariant::operator== (const NamedVariant& other) const
{
    return name == other.name && value == other.value; // a name without buffer equals nothing
}
