/*
 * Converts between zero-terminated code-point arrays, UTF-8 and UTF-16. utf8Size decides how many
 * bytes each value takes, encodable swaps values that have no UTF-8 form for U+FFFD, and writeUtf8
 * writes the bytes. encodeUTF8 makes a sizing pass over the array and then a writing pass.
 * Decoding UTF-8 relies on Utf8Buffer's counting and stepping helpers, while UTF-16 surrogate
 * pairs are joined and split here.
 */
#include "foundation/text/String.h"

#include "containers/StandardAllocator.h"
#include "foundation/text/OwnedBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
    constexpr int32_t replacementCharacter = 0xFFFD;

    /** The UTF-8 length of a value that encodeUTF8 writes (negative values take one byte). */
    int utf8Size (int32_t value) noexcept
    {
        // Values below 0x80, negatives included, take one byte. Values from 0x110000 up take none,
        // so they have no encoding here.
        if (value < 0x80)     return 1;
        if (value < 0x800)    return 2;
        if (value < 0x10000)  return 3;
        if (value < 0x110000) return 4;
        return 0;
    }

    char* writeUtf8 (int32_t value, char* target) noexcept
    {
        auto* out = reinterpret_cast<unsigned char*> (target);

        switch (utf8Size (value))
        {
            // Masking to 0x7F is what makes a negative value a single byte; for example, -1 is
            // written as 0x7F.
            case 1:
                *out++ = static_cast<unsigned char> (value & 0x7F);
                break;
            // For 0xE9, 0xE9 >> 6 is 3 and the low six bits are 0x29, which gives the bytes 0xC3
            // 0xA9.
            case 2:
                *out++ = static_cast<unsigned char> (0xC0 | (value >> 6));
                *out++ = static_cast<unsigned char> (0x80 | (value & 0x3F));
                break;
            case 3:
                *out++ = static_cast<unsigned char> (0xE0 | (value >> 12));
                *out++ = static_cast<unsigned char> (0x80 | ((value >> 6) & 0x3F));
                *out++ = static_cast<unsigned char> (0x80 | (value & 0x3F));
                break;
            // Only four-byte values reach this case, because the callers replace or refuse values
            // whose size is 0.
            default:
                *out++ = static_cast<unsigned char> (0xF0 | (value >> 18));
                *out++ = static_cast<unsigned char> (0x80 | ((value >> 12) & 0x3F));
                *out++ = static_cast<unsigned char> (0x80 | ((value >> 6) & 0x3F));
                *out++ = static_cast<unsigned char> (0x80 | (value & 0x3F));
                break;
        }

        // Returning the position after the last byte written lets encodeUTF8 write one value after
        // another.
        return reinterpret_cast<char*> (out);
    }

    /** Values without a UTF-8 form are written as the replacement character. */
    int32_t encodable (int32_t value) noexcept
    {
        return utf8Size (value) != 0 ? value : replacementCharacter;
    }

    bool isHighSurrogate (char16_t unit) noexcept { return (unit & 0xFC00) == 0xD800; }
    bool isLowSurrogate (char16_t unit) noexcept  { return (unit & 0xFC00) == 0xDC00; }

    int32_t* emptyCodePoints()
    {
        // A single zeroed slot is an empty array that holds only the terminator.
        return static_cast<int32_t*> (StandardAllocator::allocateZeroed (1, sizeof (int32_t)));
    }
}

int32_t* String::decodeUTF8 (const char* text)
{
    // The count sizes the array. The loop also stops at the text's terminator in case the bytes
    // run out before count code points.
    const int64_t count = Utf8Buffer::countCodePoints (text);
    auto* codePoints = static_cast<int32_t*> (StandardAllocator::allocateZeroed (static_cast<size_t> (count + 1), sizeof (int32_t)));
    const char* position = text;

    for (int64_t i = 0; i < count && *position != 0; ++i)
    {
        const auto first = static_cast<unsigned char> (*position);
        const int trailing = Utf8Buffer::trailingBytes (*position);

        if (trailing > 3)
        {
            // The obsolete long forms leave their slot 0 and move on by one byte only.
            ++position;
            continue;
        }

        // A single byte is taken as it is. Longer sequences are read whole by codePointAt and
        // stepped over by nextCodePoint.
        codePoints[i] = trailing == 0 ? first : Utf8Buffer::codePointAt (position);
        position = Utf8Buffer::nextCodePoint (position);
    }

    return codePoints;
}

