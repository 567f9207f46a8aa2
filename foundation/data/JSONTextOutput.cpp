/*
 * Writes JSON text straight into a growing byte buffer, with each JSONOutput call appending its
 * own piece. The afterValue flag decides the separators: a value or a closed container sets it,
 * and opening a container or writing a member name clears it. beforeItem therefore puts ", " only
 * between items. A Variant is written recursively through the same calls. toString copies the
 * text, while moveTextInto hands the buffer over and readies the writer for a new text.
 */
#include "foundation/data/JSONTextOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
    // The buffer's first size, and the floor that growth starts from when the buffer is smaller.
    constexpr int64_t initialCapacity = 128;
}

JSONTextOutput::JSONTextOutput() : buffer (initialCapacity)
{
}

//==============================================================================
void JSONTextOutput::append (const char* bytes, int64_t count)
{
    if (count <= 0)
        return;

    if (length + count > buffer.capacity)
    {
        // Half again each time: the text, not the buffer, sets the memory a large bank takes.
        int64_t grown = buffer.capacity > initialCapacity ? buffer.capacity : initialCapacity;
        // Growing by half each step: with capacity 128, length 120 and count 50, the 170 bytes
        // needed make 128 grow to 192.
        while (grown < length + count)
            grown += grown / 2;
        buffer.resize (grown);
    }

    std::memcpy (buffer.data + length, bytes, static_cast<size_t> (count));
    length += count;
}

void JSONTextOutput::append (const char* text)
{
    append (text, static_cast<int64_t> (std::strlen (text)));
}

void JSONTextOutput::appendQuoted (const char* first, const char* end)
{
    append ("\"", 1);

    // Byte by byte: a control character or an ASCII quote is never part of a longer character,
    // and bytes that are not UTF-8 stay as they are.
    const char* run = first;
    for (const char* c = first; c != end; ++c)
    {
        const auto byte = static_cast<unsigned char> (*c);
        // Ordinary bytes stay in the pending run, so a whole stretch of them is copied with one
        // append.
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;

        // The run so far is flushed before the escape, and the next run starts after the escaped
        // byte.
        append (run, c - run);
        run = c + 1;
        switch (*c)
        {
            case '"':   append ("\\\"", 2); break;
            case '\\':  append ("\\\\", 2); break;
            case '\b':  append ("\\b", 2); break;
            case '\f':  append ("\\f", 2); break;
            case '\n':  append ("\\n", 2); break;
            case '\r':  append ("\\r", 2); break;
            case '\t':  append ("\\t", 2); break;
            default:
            {
                char code[8];
                std::snprintf (code, sizeof (code), "\\u%04x", static_cast<unsigned> (byte));
                append (code, 6);
            }
        }
    }
    // The bytes after the last escaped one, or the whole text when none was escaped.
    append (run, end - run);

    append ("\"", 1);
}

void JSONTextOutput::beforeItem()
{
    // No separator goes before the first item of a container or before a member's value.
    if (afterValue)
        append (", ", 2);
}

//==============================================================================
void JSONTextOutput::open (const char* bracketAndBlank)
{
    beforeItem();
    append (bracketAndBlank, 2);
    afterValue = false;
}

void JSONTextOutput::close (const char* blankAndBracket)
{
    // A close writes no separator: the one between items comes from the next item's beforeItem.
    append (blankAndBracket, 2);
    afterValue = true;
}

void JSONTextOutput::beginObject()  { open ("{ "); }
void JSONTextOutput::endObject()    { close (" }"); }
void JSONTextOutput::beginArray()   { open ("[ "); }
void JSONTextOutput::endArray()     { close (" ]"); }

void JSONTextOutput::appendName (const char* name, int64_t count)
{
    beforeItem();
    // Names are written as they are.
    append ("\"", 1);
    append (name, count);
    append ("\" : ", 4);
    // Clearing the flag keeps the member's value from getting a comma of its own.
    afterValue = false;
}

void JSONTextOutput::member (const char* name)
{
    appendName (name, static_cast<int64_t> (std::strlen (name)));
}

void JSONTextOutput::member (const String& name)
{
    appendName (name.isNull() ? "" : name.toCString(), name.getSizeInBytes (false));
}

//==============================================================================
void JSONTextOutput::value (bool flag)
{
    beforeItem();
    append (flag ? "true" : "false");
    afterValue = true;
}

void JSONTextOutput::value (int32_t number)
{
    beforeItem();
    char digits[16];
    // An int32_t takes at most 11 characters ("-2147483648"). to_chars writes no terminator, so
    // the length comes from the returned pointer.
    const auto written = std::to_chars (digits, digits + sizeof (digits), number);
    append (digits, written.ptr - digits);
    afterValue = true;
}

void JSONTextOutput::value (double number)
{
    beforeItem();
    // "nan" or "inf" would make the whole text unreadable: such values are lost as null.
    if (std::isfinite (number))
    {
        char digits[64];
        const int count = String::formatDouble (number, "%f", digits, sizeof (digits));
        // The count is capped at 63, so the append never reads past digits when formatting reports
        // more than it stored.
        append (digits, std::min<int64_t> (count, static_cast<int64_t> (sizeof (digits)) - 1));
    }
    else
    {
        append ("null", 4);
    }
    afterValue = true;
}

void JSONTextOutput::value (const String& text)
{
    beforeItem();
    if (text.isNull())
    {
        // A String without buffer becomes null, while an empty String becomes "".
        append ("null", 4);
    }
    else
    {
        const char* first = text.toCString();
        appendQuoted (first, first + text.getSizeInBytes (false));
    }
    afterValue = true;
}

void JSONTextOutput::value (const Variant& any)
{
    switch (any.getType())
    {
        case Variant::Type::Bool:   value (any.getBool()); return;
        case Variant::Type::Int:    value (any.getInt()); return;
        case Variant::Type::Double: value (any.getDouble()); return;
        case Variant::Type::String: value (any.getStringRef()); return;

        case Variant::Type::Object:
        {
            const Array<NamedVariant>& members = any.getObjectRef();
            beginObject();
            for (int i = 0; i < members.getCount(); ++i)
            {
                // Members are written in the order the Object holds them.
                member (members[i].getName());
                value (members[i].getValue());
            }
            endObject();
            return;
        }

        case Variant::Type::Array:
        {
            const Array<Variant>& elements = any.getArrayRef();
            beginArray();
            for (int i = 0; i < elements.getCount(); ++i)
                value (elements[i]);
            endArray();
            return;
        }

        default:
            // Every other type, a void Variant among them, is written as null with its own
            // separator.
            beforeItem();
            append ("null", 4);
            afterValue = true;
            return;
    }
}

//==============================================================================
String JSONTextOutput::toString() const
{
    const auto* bytes = reinterpret_cast<const char*> (buffer.data);
    return String::fromBytes (bytes, bytes + length);
}

void JSONTextOutput::moveTextInto (Bytes& block)
{
    // Shrinking first leaves block holding just the text. After the swap the writer takes block's
    // old memory, resizes it and starts a new text with no pending separator.
    buffer.resize (length);
    std::swap (block.data, buffer.data);
    std::swap (block.capacity, buffer.capacity);
    buffer.resize (initialCapacity);
    length = 0;
    afterValue = false;
}
