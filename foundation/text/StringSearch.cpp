/*
 * Finds needles in a String's UTF-8 bytes and reports positions in code points. findOccurrence
 * walks one code point at a time from a byte position and compares bytes; indexOf, contains,
 * countOccurrences and startsWith build on it or on bytesMatchAt. lastIndexOf hands the search to
 * the buffer. The code-point overloads first encode the code point as a one-character needle with
 * searchTextOf.
 */
#include "foundation/text/SearchText.h"

#include "foundation/text/OwnedBlock.h"

#include <cstdlib>

namespace
{
    /** Byte text of a search argument, wrapped without being owned (count 0, never released). */
    Utf8Buffer viewOf (const String& needle) noexcept
    {
        // The buffer is static, so the view of a null needle still points at a terminated empty
        // text.
        static char emptyText[] = "";
        return Utf8Buffer (needle.isNull() ? emptyText : const_cast<char*> (needle.toCString()));
    }
}

// A position whose first byte matches but where fewer code points remain than the needle has
// can never hold all of its bytes, so comparing the bytes alone decides.
Occurrence findOccurrence (const char* position, const String& needle) noexcept
{
    const char* bytes = needle.toCString();

    // An empty or null needle never matches, so every search for it fails.
    if (bytes == nullptr || *bytes == 0)
        return { nullptr, -1 };

    for (int64_t index = 0; *position != 0; ++index, position = Utf8Buffer::nextCodePoint (position))
        if (*position == *bytes && bytesMatchAt (position, needle))
            return { position, index };

    return { nullptr, -1 };
}

String searchTextOf (int32_t codePoint)
{
    const OwnedBlock<char> bytes (String::encodeCodePoint (codePoint, true));

    // A code point that cannot be encoded yields a null String, which the overloads below treat as
    // not found.
    if (bytes == nullptr)
        return {};

    return String::fromBytes (bytes.get(), bytes.get() + std::strlen (bytes.get()));
}

//==============================================================================
int64_t String::indexOf (const String& needle, int64_t start) const noexcept
{
    if (buffer == nullptr || start >= numCodePoints)
        return -1;

    // A negative start searches from the beginning. The found index is relative to from, so it is
    // added back: "abcabc".indexOf ("c", 3) finds 2 past from 3 and returns 5.
    const int64_t from = start > 0 ? start : 0;
    const int64_t found = findOccurrence (buffer->getAddressOf (from), needle).index;
    return found >= 0 ? from + found : -1;
}

int64_t String::indexOf (int32_t codePoint, int64_t start) const
{
    const String needle = searchTextOf (codePoint);
    return needle.isNull() ? -1 : indexOf (needle, start);
}

int64_t String::lastIndexOf (const String& needle, int64_t start) const noexcept
{
    if (buffer == nullptr)
        return -1;

    return buffer->lastIndexOf (viewOf (needle), start);
}

int64_t String::lastIndexOf (int32_t codePoint, int64_t start) const
{
    const String needle = searchTextOf (codePoint);
    return needle.isNull() ? -1 : lastIndexOf (needle, start);
}

int64_t String::lastIndexOf (const String& needle) const noexcept
{
    // Searching back from the last code point covers the whole text; for an empty text that start
    // is -1.
    return lastIndexOf (needle, numCodePoints - 1);
}

int64_t String::lastIndexOf (int32_t codePoint) const
{
    return lastIndexOf (codePoint, numCodePoints - 1);
}

bool String::contains (const String& needle, int64_t start) const noexcept
{
    return indexOf (needle, start) >= 0;
}

bool String::contains (int32_t codePoint, int64_t start) const
{
    return indexOf (codePoint, start) >= 0;
}

int64_t String::countOccurrences (const String& needle, int64_t start) const noexcept
{
    if (buffer == nullptr || start >= numCodePoints)
        return 0;

    const int64_t needleLength = needle.length();
    const char* position = buffer->getAddressOf (start);
    int64_t count = 0;

    // Matches do not overlap, because after each one the search resumes past its whole length:
    // "aaaa" holds "aa" twice and "aaa" holds it once.
    for (auto found = findOccurrence (position, needle); found.first != nullptr; found = findOccurrence (position, needle))
    {
        ++count;
        position = Utf8Buffer::skipCodePoints (found.first, needleLength);
    }

    return count;
}

bool String::startsWith (const String& other, int64_t index) const noexcept
{
    // An index equal to the length is still tried, at the text's terminating byte.
    if (buffer == nullptr || index > numCodePoints)
        return false;

    return bytesMatchAt (buffer->getAddressOf (index), other);
}

bool String::startsWith (int32_t codePoint) const
{
    const String other = searchTextOf (codePoint);
    return ! other.isNull() && startsWith (other, 0);
}

bool String::endsWith (const String& other) const noexcept
{
    // A suffix longer than the text cannot match. Otherwise the check is startsWith where the
    // suffix would begin, e.g. 2 for "ab" in "xyab".
    if (other.length() > numCodePoints)
        return false;

    return startsWith (other, numCodePoints - other.length());
}

bool String::endsWith (int32_t codePoint) const
{
    const String other = searchTextOf (codePoint);
    return ! other.isNull() && endsWith (other);
}
