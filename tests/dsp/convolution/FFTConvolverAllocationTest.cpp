/*
 * Checks with AllocationCounter::countDuring that the real-time calls allocate nothing. These are
 * FFTConvolver::process() at several block and call sizes, with uniform plans and with tail
 * segments, reset(), and ConvolverHandOver's adoption of a published or reblocked response during
 * process(). Each convolver and publication is made before the counted lambda, so only the calls
 * inside it are counted.
 */
#include "dsp/convolution/ConvolverHandOver.h"
#include "dsp/convolution/FFTConvolver.h"

#include "dsp/convolution/ConvolutionSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

TEST (FFTConvolverAllocation, ProcessAllocatesNothing)
{
    const auto response = makeNoise (20000, 1);
    const auto signal = makeNoise (4000, 2);
    std::vector<float> output (signal.size());

    for (int blockSize : { 16, 64, 1024 })
    {
        FFTConvolver<float> convolver (response.data(), 20000, blockSize, 1.0e-6f);
        const long counted = AllocationCounter::countDuring ([&]
        {
            // Call sizes run from below one block to several blocks, so both partial-block and
            // whole-block calls are counted; each call reads from the signal's start.
            for (int callSize : { 1, 7, 64, 1000, 4000 })
                convolver.process (signal.data(), output.data(), std::min<int> (callSize, 4000));
        });
        EXPECT_EQ (counted, 0) << "block size " << blockSize;
    }
}

// Each test runs in a process of its own: here the first call shorter than the block is the
// process's first, and must not be where a function-local static is first used.
TEST (FFTConvolverAllocation, FirstShortCallTakesNoStaticGuard)
{
    const auto response = makeNoise (8192, 1);
    const auto signal = makeNoise (64, 2);
    std::vector<float> output (signal.size());
    FFTConvolver<float> convolver (response.data(), 8192, 64, 1.0e-6f);
    // One full block goes first, so the counted one-sample call is the first call shorter than the
    // block but not the first call overall.
    convolver.process (signal.data(), output.data(), 64);

    EXPECT_EQ (AllocationCounter::countDuring ([&] { convolver.process (signal.data(), output.data(), 1); }), 0);
}

TEST (FFTConvolverAllocation, ProcessOfARingSummedBySlotAllocatesNothing)
{
    const auto response = makeNoise (2048, 1);
    const auto signal = makeNoise (4000, 2);
    std::vector<float> output (signal.size());

    for (int blockSize : { 32, 64, 128 })
    {
        // The same loop as the first test, now with a uniform plan and a 2048-sample response.
        FFTConvolver<float> convolver (response.data(), 2048, blockSize, 0.0f, PartitionPlan::Choice::uniform);
        const long counted = AllocationCounter::countDuring ([&]
        {
            for (int callSize : { 1, 7, 64, 1000, 4000 })
                convolver.process (signal.data(), output.data(), std::min<int> (callSize, 4000));
        });
        EXPECT_EQ (counted, 0) << "block size " << blockSize;
    }
}

TEST (FFTConvolverAllocation, ProcessWithTailSegmentsAllocatesNothing)
{
    const auto response = makeNoise (20000, 6);
    const auto signal = makeNoise (3000, 7);
    std::vector<float> output (signal.size());
    FFTConvolver<float> convolver (response.data(), 20000, 32, 0.0f, PartitionPlan::Choice::nonUniform);
    // Without tail segments this test would only repeat the first one.
    ASSERT_GT (convolver.getTailCount(), 0);

    // Long enough for every segment to start and finish its work several times.
    const long counted = AllocationCounter::countDuring ([&]
    {
        // 20 rounds of 1 + 7 + 64 + 1000 samples make 21440, more than the 20000-sample response;
        // the reset() inside the lambda is counted too.
        for (int round = 0; round < 20; ++round)
            for (int callSize : { 1, 7, 64, 1000 })
                convolver.process (signal.data(), output.data(), callSize);
        convolver.reset();
    });
    EXPECT_EQ (counted, 0);
}

TEST (FFTConvolverAllocation, ResetAllocatesNothing)
{
    const auto response = makeNoise (20000, 4);
    const auto signal = makeNoise (1000, 5);
    std::vector<float> output (signal.size());
    FFTConvolver<float> convolver (response.data(), 20000, 64, 1.0e-6f);
    // A first 1000 samples fill the history, so reset() has something to clear.
    convolver.process (signal.data(), output.data(), 1000);

    EXPECT_EQ (AllocationCounter::countDuring ([&] { convolver.reset(); }), 0);
}

TEST (FFTConvolverAllocation, AdoptionAllocatesNothing)
{
    ConvolverHandOver handOver;
    const auto response = makeNoise (5000, 3);
    const std::vector<float> input (256, 0.5f);
    std::vector<float> output (256);

    handOver.publish (response.data(), 5000);
    // This process() call adopts the publication, so the adoption itself is counted.
    const long afterPublication = AllocationCounter::countDuring ([&] { handOver.process (input.data(), output.data(), 256); });

    // The block size is republished outside the counted part; adoptLatest() and process() then
    // take the rebuilt convolver, and the check for 512 below confirms it was adopted.
    handOver.publishBlockSize (512);
    const long afterReblocking = AllocationCounter::countDuring ([&]
    {
        handOver.adoptLatest();
        handOver.process (input.data(), output.data(), 256);
    });

    EXPECT_EQ (afterPublication, 0);
    EXPECT_EQ (afterReblocking, 0);
    EXPECT_EQ (handOver.getActive().getBlockSize(), 512);
}
