/*
 * Tests the line and layout helpers of String: counting and splitting lines, the longest line
 * length, centring, padding to a width, wrapping in delimiters, detecting and removing quotes, and
 * camel-casing. bytesOfAll turns an Array<String> into byte strings, so a whole split result
 * compares in one expectation.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> bytesOfAll (const Array<String>& texts)
    {
        std::vector<std::string> all;

        for (const auto& text : texts)
            all.push_back (bytesOf (text));

        return all;
    }

    using Lines = std::vector<std::string>;
}

TEST (StringUtilities, Lines)
{
    // getNumLines counts newlines plus one, so empty text has 1 line. splitLines drops an empty
    // first line and returns a later empty line as "\n". Nothing follows a final newline, which is
    // why "\n" splits into nothing.
    const struct { const char* text; int numLines; Lines lines; int maxLength; } cases[] = {
        { "", 1, {}, 0 },
        { "a\n", 2, { "a" }, 1 },
        { "a\nb", 2, { "a", "b" }, 1 },
        { "a\n\nb", 3, { "a", "\n", "b" }, 1 },
        { "\nb", 2, { "b" }, 1 },
        { "\n\nb", 3, { "\n", "b" }, 1 },
        { "  abc  \nde", 2, { "  abc  ", "de" }, 3 },
        { "\n", 2, {}, 1 },
    };

    for (const auto& c : cases)
    {
        const String text (c.text);
        EXPECT_EQ (text.getNumLines(), c.numLines) << c.text;
        EXPECT_EQ (bytesOfAll (text.splitLines()), c.lines) << c.text;
        EXPECT_EQ (text.getMaxLineLength(), c.maxLength) << c.text;
    }

    // Splitting empty text allocates no storage.
    EXPECT_EQ (String ("").splitLines().getCapacity(), 0);
}

TEST (StringUtilities, CentreLines)
{
    // Each line is trimmed, then prefixed with (longest - own length) / 2 spaces, rounded down,
    // with no trailing spaces. " a " trims to "a" and gets (5 - 1) / 2 = 2 spaces, and an empty
    // line stays empty.
    const struct { const char* text; const char* expected; } cases[] = {
        { "abcde\n a \nabc", "abcde\n  a\n abc" },
        { "abcd\nab", "abcd\n ab" },
        { "abcd\nabc", "abcd\nabc" },
        { "ab\n\nabcdef", "  ab\n\nabcdef" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (String (c.text).centreLines()), c.expected) << c.text;
}

TEST (StringUtilities, Pad)
{
    // Alignment 0 pads on the right, 1 pads on the left, and 2 centres with any odd space on the
    // right. Alignment 3 leaves the text as it is, as does a width below its length. Width counts
    // code points, so a single two-byte character gets 2 spaces to reach width 3.
    const struct { const char* text; int width; int alignment; const char* expected; } cases[] = {
        { "abc", 2, 0, "abc" },
        { "abc", 6, 2, " abc  " },
        { "abc", 4, 2, "abc " },
        { "abc", 8, 2, "  abc   " },
        { "abc", 5, 0, "abc  " },
        { "abc", 5, 1, "  abc" },
        { "abc", 5, 3, "abc" },
        { "\xC3\xA9", 3, 1, "  \xC3\xA9" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (String (c.text).pad (c.width, c.alignment)), c.expected) << c.text << " " << c.width << " " << c.alignment;
}

TEST (StringUtilities, Surround)
{
    const String text ("x");

    EXPECT_EQ (bytesOf (text.surround (String ("<<"), String (">>"))), "<<x>>");
    EXPECT_EQ (bytesOf (text.surround (String ("*"))), "*x*");
    EXPECT_EQ (bytesOf (text.surround ('"')), "\"x\"");
    EXPECT_EQ (bytesOf (text.surround (int32_t { 0xAB }, int32_t { 0xBB })), "\xC2\xAB" "x\xC2\xBB");
    EXPECT_EQ (bytesOf (text.parenthesize()), "(x)");
    EXPECT_EQ (bytesOf (text.bracket()), "[x]");
    EXPECT_EQ (bytesOf (text.brace()), "{x}");
    EXPECT_EQ (bytesOf (text.angleBracket()), "<x>");
    // A null String is spelt <null> between the delimiters.
    EXPECT_EQ (bytesOf (String().surround (String ("("), String (")"))), "(<null>)");
}

TEST (StringUtilities, Quotes)
{
    // isQuoted looks at the first non-blank character only, so "'abc\"" qualifies despite
    // mismatched marks and "abc'" does not. unquoted trims blanks and strips a quote mark at
    // either end on its own, so "abc'" still loses its last character.
    const struct { const char* text; bool quoted; const char* unquoted; } cases[] = {
        { "'abc\"", true, "abc" },
        { "'", true, "" },
        { "  \"a b\"  ", true, "a b" },
        { "abc'", false, "abc" },
        { "a'b", false, "a'b" },
        { "''", true, "" },
        { "", false, "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (String (c.text).isQuoted(), c.quoted) << c.text;
        EXPECT_EQ (bytesOf (String (c.text).unquoted()), c.unquoted) << c.text;
    }
}

TEST (StringUtilities, UpperCamelCase)
{
    // Words are split on runs of spaces, and the spaces are dropped. Each word's first code point
    // is upper-cased and the rest lower-cased, including letters outside ASCII.
    const struct { const char* text; const char* expected; } cases[] = {
        { "hello  big WORLD", "HelloBigWorld" },
        { "  one  ", "One" },
        { "\xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\x92", "\xC3\x89t\xC3\xA9\xCE\x91\xCE\xB2" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (String (c.text).toUpperCamelCase()), c.expected) << c.text;
}
