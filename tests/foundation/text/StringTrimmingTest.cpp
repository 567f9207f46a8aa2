/*
 * Tests trim, trimStart and trimEnd, which strip repeated copies of a code point or a delimiter
 * text from one or both ends. A result stays non-null even when everything is stripped, and its
 * length() must match a fresh count of code points.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

TEST (StringTrimming, CodePoint)
{
    // A code point is matched whole: C3 A8 survives trimming 0xE9, and 0x110000 strips nothing.
    // Copies inside the text, as in "a/b", are kept.
    const struct { String result; const char* expected; } cases[] = {
        { String ("///a/b//").trim ('/'), "a/b" },
        { String ("///").trim ('/'), "" },
        { String ("").trim ('/'), "" },
        { String ("a").trim ('/'), "a" },
        { String ("aaa").trimStart ('a'), "" },
        { String ("aaa").trimEnd ('a'), "" },
        { String ("aab").trimStart ('a'), "b" },
        { String ("baa").trimEnd ('a'), "b" },
        { String ("  a b  ").trimStart (' '), "a b  " },
        { String ("  a b  ").trimEnd (' '), "  a b" },
        { String ("\xC3\xA9x\xC3\xA9\xC3\xA9").trim (int32_t { 0xE9 }), "x" },
        { String ("\xC3\xA8x").trim (int32_t { 0xE9 }), "\xC3\xA8x" },
        { String ("xx").trim (int32_t { 0x110000 }), "xx" },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.result.isNull()) << c.expected;
        EXPECT_EQ (bytesOf (c.result), c.expected);
        EXPECT_EQ (c.result.length(), c.result.countCodePoints()) << c.expected;
    }
}

TEST (StringTrimming, DelimiterText)
{
    // Delimiter text is removed only in whole copies, so "aba" keeps its last "a" and "Xaaa"
    // trimmed by "aa" keeps one "a". An empty or null delimiter changes nothing, and inner copies
    // such as ",," in "a,,b" stay.
    const struct { String result; const char* expected; } cases[] = {
        { String ("ababXab").trim (String ("ab")), "X" },
        { String ("abab").trim (String ("ab")), "" },
        { String ("aba").trim (String ("ab")), "a" },
        { String ("ababXab").trim (String ("")), "ababXab" },
        { String ("ababXab").trim (String()), "ababXab" },
        { String ("ababXab").trimStart (String ("ab")), "Xab" },
        { String ("ababXab").trimEnd (String ("ab")), "ababX" },
        { String ("Xaaa").trimEnd (String ("aa")), "Xa" },
        { String ("aaaX").trimStart (String ("aa")), "aX" },
        { String (",,a,,b,,").trim (String (",,")), "a,,b" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.result), c.expected);
}
