/*
 * Checks the direct head that FFTConvolver uses at small blocks: which block sizes and response
 * lengths get one, and that the output then matches a double-precision direct convolution for any
 * call size. In-place processing, reset(), setBlockSize() and copy assignment must each give
 * exactly what a fresh convolver gives. Those comparisons use expectSame, which demands bit-equal
 * samples.
 */
#include "dsp/convolution/FFTConvolver.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
    // Bit-equal comparison that stops at the first differing sample.
    void expectSame (const std::vector<float>& output, const std::vector<float>& expected)
    {
        ASSERT_EQ (output.size(), expected.size());
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], expected[i]) << i;
    }
}

// Blocks of 16 samples and fewer run the response's first 32 samples directly and the rest in
// partitions of 32; larger blocks, and responses the filter covers alone, run as before.
TEST (FFTConvolverDirectHead, SmallBlocksGiveTheLinearConvolutionForAnyCalls)
{
    struct Case
    {
        int length, blockSize, directLength;
    };
    // 33 samples at block 16 leave one sample past the direct 32; 32 samples at block 16 are
    // covered by the filter alone, so there is no head; block 32 is too large for one.
    const Case cases[] = { { 20000, 16, 32 }, { 20000, 8, 32 }, { 3000, 1, 32 }, { 33, 16, 32 }, { 32, 16, 0 }, { 3000, 32, 0 } };

    std::map<int, std::vector<double>> expectedByLength;
    for (const auto& c : cases)
    {
        const auto response = makeNoise (c.length, 31);
        const auto signal = makeNoise (c.length + 4000, 32);
        // The response for a given length is always makeNoise(length, 31), so the direct
        // convolution is computed once per length and reused.
        auto& expected = expectedByLength[c.length];
        if (expected.empty())
            expected = convolveDirectly (signal, response.data(), c.length);
        // The tolerance scales with the output's peak.
        const double tolerance = 1e-5 * peakOf (expected);

        for (int callSize : { 1, 7, 16, 100 })
        {
            SCOPED_TRACE (testing::Message() << "length " << c.length << " block " << c.blockSize << " calls of " << callSize);
            FFTConvolver<float> convolver (response.data(), c.length, c.blockSize, 0.0f);
            EXPECT_EQ (convolver.getBlockSize(), c.blockSize);
            EXPECT_EQ (convolver.getDirectHeadLength(), c.directLength);
            // Partitions are as long as the direct head when there is one, else as long as the
            // block: 32 for the first four cases, 16 for the fifth and 32 for the last.
            EXPECT_EQ (convolver.getPartitionSize(), c.directLength > 0 ? c.directLength : c.blockSize);

            ASSERT_TRUE (nearEverywhere (processInCalls (convolver, signal, callSize), expected, tolerance));
        }
    }
}

TEST (FFTConvolverDirectHead, InPlaceResetReBlockingAndAssignmentKeepTheConvolution)
{
    const auto response = makeNoise (3000, 33);
    const auto signal = makeNoise (6000, 34);
    auto freshOutput = [&] (int blockSize)
    {
        FFTConvolver<float> fresh (response.data(), 3000, blockSize, 0.0f);
        return processInCalls (fresh, signal, 10);
    };
    // A fresh convolver at block 16 fed in calls of 10 is the reference that every branch below
    // must match exactly.
    const auto expected = freshOutput (16);

    {
        SCOPED_TRACE ("in place");
        FFTConvolver<float> convolver (response.data(), 3000, 16, 0.0f);
        auto buffer = signal;
        for (std::size_t start = 0; start < buffer.size(); start += 10)
            convolver.process (buffer.data() + start, buffer.data() + start, 10);
        expectSame (buffer, expected);
    }
    {
        SCOPED_TRACE ("reset after a NaN");
        FFTConvolver<float> convolver (response.data(), 3000, 16, 0.0f);
        auto poisoned = makeNoise (1000, 35);
        poisoned[500] = std::numeric_limits<float>::quiet_NaN();   // in the rest's spectra
        poisoned[995] = std::numeric_limits<float>::quiet_NaN();   // in the filter's history and the current block
        // The NaNs must reach the output before reset() is asked to clear them.
        ASSERT_TRUE (std::isnan (processInCalls (convolver, poisoned, 10).back()));
        convolver.reset();
        expectSame (processInCalls (convolver, signal, 10), expected);
    }
    {
        SCOPED_TRACE ("re-blocking out of and into a direct head");
        FFTConvolver<float> convolver (response.data(), 3000, 16, 0.0f);
        processInCalls (convolver, makeNoise (500, 36), 10);
        // Going to 128 drops the direct head and going to 8 brings it back; after each change and
        // a reset(), the output must equal that of a fresh convolver at the new block size.
        convolver.setBlockSize (128, true);
        convolver.reset();
        EXPECT_EQ (convolver.getDirectHeadLength(), 0);
        expectSame (processInCalls (convolver, signal, 10), freshOutput (128));

        convolver.setBlockSize (8, true);
        convolver.reset();
        EXPECT_EQ (convolver.getDirectHeadLength(), 32);
        expectSame (processInCalls (convolver, signal, 10), freshOutput (8));
    }
    {
        SCOPED_TRACE ("silent between re-blocking and partitioning");
        FFTConvolver<float> convolver (response.data(), 3000, 16, 0.0f);
        processInCalls (convolver, makeNoise (500, 37), 10);
        // Reblocked with false as the second argument and not partitioned again, the convolver
        // must output only zeros.
        convolver.setBlockSize (32, false);
        for (float value : processInCalls (convolver, signal, 10))
            ASSERT_EQ (value, 0.0f);
    }
    {
        SCOPED_TRACE ("assignment");
        const FFTConvolver<float> source (response.data(), 3000, 16, 0.0f);
        FFTConvolver<float> convolver;
        // A default-constructed convolver takes over the source's block size, direct head and
        // response by copy assignment.
        convolver = source;
        EXPECT_EQ (convolver.getBlockSize(), 16);
        EXPECT_EQ (convolver.getDirectHeadLength(), 32);
        expectSame (processInCalls (convolver, signal, 10), expected);
    }
}
