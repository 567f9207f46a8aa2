#include "foundation/text/SearchText.h"

namespace
{
    /** The part of a text kept by trimming: its first byte and its length in code points. */
    struct Span
    {
        const char* first;
        int64_t length;
    };

    /** Drops whole delimiters from the front while the text begins with all of their bytes. */
    Span withoutLeading (Span text, const String& delimiter) noexcept
    {
        const int64_t size = delimiter.length();

        if (size <= 0)
            return text;

        while (*text.first != 0 && bytesMatchAt (text.first, delimiter))
        {
            text.first = Utf8Buffer::skipCodePoints (text.first, size);
            text.length = text.length > size ? text.length - size : 0;
        }

        return text;
    }

    /** Drops whole delimiters from the end while the text, cut where it is kept, ends with all
        of their bytes. */
    Span withoutTrailing (Span text, const String& delimiter) noexcept
    {
        const int64_t size = delimiter.length();

        if (size <= 0)
            return text;

        const auto delimiterBytes = static_cast<int64_t> (std::strlen (delimiter.toCString()));

        while (text.length >= size)
        {
            const char* tail = Utf8Buffer::skipCodePoints (text.first, text.length - size);
            const char* end = Utf8Buffer::skipCodePoints (tail, size);

            // The delimiter's bytes must lie before the cut: bytes beyond it are no longer text.
            if (end - tail < delimiterBytes || ! bytesMatchAt (tail, delimiter))
                break;

            text.length -= size;
        }

        return text;
    }

    String textOf (Span span)
    {
        return String::fromBytes (span.first, Utf8Buffer::skipCodePoints (span.first, span.length));
    }
}

//==============================================================================
String String::trim (const String& delimiter) const
{
    if (buffer == nullptr)
        return {};

    return textOf (withoutTrailing (withoutLeading ({ buffer->data, numCodePoints }, delimiter), delimiter));
}

String String::trimStart (const String& delimiter) const
{
    if (buffer == nullptr)
        return {};

    return textOf (withoutLeading ({ buffer->data, numCodePoints }, delimiter));
}

String String::trimEnd (const String& delimiter) const
{
    if (buffer == nullptr)
        return {};

    return textOf (withoutTrailing ({ buffer->data, numCodePoints }, delimiter));
}

// A code point is one delimiter of one code point, so its runs trim exactly as a text's do.
String String::trim (int32_t codePoint) const
{
    return trim (searchTextOf (codePoint));
}

String String::trimStart (int32_t codePoint) const
{
    return trimStart (searchTextOf (codePoint));
}

String String::trimEnd (int32_t codePoint) const
{
    return trimEnd (searchTextOf (codePoint));
}