char* String::encodeUTF8 (const int32_t* codePoints)
{
    size_t byteCount = 0;

    // A sizing pass comes first; for {0x41, 0x20AC} it gives 1 + 3 = 4 bytes.
    for (const int32_t* value = codePoints; *value != 0; ++value)
        byteCount += static_cast<size_t> (utf8Size (encodable (*value)));

    // The two spare bytes past byteCount hold the terminator after the written text.
    auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (byteCount + 2, 1));
    char* out = bytes;

    for (const int32_t* value = codePoints; *value != 0; ++value)
        out = writeUtf8 (encodable (*value), out);

    return bytes;
}

char* String::encodeCodePoint (int32_t codePoint, bool withTerminator)
{
    const int size = utf8Size (codePoint);

    // Values from 0x110000 up give null here, not the replacement character that encodeUTF8 would
    // use.
    if (size == 0)
        return nullptr;

    // The terminator byte is added only on request; without it, the result is exactly the code
    // point's bytes.
    auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (static_cast<size_t> (size + (withTerminator ? 1 : 0)), 1));
    writeUtf8 (codePoint, bytes);
    return bytes;
}

char16_t* String::encodeUTF16 (const int32_t* codePoints)
{
    size_t unitCount = 0;

    for (const int32_t* value = codePoints; *value != 0; ++value)
        unitCount += *value > 0xFFFF ? 2 : 1;

    auto* units = static_cast<char16_t*> (StandardAllocator::allocateZeroed (unitCount + 1, sizeof (char16_t)));
    char16_t* out = units;

    for (const int32_t* value = codePoints; *value != 0; ++value)
    {
        // For 0x1F600: 0xF600 >> 10 is 0x3D, which gives 0xD83D, and the low ten bits 0x200 give
        // 0xDE00.
        if (*value > 0xFFFF)
        {
            *out++ = static_cast<char16_t> (0xD800 + ((*value - 0x10000) >> 10));
            *out++ = static_cast<char16_t> (0xDC00 | (*value & 0x3FF));
        }
        else
        {
            *out++ = static_cast<char16_t> (*value);
        }
    }

    return units;
}

Utf8Buffer* String::decodeUTF16 (const char16_t* units, int64_t start)
{
    size_t unitCount = 0;

    while (units[unitCount] != 0)
        ++unitCount;

    // Never more code points than units.
    const OwnedBlock<int32_t> codePoints (static_cast<int32_t*> (StandardAllocator::allocateZeroed (unitCount + 1, sizeof (int32_t))));
    int32_t* out = codePoints.get();

    // Reading unit[1] stays inside the array because unit[0] is not zero, so at worst unit[1] is
    // the terminator. A pair is joined in one step: 0xD83D << 10, plus 0xDE00, minus 0x35FDC00, is
    // 0x1F600.
    for (const char16_t* unit = units; *unit != 0; ++unit)
    {
        // A high surrogate takes the next unit only when that is its low half; otherwise it
        // stands for itself and the next unit is read on its own.
        if (isHighSurrogate (unit[0]) && isLowSurrogate (unit[1]))
        {
            *out++ = (static_cast<int32_t> (unit[0]) << 10) + unit[1] - 0x35FDC00;
            // The low half was used together with the high one, so this step and the loop's own
            // step move past both.
            ++unit;
        }
        else
        {
            *out++ = unit[0];
        }
    }

    const int64_t count = out - codePoints.get();
    // start counts code points and is clamped. Values below 0 read from the first code point, and
    // values at or past the count give an empty text; for example, 3 code points with start 5 give
    // an empty text.
    const int64_t first = start <= 0 ? 0 : (start < count ? start : count);
    OwnedBlock<char> bytes (encodeUTF8 (codePoints.get() + first));
    auto* buffer = new Utf8Buffer (bytes.get());
    // bytes lets go of the block only after the Utf8Buffer has been built around its pointer.
    bytes.release();
    return buffer;
}

int32_t* String::toCodePoints (const String& text)
{
    // A null String gives an empty array, so this returns a terminated array even then.
    return text.isNull() ? emptyCodePoints() : decodeUTF8 (text.toCString());
}

char16_t* String::toUTF16 (const String& text)
{
    const OwnedBlock<int32_t> codePoints (toCodePoints (text));
    // The text is decoded from UTF-8 once, and its code points are then encoded as UTF-16, with
    // surrogate pairs where needed.
    return encodeUTF16 (codePoints.get());
}
