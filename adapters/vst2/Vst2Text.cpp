/*
 * Fills fixed-size host buffers with UTF-8 that ends in a NUL and is cut only at a character
 * boundary. copyUtf8 checks each sequence before copying it. copyUtf16 decodes UTF-16 and
 * re-encodes each code point with encode. Both stop, rather than write part of a character, once
 * the next character and the NUL would not fit in size bytes.
 */
#include "adapters/vst2/Vst2Text.h"

namespace
{
/** The length of the UTF-8 character starting with lead, or 0 when it cannot start one. */
int sequenceLength (unsigned char lead)
{
    // Continuation bytes, overlong starts 0xC0 and 0xC1, and leads above 0xF4 give 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

/** Encodes one code point; returns its length. */
int encode (char32_t code, char* out)
{
    if (code < 0x80)
    {
        out[0] = char (code);
        return 1;
    }
    if (code < 0x800)
    {
        out[0] = char (0xC0 | (code >> 6));
        out[1] = char (0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000)
    {
        out[0] = char (0xE0 | (code >> 12));
        out[1] = char (0x80 | ((code >> 6) & 0x3F));
        out[2] = char (0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char (0xF0 | (code >> 18));
    out[1] = char (0x80 | ((code >> 12) & 0x3F));
    out[2] = char (0x80 | ((code >> 6) & 0x3F));
    out[3] = char (0x80 | (code & 0x3F));
    return 4;
}
}

void Vst2Text::copyUtf8 (const char* text, char* dest, int size)
{
    if (dest == nullptr || size <= 0)
        return;
    int used = 0;
    if (text != nullptr)
        for (;;)
        {
            const int length = sequenceLength ((unsigned char) text[used]);
            // size - 1 keeps room for the NUL: with size 8 and six bytes used, a two-byte
            // character needs 8 > 7 and ends the copy.
            if (text[used] == 0 || length == 0 || used + length > size - 1)
                break;
            bool whole = true;
            // A NUL inside a sequence also fails this test, so a text that ends mid-character
            // stops before the NUL and nothing past it is read.
            for (int i = 1; i < length; ++i)
                whole = whole && ((unsigned char) text[used + i] & 0xC0) == 0x80;
            if (!whole)
                break;
            for (int i = 0; i < length; ++i)
                dest[used + i] = text[used + i];
            used += length;
        }
    dest[used] = 0;
}

void Vst2Text::copyUtf16 (const Steinberg::char16* text, char* dest, int size)
{
    if (dest == nullptr || size <= 0)
        return;
    int used = 0;
    for (int i = 0; text != nullptr && text[i] != 0; ++i)
    {
        char32_t code = char16_t (text[i]);
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. text[i + 1] is at worst the terminator. A surrogate
        // without its partner becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && char16_t (text[i + 1]) >= 0xDC00 && char16_t (text[i + 1]) <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (char16_t (text[++i]) - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        char encoded[4];
        const int length = encode (code, encoded);
        if (used + length > size - 1)
            break;
        for (int k = 0; k < length; ++k)
            dest[used + k] = encoded[k];
        used += length;
    }
    dest[used] = 0;
}
