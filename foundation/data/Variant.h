#pragma once

#include "containers/Array.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <ostream>

class NamedVariant;

/**
    The system's tagged value: void, a bool, an int, a double, a String, an Object (named
    members in insertion order) or an Array of values.

    Programs, banks, parameter metadata and the saved state are held as Variant trees, and the
    JSON writer and reader turn such trees into text and back. A Variant owns its payload and
    copies are deep (String payloads share their text buffer).

    Lookups never fail: a missing member or element, or a lookup on the wrong kind of value,
    gives the shared void Variant. A void Variant equals nothing, not even another void one.

        Variant program (Variant::Type::Object);
        Variant::setMember (program.getObjectRef(), "Name", "Default");
        String name = program.getMember ("Name").getString();          // "Default"
        bool missing = program.getMember ("Gain").isVoid();              // true

    The getters do not check the tag: test it first.
*/
class Variant
{
public:
    /** The tag, stored as a 32-bit number; zero-filled storage is a valid void Variant. */
    enum class Type : int32_t
    {
        Void = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Object = 5,
        Array = 6
    };

    //==============================================================================
    /** A void Variant. */
    Variant() noexcept = default;

    /** The tag with its default payload: false, 0, 0.0, a String without buffer, or an empty
        Object or Array with room for 16. Any other number is kept as a tag without payload. */
    explicit Variant (Type type);

    Variant (bool value) noexcept;
    Variant (int32_t value) noexcept;
    Variant (double value) noexcept;

    /** NUL-terminated UTF-8 text. */
    Variant (const char* text);

    /** Shares the String's buffer. */
    Variant (const String& text);

    /** An Object holding a deep copy of the members. */
    Variant (const Array<NamedVariant>& members);

    /** An Array holding a deep copy of the elements. */
    Variant (const Array<Variant>& elements);

    /** A deep copy. */
    Variant (const Variant& other);

    /** Takes other's payload without copying it; other is left void. */
    Variant (Variant&& other) noexcept;

    ~Variant();

    //==============================================================================
    /** A deep copy of other; other may be a value inside this Variant's own payload. */
    Variant& operator= (const Variant& other);

    /** Takes other's payload without copying it, leaving other void; other may be a value
        inside this Variant's own payload. */
    Variant& operator= (Variant&& other) noexcept;

    Variant& operator= (bool value);
    Variant& operator= (int32_t value);
    Variant& operator= (double value);
    Variant& operator= (const String& text);

    /** The String form, so that text is not taken as a bool. */
    Variant& operator= (const char* text);

    /** An Object keeps its storage (raised only when too small) and takes copies of the
        members; members may lie inside this Variant's own payload. */
    Variant& operator= (const Array<NamedVariant>& members);

    /** The same for an Array and elements. */
    Variant& operator= (const Array<Variant>& elements);

    //==============================================================================
    Type getType() const noexcept       { return type; }

    bool isVoid() const noexcept        { return type == Type::Void; }
    bool isBool() const noexcept        { return type == Type::Bool; }
    bool isInt() const noexcept         { return type == Type::Int; }
    bool isDouble() const noexcept      { return type == Type::Double; }
    bool isString() const noexcept      { return type == Type::String; }
    bool isObject() const noexcept      { return type == Type::Object; }
    bool isArray() const noexcept       { return type == Type::Array; }
    bool isNumber() const noexcept      { return isInt() || isDouble(); }

    //==============================================================================
    // Getters: the caller has checked the tag.

    bool getBool() const noexcept       { return payload.boolValue; }
    int32_t getInt() const noexcept     { return payload.intValue; }
    double getDouble() const noexcept   { return payload.doubleValue; }

    /** A copy sharing the buffer. */
    String getString() const            { return *payload.string; }
    String& getStringRef() noexcept                 { return *payload.string; }
    const String& getStringRef() const noexcept     { return *payload.string; }

    /** A deep copy of the members. */
    Array<NamedVariant> getObject() const;
    Array<NamedVariant>& getObjectRef() noexcept                { return *payload.object; }
    const Array<NamedVariant>& getObjectRef() const noexcept    { return *payload.object; }

    /** A deep copy of the elements. */
    Array<Variant> getArray() const;
    Array<Variant>& getArrayRef() noexcept              { return *payload.array; }
    const Array<Variant>& getArrayRef() const noexcept  { return *payload.array; }

    //==============================================================================
    /** The element at index of an Array, or the shared void Variant. */
    const Variant& getElement (int index) const noexcept;

    /** The value of the first member named name of an Object, or the shared void Variant. */
    const Variant& getMember (const String& name) const noexcept;

    //==============================================================================
    // Operations on an Object's members. A name matches when it has a buffer and the same
    // bytes; lookups take the first match.

    /** Replaces the value of the member named name in place, or appends a new member: the
        value as the member now holds it. */
    static Variant& setMember (Array<NamedVariant>& object, const String& name, const Variant& value);

    static bool hasMember (const Array<NamedVariant>& object, const String& name) noexcept;

    /** The value of the first member named name, or the shared void Variant. */
    static const Variant& findMember (const Array<NamedVariant>& object, const String& name) noexcept;

    /** Removes the first member named name, if any. */
    static void removeMember (Array<NamedVariant>& object, const String& name);

    /** The member at index, which must be within the members. */
    static NamedVariant& memberAt (Array<NamedVariant>& object, int index) noexcept;
    static const NamedVariant& memberAt (const Array<NamedVariant>& object, int index) noexcept;
    static Variant& memberValueAt (Array<NamedVariant>& object, int index) noexcept;
    static const Variant& memberValueAt (const Array<NamedVariant>& object, int index) noexcept;

    /** True for the very same members, otherwise equal counts and equal members in order. */
    static bool objectsEqual (const Array<NamedVariant>& a, const Array<NamedVariant>& b);

    //==============================================================================
    /** Same tag and equal values; void, unknown tags and NaN equal nothing. Arrays compare
        element by element, so one holding a void element is unequal even to itself. */
    bool operator== (const Variant& other) const;
    bool operator!= (const Variant& other) const    { return ! operator== (other); }

    /** "<var::null>", "true"/"false", the number ("%i", or "%f" with the "%e" window), the
        String itself, "<var::Object>", "<var::Array>" or "<Unsupported Variant type>". */
    String toString() const;

    /** The shared void Variant that lookups return, built at load (see LoadOrder.h). */
    static const Variant nullVariant;

private:
    /** One 8-byte slot for every kind of payload. */
    union Payload
    {
        uint64_t bits;
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        String* string;
        Array<NamedVariant>* object;
        Array<Variant>* array;
    };

    /** Copies other's tag and payload into this Variant, whose payload is already released. */
    void copyFrom (const Variant& other);

    /** Frees the payload and everything below it; the tag stays. */
    void releasePayload() noexcept;

    /** Releases the payload, then takes source's tag and payload, leaving source void. */
    void takeOver (Variant& source) noexcept;

    /** The bool, int and double assignments: the tag becomes type, the payload zero. */
    void becomeScalar (Type scalarType) noexcept;

    template <typename Elements>
    void assignContainer (Type containerType, Elements* Payload::* slot, const Elements& source);

    static int indexOfMember (const Array<NamedVariant>& object, const String& name) noexcept;

    Type type = Type::Void;
    Payload payload { 0 };
};

/** The bytes of toString(), or "<null>" for a String payload without buffer. */
std::ostream& operator<< (std::ostream& stream, const Variant& value);

// Object members are NamedVariants: every user of Objects needs both classes.
#include "foundation/data/NamedVariant.h"
