#include "foundation/text/SearchText.h"

#include <string>

namespace
{
    const char* bytesOrEmpty (const String& text) noexcept
    {
        return text.isNull() ? "" : text.toCString();
    }

    /** How many continuation bytes a sequence cut short at the replacement's end may still take
        from the bytes that follow it in the result. */
    int overhangOf (const char* replacement) noexcept
    {
        const char* last = replacement;

        for (const char* p = replacement; *p != 0; p = Utf8Buffer::nextCodePoint (p))
            last = p;

        const int present = static_cast<int> (std::strlen (last)) - 1;
        return *last == 0 ? 0 : Utf8Buffer::trailingBytes (*last) - present;
    }

    /** The text with its first occurrence of needle replaced, and then, when every is set, each
        further occurrence, searching on after each replacement so that neither the replacement
        nor anything before it is searched again. Shares the text's buffer when needle does not
        occur or equals the replacement. */
    String replacing (const String& text, const String& needle, const String& replacement, bool every)
    {
        if (text.isNull())
            return text;

        auto found = findOccurrence (text.toCString(), needle);
        const char* replacementBytes = bytesOrEmpty (replacement);

        if (found.first == nullptr || std::strcmp (needle.toCString(), replacementBytes) == 0)
            return text;

        const size_t needleBytes = std::strlen (needle.toCString());
        const int overhang = overhangOf (replacementBytes);

        std::string result;
        const char* copied = text.toCString();

        while (found.first != nullptr)
        {
            result.append (copied, found.first);
            result.append (replacementBytes);
            copied = found.first + needleBytes;

            // The search resumes where the replacement's code points end.
            for (int i = 0; i < overhang && (static_cast<unsigned char> (*copied) & 0xC0) == 0x80; ++i)
                result.push_back (*copied++);

            if (! every)
                break;

            found = findOccurrence (copied, needle);
        }

        result.append (copied);
        return String::fromBytes (result.data(), result.data() + result.size());
    }
}

//==============================================================================
String String::replace (const String& needle, const String& replacement) const
{
    return replacing (*this, needle, replacement, true);
}

String String::replaceFirst (const String& needle, const String& replacement) const
{
    return replacing (*this, needle, replacement, false);
}

String String::replaceCharacter (char from, char to) const
{
    const auto isSingleByte = [] (char c) { return static_cast<unsigned char> (c) < 0x80; };

    if (buffer == nullptr || from == to || from == 0 || ! isSingleByte (from) || ! isSingleByte (to)
         || std::strchr (buffer->data, from) == nullptr)
        return *this;

    char* bytes = duplicateText();

    for (char* byte = bytes; *byte != 0; ++byte)
        if (*byte == from)
            *byte = to;

    return adoptingBytes (bytes);
}
