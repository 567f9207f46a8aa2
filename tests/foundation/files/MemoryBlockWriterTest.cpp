/*
 * Checks that MemoryBlockWriter sizes its HeapBlock to the furthest byte written, and that it
 * refuses a negative position while keeping the old one.
 */
#include "foundation/files/MemoryBlockWriter.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (MemoryBlockWriter, GrowsTheBlockToExactlyWhatIsWritten)
{
    HeapBlock<char> block (0);
    MemoryBlockWriter writer (&block);

    EXPECT_TRUE (writer.write ("hello", 5));
    EXPECT_EQ (block.capacity, 5);
    EXPECT_EQ (std::memcmp (block.data, "hello", 5), 0);
    // write leaves the position where it was, so the next write starts at the same place unless
    // setPosition moves it.
    EXPECT_EQ (writer.getPosition(), 0);

    EXPECT_TRUE (writer.setPosition (3));
    EXPECT_TRUE (writer.write ("LOW", 3));
    // Writing 3 bytes from position 3 ends at 6, so the block grows by one byte.
    EXPECT_EQ (block.capacity, 6);
    EXPECT_EQ (std::memcmp (block.data, "helLOW", 6), 0);

    EXPECT_TRUE (writer.setPosition (0));
    EXPECT_TRUE (writer.write ("J", 1));
    EXPECT_EQ (block.capacity, 6);
}

TEST (MemoryBlockWriter, NegativePositionIsRefused)
{
    HeapBlock<char> block (0);
    MemoryBlockWriter writer (&block);
    writer.setPosition (2);

    EXPECT_FALSE (writer.setPosition (-1));
    EXPECT_EQ (writer.getPosition(), 2);
}
