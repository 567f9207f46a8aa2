#pragma once

#include "foundation/text/String.h"

#include <cstring>

/** The UTF-8 text of a code point that is searched for or trimmed; a null String for a value
    without a UTF-8 form, which callers treat as never found. */
String searchTextOf (int32_t codePoint);

/** An occurrence of a needle: the first byte where it begins (null when there is none) and its
    index in code points, counted from where the search began. */
struct Occurrence
{
    const char* first;
    int64_t index;
};

/** The first code point from position on at which all bytes of needle stand. An empty or null
    needle is never found. */
Occurrence findOccurrence (const char* position, const String& needle) noexcept;

/** True when all bytes of needle stand at position (a null needle counts as empty). */
inline bool bytesMatchAt (const char* position, const String& needle) noexcept
{
    const char* bytes = needle.toCString();

    if (bytes == nullptr)
        return true;

    return std::strncmp (position, bytes, std::strlen (bytes)) == 0;
}
