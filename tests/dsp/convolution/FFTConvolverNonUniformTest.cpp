/*
 * Checks FFTConvolver's nonUniform plan for a 20000-sample response, starting with the layout of
 * head partitions and tail segments. Its output must equal the exact convolution, and the uniform
 * plan's, within 1e-5 of the peak for any call size. After in-place use, reset(), reblocking,
 * assignment and rebuilding in place it must agree exactly with a reference. A last test checks
 * that convolvers of one layout share their tail schedules, while the long direct convolution is
 * computed once in a function-local static and shared by all the tests.
 */
#include "dsp/convolution/FFTConvolver.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using Choice = PartitionPlan::Choice;

    constexpr int responseLength = 20000;

    // Walks the length of a, so b must be at least as long.
    double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (static_cast<double> (a[i]) - b[i]));
        return largest;
    }

    /** A long response and a signal that runs through every tail segment several times, with the
        exact convolution, shared by the tests (it takes a while to compute). */
    struct LongCase
    {
        std::vector<float> response = makeNoise (responseLength, 21);
        // Three response lengths of signal, so every tail segment runs its work several times.
        std::vector<float> signal = makeNoise (3 * responseLength, 22);
        std::vector<double> expected = convolveDirectly (signal, response.data(), responseLength);
        double peak = peakOf (expected);
    };

    const LongCase& longCase()
    {
        // Built on first use, so the costly direct convolution is paid for once per process.
        static const LongCase instance;
        return instance;
    }
}

TEST (FFTConvolverNonUniform, LongResponsesAtSmallBlocksGetTailSegmentsThatStartLateEnough)
{
    const auto& c = longCase();
    for (int blockSize : { 16, 32, 64, 128 })
    {
        SCOPED_TRACE (blockSize);
        FFTConvolver<float> convolver (c.response.data(), responseLength, blockSize, 0.0f, Choice::nonUniform);
        ASSERT_GT (convolver.getTailCount(), 0);
        // Partitions are counted in blocks, rounded up: 20000 at 128 is 156.25, so 157.
        EXPECT_EQ (convolver.getPartitionCount(), (responseLength + blockSize - 1) / blockSize);

        // Starts at the samples the head partitions cover; each tail segment then begins where the
        // coverage so far ends.
        int offset = convolver.getHeadPartitionCount() * blockSize;
        for (int t = 0; t < convolver.getTailCount(); ++t)
        {
            const auto& tail = convolver.getTail (t);
            // A tail segment may be at most two thirds of the offset it starts at, so with 3072
            // samples before it up to 2048; it must also be a whole number of blocks.
            EXPECT_GE (2 * offset, 3 * tail.getSize()) << t;
            EXPECT_EQ (tail.getSize() % blockSize, 0) << t;
            offset += tail.getSize() * tail.getPartitionCount();
        }
        // Head and tails together must reach the end of the response.
        EXPECT_GE (offset, responseLength);
    }
}

TEST (FFTConvolverNonUniform, OutputIsTheDirectConvolutionFromTheFirstSampleForAnyCalls)
{
    const auto& c = longCase();
    for (int blockSize : { 32, 64 })
    {
        FFTConvolver<float> uniform (c.response.data(), responseLength, blockSize, 0.0f, Choice::uniform);
        ASSERT_EQ (uniform.getTailCount(), 0);
        // The uniform plan, fed in whole-block calls, is the second reference.
        const auto uniformOutput = processInCalls (uniform, c.signal, blockSize);

        for (int callSize : { 1, 7, 32, 64, 1000 })
        {
            SCOPED_TRACE (testing::Message() << "block " << blockSize << " calls of " << callSize);
            FFTConvolver<float> convolver (c.response.data(), responseLength, blockSize, 0.0f, Choice::nonUniform);
            const auto output = processInCalls (convolver, c.signal, callSize);

            double error = 0;
            for (std::size_t i = 0; i < output.size(); ++i)
                error = std::max (error, std::abs (output[i] - c.expected[i]));
            EXPECT_LE (error, 1.0e-5 * c.peak);
            EXPECT_LE (largestDifference (output, uniformOutput), 1.0e-5 * c.peak);
        }
    }
}

