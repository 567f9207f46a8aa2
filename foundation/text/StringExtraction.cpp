/*
 * Extracts parts of a String by code-point position. substring clamps its bounds and copies the
 * bytes between them, and the four occurrence helpers find the needle with indexOf or lastIndexOf
 * and then cut there.
 */
#include "foundation/text/String.h"

String String::substring (int64_t start) const
{
    return substring (start, numCodePoints);
}

String String::substring (int64_t start, int64_t end) const
{
    if (buffer == nullptr)
        return {};

    // Bounds are clamped, so substring (-3, 99) of "abc" gives "abc"; an empty range gives an
    // empty text that is not null.
    end = end < numCodePoints ? end : numCodePoints;
    start = start > 0 ? start : 0;

    if (start >= end)
        return String ("");

    const char* first = buffer->getAddressOf (start);
    return fromBytes (first, Utf8Buffer::skipCodePoints (first, end - start));
}

String String::upToFirstOccurrenceOf (const String& needle, bool includeNeedle) const
{
    const int64_t found = indexOf (needle, 0);

    if (found < 0)
        return *this;

    return substring (0, includeNeedle ? found + needle.length() : found);
}

String String::upToLastOccurrenceOf (const String& needle, bool includeNeedle) const
{
    const int64_t found = lastIndexOf (needle);

    if (found < 0)
        return *this;

    return substring (0, includeNeedle ? found + needle.length() : found);
}

String String::fromFirstOccurrenceOf (const String& needle, bool includeNeedle) const
{
    const int64_t found = indexOf (needle, 0);

    // Here a missing needle gives an empty text, while the other three helpers return the whole
    // text.
    if (found < 0)
        return emptyString;

    return substring (includeNeedle ? found : found + needle.length());
}

String String::fromLastOccurrenceOf (const String& needle, bool includeNeedle) const
{
    const int64_t found = lastIndexOf (needle);

    if (found < 0)
        return *this;

    return substring (includeNeedle ? found : found + needle.length());
}
