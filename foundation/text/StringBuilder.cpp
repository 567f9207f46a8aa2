/*
 * Keeps text in a heap buffer and counts its bytes in length; the bytes after the text are kept at
 * zero. Every append and prepend ends in insertBytes, either directly for text or one byte at a
 * time through addRepeated. insertBytes grows the buffer through makeRoomFor and ensureCapacity
 * before it writes anything. Numbers and bools are first turned into text and then take the same
 * path. Case changes rebuild the whole text through String and write it back with replaceText,
 * which zeroes whatever the old text leaves behind.
 */
#include "foundation/text/StringBuilder.h"

#include <cstring>

namespace
{
    /** The bytes of text from the byte offset start on; an offset outside the text adds nothing. */
    const char* fromOffset (const char* text, int start) noexcept
    {
        // For "abc", a start of 1 gives "bc". A start of 3, 7 or -1 gives a pointer at the
        // terminator, so the caller's strlen is 0 and nothing is added.
        const auto size = std::strlen (text);
        return start >= 0 && static_cast<size_t> (start) <= size ? text + start : text + size;
    }
}

StringBuilder::StringBuilder() : buffer (initialCapacity)
{
}

void StringBuilder::ensureCapacity (int64_t required)
{
    // The test is strictly below, so at least one byte past the new text stays in the buffer. With
    // capacity 128, a required 127 returns at once but 128 grows.
    if (required < buffer.capacity)
        return;

    // From 128 bytes, grown starts at 254 and the buffer becomes 255; from 255 it starts at 508
    // and the buffer becomes 509. Adding the one after doubling gives the sequence 128, 255, 509,
    // 1017.
    int64_t grown = 2 * buffer.capacity - 2;

    // When one piece is larger than a single step, grown keeps doubling. From 255 with 600
    // required, 508 becomes 1016 and the buffer becomes 1017.
    while (grown < required)
        grown *= 2;

    buffer.resize (grown + 1);
}

void StringBuilder::makeRoomFor (int64_t byteCount)
{
    // Required is the text length after the insertion, so ensureCapacity leaves room for the new
    // text plus a byte after it.
    ensureCapacity (length + byteCount);
}

void StringBuilder::insertBytes (const char* bytes, int64_t byteCount, bool atFront)
{
    // Empty and negative counts return before any growth.
    if (byteCount <= 0)
        return;

    // Growth must come first, because both the shift and the copy below write up to length +
    // byteCount.
    makeRoomFor (byteCount);

    if (atFront)
    {
        // memmove is used because the old text and its shifted place overlap. It moves the text
        // right by byteCount before the new bytes go in front.
        std::memmove (buffer.data + byteCount, buffer.data, static_cast<size_t> (length));
        std::memcpy (buffer.data, bytes, static_cast<size_t> (byteCount));
    }
    else
    {
        std::memcpy (buffer.data + length, bytes, static_cast<size_t> (byteCount));
    }

    // length is updated last, because both branches above use the old length as the end of the
    // text.
    length += byteCount;
}

StringBuilder& StringBuilder::addRepeated (char character, int64_t count, bool atFront)
{
    // Each repetition is its own insertion, so a count of 0 or less adds nothing. When prepending,
    // every byte shifts the whole text again.
    for (int64_t i = 0; i < count; ++i)
        insertBytes (&character, 1, atFront);

    return *this;
}

//==============================================================================
StringBuilder& StringBuilder::append (char character)                  { return addRepeated (character, 1, false); }
StringBuilder& StringBuilder::prepend (char character)                 { return addRepeated (character, 1, true); }
StringBuilder& StringBuilder::append (char character, int64_t count)   { return addRepeated (character, count, false); }
StringBuilder& StringBuilder::prepend (char character, int64_t count)  { return addRepeated (character, count, true); }

StringBuilder& StringBuilder::append (const char* text, int start)
{
    const char* bytes = fromOffset (text, start);
    // The byte count is taken from the offset pointer, so only the bytes from start on are copied.
    insertBytes (bytes, static_cast<int64_t> (std::strlen (bytes)), false);
    return *this;
}

