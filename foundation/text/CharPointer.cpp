/*
 * Walks NUL-terminated UTF-8 by the trailing-byte table: nextCodePoint is the single step that
 * skipCodePoints, countCodePoints and the index-based members build on, and codePointAt decodes
 * the code point where a step lands. Every index query therefore walks from the start of the text
 * again. lastIndexOf scans forward, remembering the latest match instead of searching backward.
 */
#include "foundation/text/CharPointer.h"

#include <cstdlib>
#include <cstring>

namespace
{
    bool isContinuationByte (unsigned char byte) noexcept
    {
        // Continuation bytes have the form 10xxxxxx.
        return (byte & 0xC0) == 0x80;
    }
}

void Utf8Buffer::lastReferenceReleased()
{
    freeBytes();
}

int Utf8Buffer::trailingBytes (char firstByte) noexcept
{
    const auto byte = static_cast<unsigned char> (firstByte);

    // Continuation bytes 0x80 to 0xBF fall here too, so each counts as a one-byte character; 0xE2,
    // for example, announces 2 trailing bytes.
    if (byte < 0xC0) return 0;
    if (byte < 0xE0) return 1;
    if (byte < 0xF0) return 2;
    if (byte < 0xF8) return 3;
    if (byte < 0xFC) return 4;
    return 5;
}

const char* Utf8Buffer::nextCodePoint (const char* position) noexcept
{
    // Staying on the terminator lets every caller's loop end there.
    if (*position == 0)
        return position;

    // The table says how many bytes may follow; a sequence cut short ends at the first byte that
    // is no continuation byte (the terminator included), so a stray lead byte never swallows
    // the "/", "." or quote after it.
    const int trailing = trailingBytes (*position++);

    for (int i = 0; i < trailing && isContinuationByte (static_cast<unsigned char> (*position)); ++i)
        ++position;

    return position;
}

const char* Utf8Buffer::skipCodePoints (const char* position, int64_t count) noexcept
{
    // A count of 0 or less returns position unchanged.
    for (int64_t i = 0; i < count && *position != 0; ++i)
        position = nextCodePoint (position);

    return position;
}

int64_t Utf8Buffer::countCodePoints (const char* text) noexcept
{
    if (text == nullptr)
        return 0;

    int64_t count = 0;

    for (; *text != 0; text = nextCodePoint (text))
        ++count;

    return count;
}

int32_t Utf8Buffer::codePointAt (const char* position) noexcept
{
    const auto first = static_cast<unsigned char> (*position);
    const int trailing = trailingBytes (*position);

    // The int8_t cast gives ASCII its own value (0x41 gives 65) and a stray continuation byte -128
    // to -65; the terminator gives 0.
    if (trailing == 0)
        return static_cast<int8_t> (first);

    if (trailing > 3)
        return 0;

    static constexpr unsigned char leadMasks[] = { 0, 0x1F, 0x0F, 0x07 };
    // For 0xC3 0xA9: 0xC3 & 0x1F is 3, then 3 * 64 + 0x29 is 233.
    int32_t value = first & leadMasks[trailing];

    // The terminator is no continuation byte, so this never reads past the text.
    for (int i = 1; i <= trailing; ++i)
    {
        const auto byte = static_cast<unsigned char> (position[i]);

        if (! isContinuationByte (byte))
            break;

        value = value * 64 + (byte & 0x3F);
    }

    return value;
}

const char* Utf8Buffer::getAddressOf (int64_t index) const noexcept
{
    // A negative index skips nothing and so gives the first byte.
    return skipCodePoints (data, index);
}

const char* Utf8Buffer::getAddressOf (int32_t index) const noexcept
{
    return getAddressOf (static_cast<int64_t> (index));
}

bool Utf8Buffer::isSameBuffer (const CharPointer& other) const noexcept
{
    // Compares addresses only, so two buffers that both hold null count as the same.
    return data == other.data;
}

int64_t Utf8Buffer::lastIndexOf (const CharPointer& needle) const noexcept
{
    return lastIndexOf (needle, getLastIndex());
}

int64_t Utf8Buffer::lastIndexOf (const CharPointer& needle, int64_t start) const noexcept
{
    const int64_t textLength = countCodePoints (data);
    const int64_t needleLength = countCodePoints (needle.data);
    // Clamps start to the last index; a null or empty text makes last negative.
    const int64_t last = start < textLength - 1 ? start : textLength - 1;

    if (needleLength == 0 || needleLength > textLength || last < 0)
        return -1;

    const int32_t needleFirst = codePointAt (needle.data);
    const auto needleBytes = std::strlen (needle.data);
    int64_t latestMatch = -1;
    const char* position = data;

    for (int64_t i = 0; i <= last; ++i, position = nextCodePoint (position))
    {
        if (codePointAt (position) != needleFirst)
            continue;

        // Positions further right leave even fewer code points, so the scan ends here. With
        // "abcab", start 4 and needle "ab": at i = 3, 2 > 4 + 1 - 3 is false, the bytes match, and
        // 3 is the result.
        if (needleLength > last + 1 - i)
            break;

        // The comparison is by bytes over the needle's whole length.
        if (std::strncmp (position, needle.data, needleBytes) == 0)
            latestMatch = i;
    }

    return latestMatch;
}

int64_t Utf8Buffer::getLastIndex() const noexcept
{
    // Null data counts 0 code points and so also gives -1.
    return countCodePoints (data) - 1;
}

int32_t Utf8Buffer::getCharAt (int64_t index) const noexcept
{
    // An index past the end lands on the terminator, which decodes to 0.
    return codePointAt (getAddressOf (index));
}

int64_t Utf8Buffer::sizeInBytes (bool includeTerminator) const noexcept
{
    if (data == nullptr)
        return 0;

    // Null data gives 0 even when the terminator is asked for.
    return static_cast<int64_t> (std::strlen (data)) + (includeTerminator ? 1 : 0);
}

void Utf8Buffer::freeBytes() noexcept
{
    // free(nullptr) does nothing, and nulling data keeps a second call from freeing again.
    std::free (data);
    data = nullptr;
}

bool Utf8Buffer::equals (const CharPointer& other) const noexcept
{
    // Two null buffers are equal; a null one never equals one that holds bytes.
    if (data == nullptr || other.data == nullptr)
        return data == other.data;

    return std::strcmp (data, other.data) == 0;
}
