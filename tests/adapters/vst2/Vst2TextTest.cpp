#include "adapters/vst2/Vst2Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct Cut
{
    const char* text;
    int size;
    const char* expected;
};

// Bytes past the bound must stay as they were: hosts give buffers of exactly the classic size.
std::string copied (const char* text, int size)
{
    char buffer[80];
    std::memset (buffer, 0x7F, sizeof buffer);
    Vst2Text::copyUtf8 (text, buffer, size);
    for (int i = size; i < int (sizeof buffer); ++i)
        EXPECT_EQ (buffer[i], 0x7F) << "byte " << i << " written for \"" << text << "\"";
    return buffer;
}
}

TEST (Vst2Text, Utf8IsCutOnlyBetweenWholeCharacters)
{
    const Cut cuts[] = {
        { "Gain", 8, "Gain" },
        { "Bypass VST3", 8, "Bypass " },
        { "Wärme", 8, "Wärme" },              // 6 bytes: fits
        { "Größere", 8, "Größe" },            // 7 bytes and the NUL
        { "aaaaaa\xC3\xA4", 8, "aaaaaa" },    // a two-byte character that would need the NUL's byte
        { "€€€", 8, "€€" },                   // three-byte characters: 6 of 7 bytes used
        { "x\xF0\x9F\x8E\xB8y", 8, "x\xF0\x9F\x8E\xB8y" },
        { "abc\xFF" "def", 8, "abc" },        // not UTF-8: the text ends before it
        { "ab\xC3", 8, "ab" },                // a sequence cut short by the end
        { "", 8, "" },
        { "Default", 1, "" },
    };
    for (const Cut& cut : cuts)
        EXPECT_EQ (copied (cut.text, cut.size), cut.expected) << cut.text;
}

TEST (Vst2Text, Utf16IsConvertedAndCutBetweenWholeCharacters)
{
    const Steinberg::char16 dB[] = { u'-', u'6', u' ', u'd', u'B', 0 };
    const Steinberg::char16 umlauts[] = { u'ä', u'ö', u'ü', u'ß', u'x', 0 };
    const Steinberg::char16 guitar[] = { 0xD83C, 0xDFB8, u'!', 0 };
    const Steinberg::char16 lone[] = { 0xD83C, u'a', 0 };
    char buffer[16];
    Vst2Text::copyUtf16 (dB, buffer, 8);
    EXPECT_STREQ (buffer, "-6 dB");
    Vst2Text::copyUtf16 (umlauts, buffer, 8);
    EXPECT_STREQ (buffer, "äöü");
    Vst2Text::copyUtf16 (guitar, buffer, 8);
    EXPECT_STREQ (buffer, "\xF0\x9F\x8E\xB8!");
    Vst2Text::copyUtf16 (lone, buffer, 8);
    EXPECT_STREQ (buffer, "\xEF\xBF\xBD" "a");
    Vst2Text::copyUtf16 (nullptr, buffer, 8);
    EXPECT_STREQ (buffer, "");
}
