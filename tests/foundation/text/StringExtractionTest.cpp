/*
 * Tests substring and String's four occurrence-based extractors, checking index clamping, indexing
 * by code point rather than by byte, and when a result reuses the source buffer. substring clamps
 * both indices into the text and returns empty when the end is not after the start. When the
 * needle is missing, the extractors return the whole text, sharing its buffer, or an empty String.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

TEST (StringExtraction, Substring)
{
    const String text ("abc");

    // Indices count code points, so 1 to 3 covers the two-byte letter and "b". A raw byte kept by
    // fromBytes still counts as a single position.
    const struct { String result; const char* expected; } cases[] = {
        { text.substring (2), "c" },
        { text.substring (3), "" },
        { text.substring (9), "" },
        { text.substring (0), "abc" },
        { text.substring (-4), "abc" },
        { text.substring (1, 99), "bc" },
        { text.substring (-1, 2), "ab" },
        { text.substring (2, 1), "" },
        { String ("a\xC3\xA9" "bc").substring (1, 3), "\xC3\xA9" "b" },
        { String::fromBytes ("x\xE9yz", "x\xE9yz" + 4).substring (1), "\xE9yz" },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.result.isNull()) << c.expected;
        EXPECT_EQ (bytesOf (c.result), c.expected);
    }

    // Even a whole-text substring gets its own buffer.
    EXPECT_TRUE (text.substring (0).doesNotShareBufferWith (text));
}

TEST (StringExtraction, AroundOccurrences)
{
    const struct { String result; const char* expected; } cases[] = {
        { String ("abcb").upToFirstOccurrenceOf (String ("b"), true), "ab" },
        { String ("abcb").upToFirstOccurrenceOf (String ("b"), false), "a" },
        { String ("/a/b.txt").upToLastOccurrenceOf (String ("/"), false), "/a" },
        { String ("/a/b.txt").upToLastOccurrenceOf (String ("/"), true), "/a/" },
        { String ("abcb").fromFirstOccurrenceOf (String ("b"), false), "cb" },
        { String ("abcb").fromFirstOccurrenceOf (String ("b"), true), "bcb" },
        { String ("abcb").fromLastOccurrenceOf (String ("b"), true), "b" },
        { String ("abcb").fromLastOccurrenceOf (String ("b"), false), "" },
        { String ("a.tar.gz").fromLastOccurrenceOf (String ("."), false), "gz" },
        { String ("a::b::c").fromFirstOccurrenceOf (String ("::"), false), "b::c" },
        { String ("a::b::c").upToLastOccurrenceOf (String ("::"), true), "a::b::" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.result), c.expected);
}

TEST (StringExtraction, MissingNeedle)
{
    const String text ("abc");
    const String x ("x");

    // With a missing needle, both upTo forms and fromLastOccurrenceOf return the source itself,
    // while fromFirstOccurrenceOf gives an empty non-null String.
    const String upToFirst = text.upToFirstOccurrenceOf (x, true);
    const String upToLast = text.upToLastOccurrenceOf (x, false);
    const String fromFirst = text.fromFirstOccurrenceOf (x, false);
    const String fromLast = text.fromLastOccurrenceOf (x, true);

    EXPECT_TRUE (upToFirst.sharesBufferWith (text));
    EXPECT_TRUE (upToLast.sharesBufferWith (text));
    EXPECT_TRUE (fromLast.sharesBufferWith (text));

    EXPECT_FALSE (fromFirst.isNull());
    EXPECT_TRUE (fromFirst.isEmpty());

    // An empty needle gives the same results as a missing one.
    EXPECT_TRUE (text.fromFirstOccurrenceOf (String (""), false).isEmpty());
    EXPECT_TRUE (text.upToFirstOccurrenceOf (String (""), false).sharesBufferWith (text));
}