StringBuilder& StringBuilder::prepend (const char* text, int start)
{
    const char* bytes = fromOffset (text, start);
    insertBytes (bytes, static_cast<int64_t> (std::strlen (bytes)), true);
    return *this;
}

StringBuilder& StringBuilder::append (const std::string& text, int start)   { return append (text.c_str(), start); }
StringBuilder& StringBuilder::prepend (const std::string& text, int start)  { return prepend (text.c_str(), start); }

StringBuilder& StringBuilder::append (const String& text, int start)
{
    // A null String adds nothing; any other String's bytes take the const char* path with the same
    // start.
    return text.isNull() ? *this : append (text.toCString(), start);
}

StringBuilder& StringBuilder::prepend (const String& text, int start)
{
    return text.isNull() ? *this : prepend (text.toCString(), start);
}

// Each number is first rendered by a String constructor with the caller's format, and the whole
// result is then added.
StringBuilder& StringBuilder::append (double value, const char* format)     { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (double value, const char* format)    { return prepend (String (value, format)); }
StringBuilder& StringBuilder::append (float value, const char* format)      { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (float value, const char* format)     { return prepend (String (value, format)); }
StringBuilder& StringBuilder::append (int32_t value, const char* format)    { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (int32_t value, const char* format)   { return prepend (String (value, format)); }
StringBuilder& StringBuilder::append (uint32_t value, const char* format)   { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (uint32_t value, const char* format)  { return prepend (String (value, format)); }
StringBuilder& StringBuilder::append (int64_t value, const char* format)    { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (int64_t value, const char* format)   { return prepend (String (value, format)); }
StringBuilder& StringBuilder::append (uint64_t value, const char* format)   { return append (String (value, format)); }
StringBuilder& StringBuilder::prepend (uint64_t value, const char* format)  { return prepend (String (value, format)); }

StringBuilder& StringBuilder::append (bool value)    { return append (value ? "true" : "false"); }
StringBuilder& StringBuilder::prepend (bool value)   { return prepend (value ? "true" : "false"); }

StringBuilder& StringBuilder::appendNewLines (int64_t count)  { return addRepeated ('\n', count, false); }
StringBuilder& StringBuilder::appendTabs (int64_t count)      { return addRepeated ('\t', count, false); }
StringBuilder& StringBuilder::appendSpaces (int64_t count)    { return addRepeated (' ', count, false); }
StringBuilder& StringBuilder::prependSpaces (int64_t count)   { return addRepeated (' ', count, true); }

//==============================================================================
StringBuilder& StringBuilder::toUpperCase()   { return replaceText (String::fromBytes (buffer.data, buffer.data + length).toUpperCase()); }
// Case mapping can change a letter's UTF-8 byte count. So both case changes rebuild the text as a
// whole from its length bytes and write it back with replaceText, instead of changing it in place.
StringBuilder& StringBuilder::toLowerCase()   { return replaceText (String::fromBytes (buffer.data, buffer.data + length).toLowerCase()); }

StringBuilder& StringBuilder::replaceText (const String& text)
{
    // newLength is both what gets copied and the new length, so the case result may be longer or
    // shorter than the old text.
    const int64_t newLength = text.getSizeInBytes (false);
    // Capacity must exceed newLength before the copy writes newLength bytes from the front.
    ensureCapacity (newLength);

    std::memcpy (buffer.data, text.toCString(), static_cast<size_t> (newLength));

    // When the new text is shorter, the old tail is zeroed. With 10 old bytes and 7 new ones,
    // bytes 7 to 9 become 0, so toString stops at the new end.
    if (length > newLength)
        std::memset (buffer.data + newLength, 0, static_cast<size_t> (length - newLength));

    length = newLength;
    return *this;
}

void StringBuilder::clear()
{
    // The buffer shrinks back to 128 bytes even after growth, and all of them are zeroed so the
    // next text is followed by zeros.
    buffer.resize (initialCapacity);
    std::memset (buffer.data, 0, static_cast<size_t> (initialCapacity));
    length = 0;
}

String StringBuilder::toString() const
{
    // String reads up to the first zero byte. A zero character added with append therefore ends
    // the result there, while getLength still counts it.
    return String (buffer.data);
}
