/*
 * Helpers for UTF-8 strings that count each byte not starting a well-formed sequence as a
 * character of its own. sequenceAt is the single validator: it rejects overlong forms, surrogates,
 * values above U+10FFFF and sequences cut off by the end of the string. characterStarts, decodeAt,
 * displayable and toLatin1 walk the text with it, while the two trimming helpers look only at
 * continuation bits.
 */
#include "platform/gui/UTF8Text.h"

namespace VSTGUI
{
namespace
{
bool isContinuation (char byte)
{
    // A continuation byte has the bit pattern 10xxxxxx.
    return (static_cast<unsigned char> (byte) & 0xC0) == 0x80;
}

// The length of the well-formed sequence at offset and its code point; 0 when there is none.
size_t sequenceAt (const std::string& text, size_t offset, int32_t& codePoint)
{
    const auto byte = [&] (size_t i) { return static_cast<unsigned char> (text[offset + i]); };
    const unsigned char lead = byte (0);
    size_t length = 0;
    int32_t value = 0, smallest = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    // Leads 0xC0 and 0xC1 could only encode values below 0x80, and leads from 0xF5 up could only
    // encode values above U+10FFFF, so they start nothing.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07, smallest = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the text is malformed, so byte (i) never reads past the
    // end.
    if (offset + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if (! isContinuation (char (byte (i))))
            return 0;
        value = (value << 6) | (byte (i) & 0x3F);
    }
    // smallest rejects overlong forms: for example, E0 80 80 decodes to 0, which is below 0x800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}
}

std::string UTF8Text::withoutLastCharacter (const std::string& text)
{
    // Steps back over at most three continuation bytes and the lead byte before them; for example,
    // "a\xC3\xA9" ends at 1 and gives "a".
    size_t end = text.size();
    // At most three continuation bytes belong to one character.
    for (int steps = 0; end > 0 && steps < 4; ++steps)
        if (! isContinuation (text[--end]))
            break;
    return text.substr (0, end);
}

std::string UTF8Text::withoutFirstCharacter (const std::string& text)
{
    if (text.empty())
        return text;
    size_t start = 1;
    // Skips the first byte and at most three continuation bytes after it; for example, "\xC3\xA9b"
    // starts at 2 and gives "b".
    while (start < text.size() && start < 4 && isContinuation (text[start]))
        ++start;
    return text.substr (start);
}

std::string UTF8Text::encode (int32_t c)
{
    std::string bytes;
    // Negative values, surrogates and values above U+10FFFF give an empty string.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return bytes;
    if (c < 0x80)
        bytes += char (c);
    else if (c < 0x800)
    {
        bytes += char (0xC0 | (c >> 6));
        bytes += char (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        bytes += char (0xE0 | (c >> 12));
        bytes += char (0x80 | ((c >> 6) & 0x3F));
        bytes += char (0x80 | (c & 0x3F));
    }
    else
    {
        // Example: U+1F600 gives F0 9F 98 80.
        bytes += char (0xF0 | (c >> 18));
        bytes += char (0x80 | ((c >> 12) & 0x3F));
        bytes += char (0x80 | ((c >> 6) & 0x3F));
        bytes += char (0x80 | (c & 0x3F));
    }
    return bytes;
}

std::vector<size_t> UTF8Text::characterStarts (const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t offset = 0; offset < text.size();)
    {
        starts.push_back (offset);
        int32_t codePoint = 0;
        const size_t length = sequenceAt (text, offset, codePoint);
        // A malformed byte moves on by one, so each such byte counts as one character.
        offset += length > 0 ? length : 1;
    }
    // The text's size closes the list, so there is one more entry than there are characters; empty
    // text gives just {0}.
    starts.push_back (text.size());
    return starts;
}

int32_t UTF8Text::decodeAt (const std::string& text, size_t offset)
{
    int32_t codePoint = -1;
    // Gives -1 when the offset is at or past the end, or when it sits on a malformed sequence.
    return offset < text.size() && sequenceAt (text, offset, codePoint) > 0 ? codePoint : -1;
}

std::string UTF8Text::displayable (const std::string& bytes)
{
    std::string shown;
    for (size_t offset = 0; offset < bytes.size();)
    {
        int32_t codePoint = 0;
        const size_t length = sequenceAt (bytes, offset, codePoint);
        if (length == 0)
        {
            // Each malformed byte becomes one U+FFFD in its three-byte UTF-8 form.
            shown += "\xEF\xBF\xBD";
            ++offset;
            continue;
        }
        shown.append (bytes, offset, length);
        offset += length;
    }
    return shown;
}

std::string UTF8Text::fromLatin1 (const std::string& bytes)
{
    std::string text;
    for (char byte : bytes)
        text += encode (static_cast<unsigned char> (byte));
    return text;
}

std::string UTF8Text::toLatin1 (const std::string& text)
{
    std::string bytes;
    for (size_t offset = 0; offset < text.size();)
    {
        int32_t codePoint = 0;
        const size_t length = sequenceAt (text, offset, codePoint);
        // Characters above U+00FF and malformed bytes become '?'.
        bytes += length > 0 && codePoint <= 0xFF ? char (codePoint) : '?';
        offset += length > 0 ? length : 1;
    }
    return bytes;
}

} // namespace VSTGUI
