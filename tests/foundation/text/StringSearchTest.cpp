/*
 * Tests String's search members, indexOf, contains, lastIndexOf, countOccurrences, startsWith and
 * endsWith, for substrings and for single code points. Start arguments and returned positions
 * count code points, not bytes, so a match after a two-byte sequence reports its code-point index.
 * Empty and null needles find nothing. Out-of-range code points such as 0x110000 or a large
 * negative value match nothing. A null receiver finds nothing at all. contains is checked against
 * indexOf on every row, so the two must agree.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

TEST (StringSearch, IndexOf)
{
    // Each row gives the text, needle, start and expected index. A negative start acts like 0, so
    // "abcabc" from -3 finds "bc" at 1. A start at the end, 3 in "abc", gives -1. A lone A9 made
    // with fromBytes does not match inside C3 A9, so matches respect code-point boundaries.
    // Starting at 1 in "\xC3\xA9x\xC3\xA9" skips the first sequence and finds the second at
    // code-point index 2.
    const struct { const char* text; String needle; int64_t start; int64_t expected; } cases[] = {
        { "abc", String (""), 0, -1 },
        { "abc", String(), 0, -1 },
        { "b", String ("ab"), 0, -1 },
        { "abc", String ("b"), 3, -1 },
        { "abc", String ("b"), 1, 1 },
        { "abcabc", String ("bc"), 2, 4 },
        { "abcabc", String ("bc"), -3, 1 },
        { "a\xC3\xA9", String ("\xC3\xA9"), 0, 1 },
        { "a\xC3\xA9", String::fromBytes ("\xA9", "\xA9" + 1), 0, -1 },
        { "\xC3\xA9x\xC3\xA9", String ("\xC3\xA9"), 1, 2 },
        { "aab", String ("ab"), 0, 1 },
        { "abab", String ("abc"), 0, -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (String (c.text).indexOf (c.needle, c.start), c.expected) << c.text << " / " << bytesOf (c.needle);
        // contains must give true exactly where indexOf gives a non-negative index.
        EXPECT_EQ (String (c.text).contains (c.needle, c.start), c.expected >= 0) << c.text << " / " << bytesOf (c.needle);
    }
}

TEST (StringSearch, IndexOfCodePoint)
{
    // An int32_t argument is searched for as a code point. 0xE9 is stored as two bytes yet is
    // found at code-point index 1.
    EXPECT_EQ (String ("a\xC3\xA9").indexOf (int32_t { 0xE9 }, 0), 1);
    // A four-byte sequence also counts as one position, so y would be at index 2.
    EXPECT_EQ (String ("x\xF0\x9F\x98\x80y").indexOf (int32_t { 0x1F600 }, 0), 1);
    EXPECT_EQ (String ("abc").indexOf ('c', 0), 2);
    EXPECT_EQ (String ("abc").indexOf (int32_t { 0x110000 }, 0), -1);
    EXPECT_TRUE (String ("a/b").contains ('/', 0));
    // From start 2, the only '/' (at index 1) is already behind the search.
    EXPECT_FALSE (String ("a/b").contains ('/', 2));
}

TEST (StringSearch, LastIndexOfMatchesOnlyWhollyBeforeTheStart)
{
    // The search rule itself is the buffer's (see CharPointerTest); these pin how String hands
    // its arguments over.
    EXPECT_EQ (String ("abcabc").lastIndexOf (String ("bc"), 4), 1);
    // Without a start, the whole text is searched and the last match, at 4, is found. With start 4
    // above, that match does not end before the start, which leaves the one at 1.
    EXPECT_EQ (String ("abcabc").lastIndexOf (String ("bc")), 4);
    EXPECT_EQ (String ("abcabc").lastIndexOf (String()), -1);
    EXPECT_EQ (String ("/a/b.txt").lastIndexOf ('/'), 2);
    // The '/' at 2 extends past start 1, so the one at 0 is returned.
    EXPECT_EQ (String ("/a/b.txt").lastIndexOf ('/', 1), 0);
    // Start 2 counts code points. The second 0xE9 sits at 3, so the first one, at 1, is returned.
    EXPECT_EQ (String ("x\xC3\xA9y\xC3\xA9").lastIndexOf (int32_t { 0xE9 }, 2), 1);
    EXPECT_EQ (String ("abc").lastIndexOf (int32_t { 0x110000 }), -1);
    EXPECT_EQ (String ("").lastIndexOf (String ("a")), -1);
}

TEST (StringSearch, CountOccurrencesDoesNotOverlap)
{
    // Matches do not overlap. "aaaaa" holds two "aa" with one a left over, and starting at 1 in
    // "aaaa" leaves "aaa", which holds one. The start counts code points, so starting at 1 in the
    // last row skips the first two-byte sequence.
    const struct { const char* text; const char* needle; int64_t start; int64_t expected; } cases[] = {
        { "aaaa", "aa", 0, 2 },
        { "aaaaa", "aa", 0, 2 },
        { "aaaa", "aa", 1, 1 },
        { "abcabc", "", 0, 0 },
        { "abcabc", "c", 0, 2 },
        { "abcabc", "c", 6, 0 },
        { "\xC3\xA9\xC3\xA9", "\xC3\xA9", 1, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (String (c.text).countOccurrences (String (c.needle), c.start), c.expected) << c.text << " / " << c.needle;
}

TEST (StringSearch, StartsAndEndsWith)
{
    const String text ("abc");

    EXPECT_TRUE (text.startsWith (String ("")));
    EXPECT_TRUE (text.startsWith (String ("ab")));
    // The start counts code points. An empty prefix still matches at the end, 3, but past the end,
    // at 4, even "a" fails.
    EXPECT_TRUE (text.startsWith (String ("bc"), 1));
    EXPECT_TRUE (text.startsWith (String (""), 3));
    EXPECT_FALSE (text.startsWith (String ("a"), 4));
    EXPECT_FALSE (text.startsWith (String ("abcd")));
    EXPECT_TRUE (text.startsWith ('a'));
    // Code points are compared whole. C3 A8 shares its lead byte with C3 A9 but does not match it.
    EXPECT_FALSE (String ("\xC3\xA8").startsWith (int32_t { 0xE9 }));
    EXPECT_FALSE (String ("\xC3\xA8").startsWith (String ("\xC3\xA9")));

    EXPECT_TRUE (text.endsWith (String ("bc")));
    EXPECT_TRUE (text.endsWith (String ("")));
    EXPECT_TRUE (text.endsWith ('c'));
    EXPECT_FALSE (String ("bc").endsWith (String ("abc")));
    EXPECT_FALSE (text.endsWith (String ("b")));
    // endsWith with a code point decodes the last sequence, so the two-byte 0xE9 matches.
    EXPECT_TRUE (String ("x\xC3\xA9").endsWith (int32_t { 0xE9 }));
    EXPECT_FALSE (text.endsWith (int32_t { 0x110000 }));
    EXPECT_FALSE (text.startsWith (int32_t { -0x7FFFFFFF }));
}

TEST (StringSearch, NullTextFindsNothing)
{
    const String null;

    EXPECT_EQ (null.indexOf (String ("a"), 0), -1);
    EXPECT_EQ (null.lastIndexOf (String ("a")), -1);
    EXPECT_EQ (null.countOccurrences (String ("a"), 0), 0);
    // A null text fails even the empty-prefix test that "abc" passes.
    EXPECT_FALSE (null.startsWith (String ("")));
}
