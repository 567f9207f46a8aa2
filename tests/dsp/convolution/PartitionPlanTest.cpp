#include "dsp/convolution/PartitionPlan.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace
{
    using Choice = PartitionPlan::Choice;

    int partitionsFor (int length, int blockSize)
    {
        return (length + blockSize - 1) / blockSize;
    }

    /** Checks what the convolver relies on: the head, then tails laid end to end, each of
        power-of-two partitions larger than the block and starting at least one and a half times
        their size in,
        covering the response with no partition that lies wholly past its end. */
    void expectSoundLayout (const PartitionPlan& plan, int length, int blockSize)
    {
        ASSERT_GE (plan.headPartitions, 1);
        ASSERT_GE (plan.tailCount, 0);
        ASSERT_LE (plan.tailCount, PartitionPlan::largestTailCount);

        int offset = plan.headPartitions * blockSize;
        int lastSize = blockSize;
        for (int t = 0; t < plan.tailCount; ++t)
        {
            SCOPED_TRACE ("tail " + std::to_string (t));
            const auto& tail = plan.tails[t];
            EXPECT_EQ (tail.offset, offset);
            EXPECT_TRUE (std::has_single_bit (static_cast<unsigned> (tail.size)));
            EXPECT_GT (tail.size, blockSize);
            EXPECT_GE (tail.size, lastSize);
            EXPECT_GE (2 * tail.offset, 3 * tail.size);
            EXPECT_GE (tail.partitions, 1);
            EXPECT_LT (tail.offset, length);
            offset += tail.partitions * tail.size;
            lastSize = tail.size;
        }

        EXPECT_GE (offset, length);
        EXPECT_LT (offset - lastSize, length);
    }
}

TEST (PartitionPlan, EveryChoiceCoversTheResponseWithTailsThatStartLateEnough)
{
    for (int blockSize : { 16, 32, 64, 128, 256 })
    {
        for (int length : { 1, 100, 2047, 2048, 4097, 8191, 20000, 48001 })
        {
            for (auto choice : { Choice::automatic, Choice::uniform, Choice::nonUniform })
            {
                SCOPED_TRACE ("B " + std::to_string (blockSize) + ", N " + std::to_string (length) + ", choice "
                              + std::to_string (static_cast<int> (choice)));
                expectSoundLayout (PartitionPlan::choose (length, blockSize, choice), length, blockSize);
            }
        }
    }
}

TEST (PartitionPlan, ShortResponsesLargeBlocksAndTheUniformChoiceKeepOneUniformHead)
{
    struct Case
    {
        int length, blockSize;
        Choice choice;
    };
    const Case cases[] = {
        { 20000, 64, Choice::uniform },        // asked for
        { 2047, 128, Choice::nonUniform },     // too few partitions for tails to pay
        { 20000, 2048, Choice::nonUniform },
        { 20000, 8, Choice::nonUniform },      // blocks too small for a tail's bookkeeping
        { 1, 32, Choice::automatic },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("N " + std::to_string (c.length) + ", B " + std::to_string (c.blockSize));
        const auto plan = PartitionPlan::choose (c.length, c.blockSize, c.choice);
        EXPECT_EQ (plan.tailCount, 0);
        EXPECT_EQ (plan.headPartitions, partitionsFor (c.length, c.blockSize));
    }
}

TEST (PartitionPlan, AutomaticTakesTheTimedPlanWithTailsOrTheUniformOneAndSticksToIt)
{
    // At 256 the plans with tails are slower, and often none is timed whole.
    for (int blockSize : { 32, 128, 256 })
    {
        SCOPED_TRACE (blockSize);
        constexpr int length = 20000;
        const auto withTails = PartitionPlan::choose (length, blockSize, Choice::nonUniform);
        ASSERT_GT (withTails.tailCount, 0);
        EXPECT_GT (withTails.nanosecondsPerSample, 0.0);

        const auto chosen = PartitionPlan::choose (length, blockSize, Choice::automatic);
        if (chosen.tailCount == 0)
        {
            EXPECT_EQ (chosen.headPartitions, partitionsFor (length, blockSize));
            EXPECT_GT (chosen.nanosecondsPerSample, 0.0);   // the uniform plan is always timed, if only briefly
            continue;
        }

        // The same plan, with what it was timed at, however often a convolver is built.
        EXPECT_EQ (chosen.headPartitions, withTails.headPartitions);
        EXPECT_EQ (chosen.tailCount, withTails.tailCount);
        EXPECT_EQ (chosen.nanosecondsPerSample, withTails.nanosecondsPerSample);
        const auto again = PartitionPlan::choose (length, blockSize, Choice::automatic);
        EXPECT_EQ (again.nanosecondsPerSample, chosen.nanosecondsPerSample);
    }
}

TEST (PartitionPlan, LengthsOfOneClassShareTheTimedShapeLaidOutOverEach)
{
    // Responses trimmed to lengths of their own: within an eighth of an octave, one timing serves.
    for (int blockSize : { 32, 64 })
    {
        SCOPED_TRACE (blockSize);
        const auto longer = PartitionPlan::choose (20000, blockSize, Choice::nonUniform);
        const auto shorter = PartitionPlan::choose (18500, blockSize, Choice::nonUniform);
        ASSERT_GT (longer.tailCount, 0);
        expectSoundLayout (shorter, 18500, blockSize);
        EXPECT_EQ (shorter.headPartitions, longer.headPartitions);
        EXPECT_EQ (shorter.tails[0].size, longer.tails[0].size);
        EXPECT_EQ (shorter.nanosecondsPerSample, longer.nanosecondsPerSample);
    }
}
