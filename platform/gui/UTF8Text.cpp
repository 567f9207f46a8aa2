#include "platform/gui/UTF8Text.h"

namespace VSTGUI
{
namespace
{
bool isContinuation (char byte)
{
    return (static_cast<unsigned char> (byte) & 0xC0) == 0x80;
}
}

std::string UTF8Text::withoutLastCharacter (const std::string& text)
{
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
    while (start < text.size() && start < 4 && isContinuation (text[start]))
        ++start;
    return text.substr (start);
}

std::string UTF8Text::encode (int32_t c)
{
    std::string bytes;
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
        bytes += char (0xF0 | (c >> 18));
        bytes += char (0x80 | ((c >> 12) & 0x3F));
        bytes += char (0x80 | ((c >> 6) & 0x3F));
        bytes += char (0x80 | (c & 0x3F));
    }
    return bytes;
}

} // namespace VSTGUI
