/*
 * Front ends of the JSON writer, each rendering through a JSONTextOutput, either directly for a
 * Variant or through the source's writeJSON; escape keeps the quoted form without its quotes.
 */
#include "foundation/data/JSON.h"

#include "foundation/data/JSONTextOutput.h"

void JSON::Convertible::writeJSON (JSONOutput& output) const
{
    Variant tree (Variant::Type::Object);
    // A Convertible fills an Object tree, which then goes out as one value.
    toJSON (tree);
    output.value (tree);
}

//==============================================================================
String JSON::write (const Variant& value)
{
    JSONTextOutput text;
    text.value (value);
    return text.toString();
}

String JSON::write (const Convertible& source)
{
    JSONTextOutput text;
    source.writeJSON (text);
    return text.toString();
}

String JSON::writeObject (const Variant& object)
{
    return write (object);
}

String JSON::writeArray (const Variant& array)
{
    return write (array);
}

String JSON::escape (const String& text)
{
    if (text.isNull())
        return text;

    // The quoted form, without its quotes.
    JSONTextOutput quoted;
    quoted.value (text);
    const String written = quoted.toString();
    const char* bytes = written.toCString();
    // Drops the first and the last byte, the two quotes: a"b is written as "a\"b" and answers
    // a\"b.
    return String::fromBytes (bytes + 1, bytes + written.getSizeInBytes (false) - 1);
}