TEST (FFTConvolverNonUniform, InPlaceResetReBlockingAndAssignmentWorkAsWithTheUniformPlan)
{
    const auto& c = longCase();
    FFTConvolver<float> reference (c.response.data(), responseLength, 32, 0.0f, Choice::nonUniform);
    // This reference output is what every branch below must equal exactly.
    const auto expected = processInCalls (reference, c.signal, 50);

    {
        SCOPED_TRACE ("in place");
        FFTConvolver<float> convolver (c.response.data(), responseLength, 32, 0.0f, Choice::nonUniform);
        auto buffer = c.signal;
        for (std::size_t start = 0; start < buffer.size(); start += 50)
            convolver.process (buffer.data() + start, buffer.data() + start, static_cast<int> (std::min<std::size_t> (50, buffer.size() - start)));
        EXPECT_EQ (largestDifference (buffer, expected), 0.0);
    }
    {
        SCOPED_TRACE ("reset after a NaN");
        FFTConvolver<float> convolver (c.response.data(), responseLength, 32, 0.0f, Choice::nonUniform);
        auto poisoned = makeNoise (30000, 23);
        // A single NaN deep in the history must be wiped out by reset().
        poisoned[1000] = std::numeric_limits<float>::quiet_NaN();
        processInCalls (convolver, poisoned, 50);
        convolver.reset();
        EXPECT_EQ (largestDifference (processInCalls (convolver, c.signal, 50), expected), 0.0);
    }
    {
        SCOPED_TRACE ("re-blocking");
        FFTConvolver<float> convolver (c.response.data(), responseLength, 128, 0.0f, Choice::nonUniform);
        processInCalls (convolver, makeNoise (5000, 24), 50);
        // No reset() follows, so the rebuild at block 32 must start from clean history by itself
        // to match exactly.
        convolver.setBlockSize (32, true);
        EXPECT_EQ (largestDifference (processInCalls (convolver, c.signal, 50), expected), 0.0);
    }
    {
        SCOPED_TRACE ("assignment");
        FFTConvolver<float> convolver;
        // The reference has already run the whole signal, so an exact match requires the copy to
        // start without the history the reference built up.
        convolver = reference;
        EXPECT_GT (convolver.getTailCount(), 0);
        EXPECT_EQ (largestDifference (processInCalls (convolver, c.signal, 50), expected), 0.0);
    }
    {
        SCOPED_TRACE ("rebuilding where it stands");
        FFTConvolver<float> convolver (makeNoise (9000, 25).data(), 9000, 64, 0.0f, Choice::nonUniform);
        processInCalls (convolver, makeNoise (5000, 26), 50);
        // build() turns a block-64 convolver that has already run audio with a 9000-sample
        // response into the long response at block 32, and it must then play like a fresh one.
        convolver.build (c.response.data(), responseLength, 32, 0.0f, Choice::nonUniform);
        EXPECT_EQ (largestDifference (processInCalls (convolver, c.signal, 50), expected), 0.0);
    }
}

TEST (FFTConvolverNonUniform, ConvolversOfOneLayoutShareTheTailSchedulesTimedForTheFirst)
{
    constexpr int length = 8192;
    const auto response = makeNoise (length, 28), other = makeNoise (length, 27);
    // Same length and block with different responses gives one layout.
    FFTConvolver<float> first (response.data(), length, 64, 0.0f, Choice::nonUniform);
    FFTConvolver<float> second (other.data(), length, 64, 0.0f, Choice::nonUniform);
    ASSERT_GT (first.getTailCount(), 0);
    ASSERT_FALSE (first.getTail (0).getSchedule().unitCosts.empty());

    // Timed twice, the units' costs would differ in their last digits at least.
    ASSERT_EQ (second.getTailCount(), first.getTailCount());
    for (int t = 0; t < first.getTailCount(); ++t)
    {
        // Costs equal to the last digit show that the second convolver reused the first one's
        // timings rather than timing its own.
        EXPECT_EQ (second.getTail (t).getSchedule().unitCosts, first.getTail (t).getSchedule().unitCosts) << t;
        EXPECT_EQ (second.getTail (t).getSchedule().chainDoneBy, first.getTail (t).getSchedule().chainDoneBy) << t;
    }
}
