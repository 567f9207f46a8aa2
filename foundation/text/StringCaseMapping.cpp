/*
 * Maps text and code-point arrays to upper or lower case using String's per-code-point mappings.
 * Zero-terminated arrays go through mapCodePoints, either into a given target, in place, or into a
 * fresh copy from mappedCopy. UTF-8 text first tries a byte-by-byte ASCII pass; if that fails, it
 * is decoded, mapped and encoded again. The case-insensitive comparisons lower-case both sides
 * before comparing.
 */
#include "foundation/text/String.h"

#include "containers/StandardAllocator.h"
#include "foundation/text/OwnedBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
    using CodePointMapping = int32_t (*) (int32_t) noexcept;

    void mapCodePoints (const int32_t* source, int32_t* target, CodePointMapping mapping) noexcept
    {
        // Stops at the zero and writes no terminator, so the target must already end in one. Each
        // value is read before it is written, which lets source and target be the same array.
        for (; *source != 0; ++source, ++target)
            *target = mapping (*source);
    }

    int32_t* mappedCopy (const int32_t* source, CodePointMapping mapping)
    {
        size_t count = 0;

        while (source[count] != 0)
            ++count;

        // One slot more than the count holds the terminator, which mapCodePoints does not write.
        auto* copy = static_cast<int32_t*> (StandardAllocator::allocateZeroed (1, (count + 1) * sizeof (int32_t)));
        mapCodePoints (source, copy, mapping);
        copy[count] = 0;
        return copy;
    }

    /** ASCII text mapped byte by byte, in bytes from malloc; null when a letter maps outside
        ASCII or the text is not all ASCII. */
    char* mappedAscii (const char* text, CodePointMapping mapping)
    {
        const size_t length = std::strlen (text);
        // Two spare bytes past the text leave the mapped bytes terminated. An empty text gives a
        // non-null empty result, so it never reaches the decoding path.
        auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (length + 2, 1));

        for (size_t i = 0; i < length; ++i)
        {
            const auto byte = static_cast<unsigned char> (text[i]);
            // A non-ASCII byte is turned into 0x80 so that it fails the check below, which sends
            // the whole text to the decoding path.
            const int32_t mapped = byte < 0x80 ? mapping (byte) : 0x80;

            if (mapped >= 0x80)
            {
                StandardAllocator::release (bytes);
                return nullptr;
            }

            bytes[i] = static_cast<char> (mapped);
        }

        return bytes;
    }

    /** The text decoded, mapped and encoded again, in bytes from malloc; ASCII, the usual case
        (file names, member names), is mapped as it stands. */
    char* mappedText (const char* text, CodePointMapping mapping)
    {
        if (char* ascii = mappedAscii (text, mapping))
            return ascii;

        // The code points are mapped in place and then encoded afresh, so the result may have a
        // different byte length from the input.
        const OwnedBlock<int32_t> codePoints (String::decodeUTF8 (text));
        mapCodePoints (codePoints.get(), codePoints.get(), mapping);
        return String::encodeUTF8 (codePoints.get());
    }
}

//==============================================================================
void String::upperCaseCodePoints (const int32_t* source, int32_t* target) noexcept
{
    mapCodePoints (source, target, toUpperCodePoint);
}

void String::lowerCaseCodePoints (const int32_t* source, int32_t* target) noexcept
{
    mapCodePoints (source, target, toLowerCodePoint);
}

void String::upperCaseCodePoints (int32_t* codePoints) noexcept
{
    mapCodePoints (codePoints, codePoints, toUpperCodePoint);
}

void String::lowerCaseCodePoints (int32_t* codePoints) noexcept
{
    mapCodePoints (codePoints, codePoints, toLowerCodePoint);
}

int32_t* String::upperCaseCodePoints (const int32_t* source)
{
    return mappedCopy (source, toUpperCodePoint);
}

int32_t* String::lowerCaseCodePoints (const int32_t* source)
{
    return mappedCopy (source, toLowerCodePoint);
}

Utf8Buffer* Utf8Buffer::toUpperCase() const
{
    // A buffer with no data gives null rather than an empty text.
    return data != nullptr ? new CharPointer (mappedText (data, String::toUpperCodePoint)) : nullptr;
}

Utf8Buffer* Utf8Buffer::toLowerCase() const
{
    return data != nullptr ? new CharPointer (mappedText (data, String::toLowerCodePoint)) : nullptr;
}

String String::toUpperCase() const
{
    return buffer != nullptr ? String (buffer->toUpperCase()) : String();
}

String String::toLowerCase() const
{
    return buffer != nullptr ? String (buffer->toLowerCase()) : String();
}

//==============================================================================
int String::compareIgnoreCase (const String& a, const String& b)
{
    return compareIgnoreCaseFrom (a, b, 0);
}

int String::compareIgnoreCaseFrom (const String& a, const String& b, int64_t start)
{
    return a.toLowerCase().compareFrom (b.toLowerCase(), start);
}

bool String::equalsIgnoreCase (const String& a, const String& b)
{
    return a.toLowerCase() == b.toLowerCase();
}
