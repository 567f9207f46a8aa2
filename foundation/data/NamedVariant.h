#pragma once

#include "foundation/data/Variant.h"
#include "foundation/text/String.h"

/**
    One member of an Object Variant: a name and a value.

    Zero-filled storage is a valid member (a name without buffer and a void value), so an
    Array<NamedVariant> may expose its spare slots as members. A name without buffer is never
    matched by a lookup.
*/
class NamedVariant
{
public:
    /** The name shares its buffer; the value is a deep copy. */
    NamedVariant (const String& memberName, const Variant& memberValue);

    NamedVariant (const NamedVariant& other);
    NamedVariant& operator= (const NamedVariant& other);

    /** Equal names (other's must have a buffer) and equal values. */
    bool operator== (const NamedVariant& other) const;
    bool operator!= (const NamedVariant& other) const   { return ! operator== (other); }

    String& getName() noexcept                  { return name; }
    const String& getName() const noexcept      { return name; }
    Variant& getValue() noexcept                { return value; }
    const Variant& getValue() const noexcept    { return value; }

    void setName (const String& newName)        { name = newName; }

    /** Assigns the value (a deep copy) and returns it. */
    Variant& setValue (const Variant& newValue) { return value = newValue; }

private:
    String name;
    Variant value;
};
