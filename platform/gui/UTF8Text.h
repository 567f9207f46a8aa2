#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI
{
/**
    The few UTF-8 steps the kit's text views need; cuts fall only between characters. A byte that
    does not start a well-formed sequence counts as one character of its own, so text from any
    source can be walked without losing a byte.
*/
class UTF8Text
{
public:
    static std::string withoutLastCharacter (const std::string& text);
    static std::string withoutFirstCharacter (const std::string& text);
    /** The UTF-8 bytes of a code point; empty for surrogates and values beyond Unicode. */
    static std::string encode (int32_t codePoint);

    /** The byte offsets at which the characters of text start, followed by its size. */
    static std::vector<size_t> characterStarts (const std::string& text);
    /** The code point at byte offset, or -1 where no well-formed sequence starts there. */
    static int32_t decodeAt (const std::string& text, size_t offset);
    /** Text that shows every byte: each one that is not part of a well-formed sequence becomes
        U+FFFD, as desktops show file names that are not UTF-8. */
    static std::string displayable (const std::string& bytes);
    /** Latin-1 bytes as UTF-8, and UTF-8 as Latin-1 with '?' for what Latin-1 lacks. */
    static std::string fromLatin1 (const std::string& bytes);
    static std::string toLatin1 (const std::string& text);
};

} // namespace VSTGUI
