#pragma once

#include "containers/HeapBlock.h"
#include "containers/StandardAllocator.h"
#include "containers/Uncopyable.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <string>

/**
    A growable byte buffer for composing UTF-8 text piece by piece, which is then read as a
    String. Unlike a String's buffer, the builder's own buffer is changed in place.

        StringBuilder text;
        text.append ("gain ").append (0.5, "%.2f").append (' ').append (true);
        String result = text.toString();                 // "gain 0.50 true"

    Every byte after the text is zero, so the text is always terminated without a terminator
    being written. The buffer starts at 128 bytes; when a piece does not fit, it grows to
    2 * capacity - 1 bytes (doubled further until the piece fits): 128, 255, 509, 1017, ...

    Numbers are printed with the caller's printf format for one value, which gets the value at
    the width it names; floating-point values follow the rule of String's number constructors
    (exactly 0 is "0"; outside 1e-6 < |x| < 1e6, "%e" is used).
*/
class StringBuilder : private Uncopyable
{
public:
    /** An empty text in 128 zero bytes. */
    StringBuilder();
    virtual ~StringBuilder() = default;

    /** Grows the buffer by the growth rule until its capacity exceeds required. */
    void ensureCapacity (int64_t required);

    StringBuilder& append (char character);
    StringBuilder& prepend (char character);

    /** The byte count times (nothing for a count of 0 or less). */
    StringBuilder& append (char character, int64_t count);
    StringBuilder& prepend (char character, int64_t count);

    /** The bytes of a NUL-terminated text from the byte offset start on (0 to its byte length). */
    StringBuilder& append (const char* text, int start = 0);
    StringBuilder& prepend (const char* text, int start = 0);
    StringBuilder& append (const std::string& text, int start = 0);
    StringBuilder& prepend (const std::string& text, int start = 0);

    /** The same for a String's bytes; a null String adds nothing. */
    StringBuilder& append (const String& text, int start = 0);
    StringBuilder& prepend (const String& text, int start = 0);

    StringBuilder& append (double value, const char* format);
    StringBuilder& prepend (double value, const char* format);
    StringBuilder& append (float value, const char* format);
    StringBuilder& prepend (float value, const char* format);
    StringBuilder& append (int32_t value, const char* format);
    StringBuilder& prepend (int32_t value, const char* format);
    StringBuilder& append (uint32_t value, const char* format);
    StringBuilder& prepend (uint32_t value, const char* format);
    StringBuilder& append (int64_t value, const char* format);
    StringBuilder& prepend (int64_t value, const char* format);
    StringBuilder& append (uint64_t value, const char* format);
    StringBuilder& prepend (uint64_t value, const char* format);

    /** "true" or "false". */
    StringBuilder& append (bool value);
    StringBuilder& prepend (bool value);

    StringBuilder& appendNewLines (int64_t count);
    StringBuilder& appendTabs (int64_t count);
    StringBuilder& appendSpaces (int64_t count);
    StringBuilder& prependSpaces (int64_t count);

    /** Replaces the text by its upper / lower case (see String::toUpperCase). */
    StringBuilder& toUpperCase();
    StringBuilder& toLowerCase();

    /** Back to an empty text in exactly 128 zero bytes. */
    void clear();

    /** The text up to the first zero byte, read as NUL-terminated UTF-8 text. */
    String toString() const;

    /** The number of text bytes. */
    int64_t getLength() const noexcept      { return length; }

    int64_t getCapacity() const noexcept    { return buffer.capacity; }

private:
    static constexpr int64_t initialCapacity = 128;

    /** Applies the growth rule before byteCount bytes are added. */
    void makeRoomFor (int64_t byteCount);

    void insertBytes (const char* bytes, int64_t byteCount, bool atFront);
    StringBuilder& addRepeated (char character, int64_t count, bool atFront);
    StringBuilder& replaceText (const String& text);

    HeapBlock<char, StandardAllocator> buffer;
    int64_t length = 0;
};
