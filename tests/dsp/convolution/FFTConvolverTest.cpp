/*
 * Exercises FFTConvolver<float> through its constructors, build, setBlockSize, partition, reset,
 * assignment and process. The checks cover block and partition sizes, trimming of quiet tails, and
 * that streamed output matches a linear convolution however the input is cut into calls. Most
 * tests build a convolver from a noise response, stream a signal through processInCalls at some
 * call size, and compare each sample with convolveDirectly's result or with a second convolver.
 * The state tests feed an impulse after earlier input, so the output must equal the response
 * itself with nothing left over.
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
    // Convolving this with a response returns that response and then zeros; count must be at least
    // 1, since element 0 is written unconditionally.
    std::vector<float> impulseFollowedBySilence (int count)
    {
        std::vector<float> impulse (static_cast<std::size_t> (count), 0.0f);
        impulse[0] = 1.0f;
        return impulse;
    }
}

TEST (FFTConvolver, DefaultPassesItsInputThroughForAnyCallSize)
{
    // The default convolver, with one 64-sample block and one partition, must act as an identity
    // within 1e-6.
    const auto signal = makeNoise (1500, 1);

    // Call sizes below, at and above the 64-sample block, plus one call covering the whole signal,
    // so partial blocks and block boundaries are all crossed.
    for (int callSize : { 1, 3, 63, 64, 65, 100, 1500 })
    {
        SCOPED_TRACE (callSize);
        // A new convolver for each call size, so input from the previous run cannot reach this
        // one.
        FFTConvolver<float> convolver;
        EXPECT_EQ (convolver.getBlockSize(), 64);
        EXPECT_EQ (convolver.getPartitionCount(), 1);
        EXPECT_EQ (convolver.getLength(), 64);

        const auto output = processInCalls (convolver, signal, callSize);
        for (std::size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (output[i], signal[i], 1e-6) << i;
    }
}

TEST (FFTConvolver, BlockSizeIsRoundedUpToAPowerOfTwo)
{
    struct Case { int requested, used; };
    // Requests of 0 or less become 1; the others go up to the next power of two, e.g. 65 and 100
    // both give 128, and 1000 gives 1024.
    const Case cases[] = { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 64, 64 }, { 65, 128 }, { 100, 128 }, { 1000, 1024 },
                           { 0, 1 }, { -5, 1 } };

    const auto response = makeNoise (300, 2);
    for (const auto& c : cases)
    {
        // The smallest blocks partition what their direct head leaves in blocks of its length.
        FFTConvolver<float> convolver (response.data(), 300, c.requested, 0.0f);
        // Only what follows the directly computed head is split into partitions.
        const int partitioned = 300 - convolver.getDirectHeadLength(), size = convolver.getPartitionSize();
        EXPECT_EQ (convolver.getBlockSize(), c.used) << c.requested;
        // Blocks of 16 or fewer still use 32-sample partitions; larger blocks use partitions of
        // the block size.
        EXPECT_EQ (size, c.used <= 16 ? 32 : c.used) << c.requested;
        // A ceiling division, e.g. 200 remaining samples in 64-sample partitions need 4.
        EXPECT_EQ (convolver.getPartitionCount(), (partitioned + size - 1) / size) << c.requested;
    }
}

TEST (FFTConvolver, LongResponseIsCutIntoPartitionsOfTheBlockSize)
{
    const auto response = makeNoise (10000, 3);
    FFTConvolver<float> convolver (response.data(), 10000, 100, 0.0f);
    EXPECT_EQ (convolver.getBlockSize(), 128);
    // 79 is the ceiling of 10000 / 128 = 78.125, with the block of 100 rounded up to 128.
    EXPECT_EQ (convolver.getPartitionCount(), 79);
}

TEST (FFTConvolver, TrailingSamplesBelowTheThresholdAreTrimmed)
{
    struct Case { const char* name; int length, quietTail; float quietValue, threshold; int kept; };
    // Trimming compares magnitudes and keeps a sample equal to the threshold. It stops at a NaN,
    // never cuts below 64, and leaves 64 or fewer samples whole. For example, 100 samples with the
    // last 60 quiet would trim to 40 but are kept at 64.
    const Case cases[] = {
        { "quiet half at 1e-6", 1000, 500, 5.0e-7f, 1.0e-6f, 500 },
        { "threshold 0 trims nothing", 1000, 500, 5.0e-7f, 0.0f, 1000 },
        { "zeros with threshold 0 stay", 1000, 500, 0.0f, 0.0f, 1000 },
        { "never below 64", 100, 60, 1.0e-7f, 1.0e-6f, 64 },
        { "64 or fewer kept whole", 50, 50, 0.0f, 1.0e-6f, 50 },
        { "negative threshold by magnitude", 1000, 500, -5.0e-7f, -1.0e-6f, 500 },
        { "sample at the threshold stays", 1000, 500, 1.0e-6f, 1.0e-6f, 1000 },
        { "NaN stops the trimming", 1000, 1, std::numeric_limits<float>::quiet_NaN(), 1.0e-6f, 1000 },
    };

    for (const auto& c : cases)
    {
        auto response = makeNoise (c.length, 4);
        // Raising every magnitude to at least 0.01, keeping its sign, means only the tail filled
        // next can fall under the threshold.
        for (auto& value : response)
            value = std::copysign (std::max (std::abs (value), 0.01f), value);
        std::fill (response.end() - c.quietTail, response.end(), c.quietValue);

        FFTConvolver<float> convolver (response.data(), c.length, 64, c.threshold);
        EXPECT_EQ (convolver.getLength(), c.kept) << c.name;
    }
}

TEST (FFTConvolver, EmptyResponseGivesSilence)
{
    // A null response of length 0 must still accept input and write zeros everywhere.
    FFTConvolver<float> convolver (nullptr, 0, 64, 0.0f);
    const auto signal = makeNoise (300, 5);
    // 17 does not divide the block, so partly filled blocks are also covered.
    const auto output = processInCalls (convolver, signal, 17);
    for (float value : output)
        ASSERT_EQ (value, 0.0f);
}

TEST (FFTConvolver, OutputIsTheLinearConvolutionHoweverTheStreamIsCut)
{
    constexpr int responseLength = 20000;
    const auto response = makeNoise (responseLength, 6);
    const auto signal = makeNoise (24000, 8);
    const auto expected = convolveDirectly (signal, response.data(), responseLength);
    // The tolerance scales with the reference's peak, since rounding grows with the size of the
    // summed values.
    const double tolerance = 1e-5 * peakOf (expected);

    FFTConvolver<float> whole (response.data(), responseLength, 128, 1.0e-6f);
    // Noise never falls under 1e-6 at its end, so nothing is trimmed and the reference applies
    // unchanged.
    ASSERT_EQ (whole.getLength(), responseLength);
    const auto oneCall = processInCalls (whole, signal, static_cast<int> (signal.size()));

    ASSERT_TRUE (nearEverywhere (oneCall, expected, tolerance));

    // Each call size must reproduce the single-call output, not merely the reference, within the
    // same tolerance.
    for (int callSize : { 1, 7, 64, 1000 })
    {
        SCOPED_TRACE (callSize);
        FFTConvolver<float> convolver (response.data(), responseLength, 128, 1.0e-6f);
        const auto output = processInCalls (convolver, signal, callSize);
        for (std::size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (output[i], oneCall[i], tolerance) << "sample " << i;
    }
}

TEST (FFTConvolver, EveryLayoutOfTheInputRingGivesTheLinearConvolution)
{
    // Few partitions, many small ones and many large ones: the ring of input spectra takes each
    // transform in place in the first two and a copy of it in the others, which read it once for
    // four blocks (eight partitions, a dozen, 47) or, with chunks for two blocks only, for two.
    // Whole blocks of one or two partitions, or of up to eight from B = 256 on, run the transforms
    // and the newest product in one call, with the values in registers (32-128) or in one pass
    // over memory (256 on); two partitions make the next block's older sum there too.
    // Rings in slots of 3-64 partitions of up to 128 bins are summed partition by partition
    // where the processor has AVX-512 (16, 32, 64 and 128 bins below).
    struct Case
    {
        int length, blockSize;
    };
    const Case cases[] = { { 3000, 512 }, { 1000, 32 }, { 4000, 512 }, { 3000, 256 }, { 3000, 32 }, { 3000, 64 },
                           { 1500, 1024 }, { 200, 128 }, { 60, 32 }, { 2000, 256 }, { 1000, 128 },
                           { 2048, 32 }, { 2000, 64 }, { 500, 16 }, { 2048, 128 }, { 200, 32 } };

    const auto signal = makeNoise (6000, 21);
    for (const auto& c : cases)
    {
        const auto response = makeNoise (c.length, 22);
        const auto expected = convolveDirectly (signal, response.data(), c.length);
        const double tolerance = 1e-5 * peakOf (expected);

        for (int callSize : { 1, 7, 64, 1000 })
        {
            SCOPED_TRACE (testing::Message() << "length " << c.length << " block " << c.blockSize << " calls of " << callSize);
            // Threshold 0 keeps every sample, and the uniform choice fixes the layout by length
            // and block size alone, so each case reaches the ring layout its comment names.
            FFTConvolver<float> convolver (response.data(), c.length, c.blockSize, 0.0f, PartitionPlan::Choice::uniform);
            ASSERT_TRUE (nearEverywhere (processInCalls (convolver, signal, callSize), expected, tolerance));
        }
    }
}

TEST (FFTConvolver, ShortPieceIsAnsweredAtOnce)
{
    const auto response = makeNoise (200, 9);
    const auto signal = makeNoise (3, 10);
    // Three samples into a 64-sample block must still produce their three outputs within that same
    // call.
    FFTConvolver<float> convolver (response.data(), 200, 64, 0.0f);

    std::vector<float> output (3);
    convolver.process (signal.data(), output.data(), 3);

    // The first three linear-convolution samples depend only on these three inputs and the first
    // three response values.
    const auto expected = convolveDirectly (signal, response.data(), 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (output[i], expected[i], 1e-5);
}

TEST (FFTConvolver, ProcessingInPlaceMatchesSeparateBuffers)
{
    // Calls shorter than the block go through the input buffer; whole blocks are transformed
    // where they lie, before their output is written over them.
    struct Case
    {
        int length, call;
    };
    // A call shorter than the block, a call of exactly one block, and a long response of many
    // partitions.
    for (const Case c : { Case { 3000, 100 }, Case { 3000, 256 }, Case { 20000, 256 } })
    {
        SCOPED_TRACE (testing::Message() << c.length << " samples in calls of " << c.call);
        const auto response = makeNoise (c.length, 11);
        const auto signal = makeNoise (6144, 12);

        FFTConvolver<float> separate (response.data(), c.length, 256, 0.0f);
        FFTConvolver<float> inPlace (response.data(), c.length, 256, 0.0f);
        const auto expected = processInCalls (separate, signal, c.call);

        auto buffer = signal;
        // 6144 is 24 blocks of 256; with calls of 100 the last call is 6144 − 6100 = 44 samples,
        // and std::min trims it.
        for (int start = 0; start < 6144; start += c.call)
            inPlace.process (buffer.data() + start, buffer.data() + start, std::min (c.call, 6144 - start));

        for (std::size_t i = 0; i < signal.size(); ++i)
            ASSERT_EQ (buffer[i], expected[i]) << i;
    }
}

TEST (FFTConvolver, NonPositiveCountDoesNothing)
{
    FFTConvolver<float> convolver;
    float sample = 0.5f, output = 7.0f;
    // Counts of zero or below must leave the output untouched.
    convolver.process (&sample, &output, 0);
    convolver.process (&sample, &output, -3);
    EXPECT_EQ (output, 7.0f);

    // The default convolver still passes a single sample straight through afterwards.
    convolver.process (&sample, &output, 1);
    EXPECT_NEAR (output, 0.5f, 1e-7);
}

TEST (FFTConvolver, ProcessBetweenReBlockingAndPartitionIsSilent)
{
    const auto response = makeNoise (700, 16);
    const auto noise = makeNoise (600, 17);
    FFTConvolver<float> convolver (response.data(), 700, 32, 0.0f);
    processInCalls (convolver, noise, 32);

    // Changing the block size without repartitioning leaves the convolver silent until partition
    // is called.
    convolver.setBlockSize (1024, false);
    const auto output = processInCalls (convolver, noise, 300);
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f) << i;

    // After partitioning, the impulse must give back exactly the response, so no trace of the
    // earlier noise remains.
    convolver.partition();
    const auto impulse = impulseFollowedBySilence (1000);
    const auto afterPartition = processInCalls (convolver, impulse, 100);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (afterPartition[i], i < 700 ? response[i] : 0.0f, 1e-5) << i;
}

TEST (FFTConvolver, ReBlockingAndAssignmentForgetEarlierInput)
{
    const auto response = makeNoise (700, 13);
    const auto noise = makeNoise (1000, 14);
    const auto impulse = impulseFollowedBySilence (1000);

    // Any input left over from the noise would show up as a difference from the bare response.
    auto expectResponseOnly = [&] (FFTConvolver<float>& convolver)
    {
        const auto output = processInCalls (convolver, impulse, 50);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (output[i], i < 700 ? response[i] : 0.0f, 1e-5) << i;
    };

    {
        SCOPED_TRACE ("setBlockSize with re-partition");
        FFTConvolver<float> convolver (response.data(), 700, 64, 0.0f);
        processInCalls (convolver, noise, 30);
        convolver.setBlockSize (128, true);
        EXPECT_EQ (convolver.getBlockSize(), 128);
        expectResponseOnly (convolver);
    }
    {
        SCOPED_TRACE ("setBlockSize to the same size, then partition");
        FFTConvolver<float> convolver (response.data(), 700, 64, 0.0f);
        processInCalls (convolver, noise, 30);
        // Setting the same block size without repartitioning, then partitioning, must still clear
        // earlier input.
        convolver.setBlockSize (64, false);
        convolver.partition();
        expectResponseOnly (convolver);
    }
    {
        SCOPED_TRACE ("assignment");
        const auto other = makeNoise (400, 15);
        FFTConvolver<float> convolver (other.data(), 400, 32, 0.0f);
        processInCalls (convolver, noise, 30);
        const FFTConvolver<float> source (response.data(), 700, 256, 0.0f);
        // The target takes the source's block size, length and state, dropping its own response
        // and the input it had seen.
        convolver = source;
        EXPECT_EQ (convolver.getBlockSize(), 256);
        EXPECT_EQ (convolver.getLength(), 700);
        expectResponseOnly (convolver);
    }
}

namespace
{
    /** A response, a signal, and the same signal with a NaN in it. */
    struct Poisoning
    {
        // The response is 3000 samples long, so a NaN at input 500 still reaches output 999
        // through response value 499.
        std::vector<float> response = makeNoise (3000, 16);
        std::vector<float> clean = makeNoise (2000, 17);
        std::vector<float> poisoned = withNaN (makeNoise (1000, 18));

        // Takes its vector by value, so the copy is changed and returned.
        static std::vector<float> withNaN (std::vector<float> values)
        {
            values[500] = std::numeric_limits<float>::quiet_NaN();
            return values;
        }

        /** After the poisoned signal, then between (if any), a reset leaves the clean signal's
            output as a fresh convolver gives it. */
        void expectResetForgets (int blockSize, void (*between) (FFTConvolver<float>&, const std::vector<float>&) = nullptr) const
        {
            // A convolver that never saw the NaN provides the exact output expected after reset.
            FFTConvolver<float> fresh (response.data(), 3000, blockSize, 0.0f);
            const auto expected = processInCalls (fresh, clean, 37);

            FFTConvolver<float> convolver (response.data(), 3000, blockSize, 0.0f);
            const auto poisonedOutput = processInCalls (convolver, poisoned, 37);
            // Confirms that the NaN has spread into the state before reset is tried.
            ASSERT_TRUE (std::isnan (poisonedOutput.back()));
            if (between != nullptr)
                between (convolver, poisoned);

            convolver.reset();
            // Reset clears the streamed state but keeps the response and block size.
            EXPECT_EQ (convolver.getLength(), 3000);
            EXPECT_EQ (convolver.getBlockSize(), blockSize);
            const auto output = processInCalls (convolver, clean, 37);
            // Exact equality: reset must leave no NaN or rounding residue at all.
            for (std::size_t i = 0; i < clean.size(); ++i)
                ASSERT_EQ (output[i], expected[i]) << i;
        }
    };
}

