#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI
{
/** The few UTF-8 steps the kit's text views need; cuts fall only between characters. */
class UTF8Text
{
public:
    static std::string withoutLastCharacter (const std::string& text);
    static std::string withoutFirstCharacter (const std::string& text);
    /** The UTF-8 bytes of a code point; empty for surrogates and values beyond Unicode. */
    static std::string encode (int32_t codePoint);
};

} // namespace VSTGUI
