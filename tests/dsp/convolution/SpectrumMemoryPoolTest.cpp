/*
 * Tests SpectrumMemoryPool, whose take hands out zeroed floats on 64-byte boundaries in an owning
 * pointer and takes the block back when that pointer is dropped. A later take reuses a kept block
 * a little larger than asked, cleared, but not when the request is under half of it. releaseKept
 * returns kept blocks to the system but spares blocks still taken, and heldBytes reports what is
 * kept.
 */
#include "dsp/convolution/SpectrumMemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

TEST (SpectrumMemoryPool, ALargeBlockGivenBackIsTakenAgainZeroed)
{
    constexpr std::size_t count = 100000;
    float* first = nullptr;
    {
        auto block = SpectrumMemoryPool::take (count);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block.get()) % 64, 0u);
        std::fill (block.get(), block.get() + count, 1.0f);
        first = block.get();
    }

    // A block a little smaller takes the one just given back, cleared.
    auto again = SpectrumMemoryPool::take (count - 1000);
    // The same address proves the block was reused; the 1.0 values written above must now read
    // back as zero.
    EXPECT_EQ (again.get(), first);
    EXPECT_TRUE (std::all_of (again.get(), again.get() + count - 1000, [] (float value) { return value == 0.0f; }));
}

TEST (SpectrumMemoryPool, ABlockLessThanHalfTheSizeWantedIsNotTaken)
{
    float* large = nullptr;
    {
        auto block = SpectrumMemoryPool::take (400000);
        large = block.get();
    }
    // 100000 is a quarter of the 400000 kept, so the pool hands out another block.
    auto small = SpectrumMemoryPool::take (100000);
    EXPECT_NE (small.get(), large);
}

TEST (SpectrumMemoryPool, NothingIsTakenForNoValuesAndSmallBlocksAreZeroed)
{
    EXPECT_EQ (SpectrumMemoryPool::take (0), nullptr);
    auto block = SpectrumMemoryPool::take (100);
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (std::all_of (block.get(), block.get() + 100, [] (float value) { return value == 0.0f; }));
}

TEST (SpectrumMemoryPool, WhatIsKeptGoesBackToTheSystemOnceNoBlockOfItIsTaken)
{
    // Emptied first so heldBytes counts only this test's block.
    SpectrumMemoryPool::releaseKept();
    {
        auto block = SpectrumMemoryPool::take (300000);
        ASSERT_NE (block, nullptr);
    }
    EXPECT_GT (SpectrumMemoryPool::heldBytes(), 0u);

    SpectrumMemoryPool::releaseKept();
    EXPECT_EQ (SpectrumMemoryPool::heldBytes(), 0u);
}

TEST (SpectrumMemoryPool, ABlockStillTakenKeepsItsMemoryThroughARelease)
{
    SpectrumMemoryPool::releaseKept();
    constexpr std::size_t count = 300000;
    auto taken = SpectrumMemoryPool::take (count);
    ASSERT_NE (taken, nullptr);
    {
        auto other = SpectrumMemoryPool::take (count);
        ASSERT_NE (other, nullptr);
    }

    // Drops the block that other gave back while taken is still held.
    SpectrumMemoryPool::releaseKept();
    std::fill (taken.get(), taken.get() + count, 2.0f);   // still its own: a sanitizer build sees any free
    EXPECT_EQ (taken[count - 1], 2.0f);

    taken.reset();
    SpectrumMemoryPool::releaseKept();
    EXPECT_EQ (SpectrumMemoryPool::heldBytes(), 0u);
}
