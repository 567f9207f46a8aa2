/*
 * Tests the InputStream helpers through MemoryInputStream, which can hide its length and counts
 * its read calls, so each test can check results and how many reads a helper makes.
 */
#include "FilesSupport.h"

#include <gtest/gtest.h>

TEST (InputStream, RemainingBytesFollowThePosition)
{
    MemoryInputStream known ("0123456789");
    known.setPosition (4);
    // 10 bytes minus position 4 leaves 6.
    EXPECT_EQ (known.getNumBytesRemaining(), 6);

    MemoryInputStream unknown ("0123456789", false);
    EXPECT_EQ (unknown.getNumBytesRemaining(), -1);
    unknown.setPosition (4);
    EXPECT_EQ (unknown.getNumBytesRemaining(), -1);
}

TEST (InputStream, ReadIntoStringStopsAtShortReadsAndZeroBytes)
{
    MemoryInputStream shortData ("ab");
    EXPECT_EQ (shortData.readIntoString (5), "ab");

    MemoryInputStream withZero (std::string ("a\0bcd", 5));
    const String text = withZero.readIntoString (5);
    // Reading stops at the zero byte, so only "a" is kept.
    EXPECT_EQ (text.length(), 1);
    EXPECT_EQ (text, "a");

    MemoryInputStream rest ("hello world");
    rest.setPosition (6);
    // With no count, the rest is read in one call: 11 bytes minus position 6 gives "world".
    EXPECT_EQ (rest.readIntoString(), "world");
    EXPECT_EQ (rest.numReads, 1);
}

TEST (InputStream, ReadIntoStringOfUnknownLengthIsEmpty)
{
    MemoryInputStream unknown ("secret", false);
    const String text = unknown.readIntoString();
    // An unknown length gives an empty but non-null String, without calling read at all.
    EXPECT_FALSE (text.isNull());
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (unknown.numReads, 0);

    EXPECT_TRUE (unknown.readIntoString (-3).isEmpty());
    EXPECT_EQ (unknown.numReads, 0);
}

TEST (InputStream, SkippingStopsAtTheEndAndAlwaysSucceeds)
{
    struct Case { int64_t size, skip, expectedPosition; };

    // A skip stops at the end, so skipping 10 in 4 bytes lands at 4, and a negative skip leaves
    // the position at 0.
    for (const auto& c : { Case { 100, 10, 10 }, Case { 4, 10, 4 }, Case { 100, 0, 0 }, Case { 100, -5, 0 },
                           Case { 40000, 40000, 40000 } })
    {
        MemoryInputStream stream (std::string (static_cast<size_t> (c.size), 'x'));
        EXPECT_TRUE (stream.skipNextBytes (c.skip));
        EXPECT_EQ (stream.getPosition(), c.expectedPosition) << c.size << " skip " << c.skip;
    }

    MemoryInputStream nothing ("abc");
    nothing.skipNextBytes (0);
    EXPECT_EQ (nothing.numReads, 0);

    MemoryInputStream large (std::string (40000, 'x'));
    large.skipNextBytes (40000);
    // 40000 bytes take 16384 + 16384 + 7232, which is three reads.
    EXPECT_EQ (large.numReads, 3);    // chunks of 16384
}
