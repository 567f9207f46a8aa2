#include "dsp/convolution/TailSegment.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    struct Case
    {
        const char* name;
        int offset, size, partitions, blockSize;
    };

    /** The segment's output for the signal, block by block. */
    std::vector<float> outputOf (TailSegment& segment, const std::vector<float>& signal, int blockSize)
    {
        std::vector<float> output (signal.size(), 0.0f);
        for (std::size_t start = 0; start + static_cast<std::size_t> (blockSize) <= signal.size(); start += static_cast<std::size_t> (blockSize))
        {
            segment.addOutput (output.data() + start, 0, blockSize);
            segment.blockDone (signal.data() + start);
        }
        return output;
    }
}

TEST (TailSegment, ConvolvesItsPartOfTheResponseAtItsOffsetWhereverThatStarts)
{
    const Case cases[] = {
        { "at exactly twice its partition size", 256, 128, 4, 32 },
        { "a block sooner", 224, 128, 4, 32 },
        { "half a partition sooner, leading by as much", 192, 128, 4, 32 },
        { "half a partition sooner at a larger block", 384, 256, 3, 64 },
        { "later, by whole partitions", 512, 128, 4, 32 },
        { "later, by part of a partition", 320, 128, 4, 32 },
        { "later, running past the response's end", 1088, 256, 3, 64 },
    };

    constexpr int length = 1600;
    const auto response = makeNoise (length, 31);
    const auto signal = makeNoise (4096, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TailSegment segment;
        segment.prepare (response.data(), length, c.offset, c.size, c.partitions, c.blockSize);

        // Only the segment's own samples of the response, in place.
        std::vector<float> part (static_cast<std::size_t> (length), 0.0f);
        const int end = std::min (length, c.offset + c.partitions * c.size);
        std::copy (response.begin() + c.offset, response.begin() + end, part.begin() + c.offset);
        const auto expected = convolveDirectly (signal, part.data(), length);

        const auto output = outputOf (segment, signal, c.blockSize);

        double error = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            error = std::max (error, std::abs (output[i] - expected[i]));
        EXPECT_LE (error, 1.0e-5 * peakOf (expected));
    }
}

TEST (TailSegment, EveryPositionOfItsPeriodTakesAShareOfTheWork)
{
    // Long responses at small blocks, where a transform of 2L would otherwise land on one block.
    const Case cases[] = {
        { "many partitions", 1024, 512, 38, 32 },
        { "many partitions, leading by half a period", 768, 512, 39, 32 },
        { "few partitions", 1024, 512, 6, 32 },
        { "starting late, without the nearest partitions", 4096, 1024, 4, 64 },
    };

    constexpr int length = 30000;
    const auto response = makeNoise (length, 33);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TailSegment segment;
        segment.prepare (response.data(), length, c.offset, c.size, c.partitions, c.blockSize);
        ASSERT_EQ (segment.getStepCount(), c.size / c.blockSize);

        // The transforms' slices and the sums' chunks are spread over the whole period: every
        // position runs some of them and the free products run somewhere. The grouping follows
        // this machine's timings, not the arithmetic (a loaded machine or a sanitizer skews them),
        // so the bound is loose; a whole transform of 2L in one block would take four times the mean.
        // A segment that leads has its chain done as many positions before the period's end.
        const int lead = std::clamp (2 * c.size - c.offset, 0, c.size / 2);
        const int lastChainPosition = segment.getStepCount() - lead / c.blockSize;
        double total = 0, largest = 0;
        int freeUnits = 0;
        for (int position = 0; position < segment.getStepCount(); ++position)
        {
            const auto share = segment.getPosition (position);
            EXPECT_GT (share.chainUnits + share.freeUnits, 0) << position;
            if (position > lastChainPosition)
            {
                EXPECT_EQ (share.chainUnits, 0) << position;
            }
            total += share.flops;
            largest = std::max (largest, share.flops);
            freeUnits += share.freeUnits;
        }
        EXPECT_LE (largest, 3.5 * total / segment.getStepCount());
        EXPECT_GT (freeUnits, 0);
    }
}

TEST (TailSegment, TakesAScheduleGivenWholeAndConvolvesAsTheSegmentItCameFrom)
{
    constexpr int length = 12000;
    const auto first = makeNoise (length, 34);
    const auto second = makeNoise (length, 35);
    const auto signal = makeNoise (8192, 36);

    TailSegment timed, given;
    timed.prepare (first.data(), length, 2048, 1024, 8, 64);
    const auto schedule = timed.getSchedule();
    given.prepare (second.data(), length, 2048, 1024, 8, 64, &schedule);

    const auto taken = given.getSchedule();
    EXPECT_EQ (taken.unitCosts, schedule.unitCosts);
    EXPECT_EQ (taken.chainDoneBy, schedule.chainDoneBy);
    EXPECT_EQ (taken.freeDoneBy, schedule.freeDoneBy);

    // The same response under either schedule gives the same samples.
    TailSegment again;
    again.prepare (first.data(), length, 2048, 1024, 8, 64, &schedule);
    EXPECT_EQ (outputOf (timed, signal, 64), outputOf (again, signal, 64));
}

TEST (TailSegment, TimesItsOwnUnitsWhereAGivenScheduleIsOfAnotherLayout)
{
    constexpr int length = 12000;
    const auto response = makeNoise (length, 37);
    const auto signal = makeNoise (8192, 38);
    TailSegment other, segment, alone;
    other.prepare (response.data(), length, 2048, 1024, 4, 64);
    const auto foreign = other.getSchedule();
    segment.prepare (response.data(), length, 2048, 1024, 8, 64, &foreign);
    alone.prepare (response.data(), length, 2048, 1024, 8, 64);

    EXPECT_EQ (segment.getSchedule().chainDoneBy.size(), alone.getSchedule().chainDoneBy.size());
    EXPECT_NE (segment.getSchedule().unitCosts.size(), foreign.unitCosts.size());

    // However its units are grouped, a segment's work and so its samples are the same.
    EXPECT_EQ (outputOf (segment, signal, 64), outputOf (alone, signal, 64));
}

TEST (TailSegment, GroupedByArithmeticItConvolvesAsWhenTimedAndSpreadsItsWorkOverThePeriod)
{
    constexpr int length = 12000, blockSize = 64, size = 1024;
    const auto response = makeNoise (length, 39);
    const auto signal = makeNoise (8192, 40);
    TailSegment estimated, timed;
    estimated.prepare (response.data(), length, 2048, size, 8, blockSize, nullptr, false);
    timed.prepare (response.data(), length, 2048, size, 8, blockSize);

    // Every position of the period gets some of the chain, which then ends on the last one.
    const auto schedule = estimated.getSchedule();
    ASSERT_EQ (schedule.chainDoneBy.size(), static_cast<std::size_t> (size / blockSize));
    EXPECT_GT (schedule.chainDoneBy.front(), 0);
    EXPECT_TRUE (std::is_sorted (schedule.chainDoneBy.begin(), schedule.chainDoneBy.end()));
    EXPECT_EQ (schedule.chainDoneBy.back(), timed.getSchedule().chainDoneBy.back());
    EXPECT_EQ (schedule.freeDoneBy.back(), timed.getSchedule().freeDoneBy.back());

    EXPECT_EQ (outputOf (estimated, signal, blockSize), outputOf (timed, signal, blockSize));
}