TEST (FFTConvolver, ResetForgetsANaNAndKeepsTheResponse)
{
    // Call sizes that leave the NaN in the overlap, the current block and the input spectra.
    for (int blockSize : { 16, 128, 4096 })
    {
        SCOPED_TRACE (blockSize);
        // A new Poisoning each time, so the cases share no data.
        Poisoning().expectResetForgets (blockSize);
    }
}

TEST (FFTConvolver, ResetForgetsANaNWhateverCameBetween)
{
    struct Case
    {
        const char* name;
        void (*between) (FFTConvolver<float>&, const std::vector<float>&);
    };
    const Case cases[] = {
        { "a reset, then more input", [] (FFTConvolver<float>& c, const std::vector<float>& poison) {
              c.reset();
              processInCalls (c, poison, 37);
          } },
        { "partitioning, which keeps the overlap", [] (FFTConvolver<float>& c, const std::vector<float>&) { c.partition(); } },
        { "an empty call", [] (FFTConvolver<float>& c, const std::vector<float>&) { c.process (nullptr, nullptr, 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Poisoning().expectResetForgets (128, c.between);
    }
}

TEST (FFTConvolver, RebuildingTakesTheNewResponseWithNoTraceOfTheOld)
{
    const auto response = makeNoise (700, 22);
    const auto noise = makeNoise (1000, 23);
    const auto impulse = impulseFollowedBySilence (1000);

    // This temporary vector is destroyed when the statement ends, so later processing works only
    // from what the constructor kept.
    FFTConvolver<float> convolver (makeNoise (5000, 24).data(), 5000, 32, 0.0f);
    processInCalls (convolver, noise, 30);
    // build replaces the response, block size and length in a convolver that already holds state.
    convolver.build (response.data(), 700, 256, 0.0f);
    EXPECT_EQ (convolver.getBlockSize(), 256);
    EXPECT_EQ (convolver.getLength(), 700);

    // Reset right after building has nothing to forget and changes nothing.
    convolver.reset();
    // The impulse must give the new 700-sample response and then zeros, with nothing of the
    // 5000-sample response or the earlier noise.
    const auto output = processInCalls (convolver, impulse, 50);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (output[i], i < 700 ? response[i] : 0.0f, 1e-5) << i;
}
