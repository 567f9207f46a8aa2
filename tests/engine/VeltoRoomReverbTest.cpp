/*
 * Tests the single-channel room reverb. It covers the defaults, bypass below status 0.5, dry-only
 * output, resets deferred to the next processed block, the state after a rate change, and
 * allocation-free processing on each reverberator path. The Reverb helper runs buffers in
 * 256-sample blocks, so every buffer length here is a multiple of 256.
 */
#include "engine/VeltoRoomReverb.h"

#include "PlateModelSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct Reverb : VeltoRoomReverb<float>
    {
        Reverb() : VeltoRoomReverb<float> ("Velto Room Reverb", 44100.0f) { setBlockSize (256); }

        std::vector<float> run (const std::vector<float>& input)
        {
            std::vector<float> output (input.size());
            for (std::size_t offset = 0; offset < input.size(); offset += 256)
                processRoutedMono (input.data() + offset, output.data() + offset, 256);
            return output;
        }
    };

    // The fixed seed makes two calls of the same length give the same samples, which the
    // rate-change test needs to compare two reverbs sample for sample.
    std::vector<float> noise (int frames) { return plateTestNoise (frames, 99u); }

    bool allZero (const std::vector<float>& samples)
    {
        for (float s : samples)
            if (s != 0.0f)
                return false;
        return true;
    }
}

TEST (VeltoRoomReverbTest, StartsActiveWithItsDefaults)
{
    Reverb reverb;
    EXPECT_EQ (3, reverb.getParameterCount());
    EXPECT_EQ (AudioProcessor::stateActive, reverb.getProcessingState());
    EXPECT_EQ (1.0f, reverb.getReverberator().getDryLevel());
    EXPECT_EQ (0.5f, reverb.getReverberator().getWetLevel());
    EXPECT_EQ (1, reverb.getInputCount());
    EXPECT_EQ (1, reverb.getOutputCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (reverb.getParameterRange (i) == (ParameterRange { 0.0f, 1.0f, 0, true, true }));
}

TEST (VeltoRoomReverbTest, StatusOffCopiesTheInput)
{
    Reverb reverb;
    // Status is split at 0.5: 0.49 bypasses and returns the input bit for bit, while 0.5 is
    // active.
    reverb.setParameter (VeltoRoomReverb<float>::status, 0.49f);
    EXPECT_EQ (AudioProcessor::stateBypass, reverb.getProcessingState());
    const std::vector<float> input = noise (4096);
    EXPECT_EQ (input, reverb.run (input));
    reverb.setParameter (VeltoRoomReverb<float>::status, 0.5f);
    EXPECT_EQ (AudioProcessor::stateActive, reverb.getProcessingState());
}

TEST (VeltoRoomReverbTest, DryOnlyPassesTheInputWhileTheTankRuns)
{
    Reverb reverb;
    // With wet 0 and the default dry 1 the input comes back exactly, yet the tank still fills:
    // with dry 0 and wet 1, silence afterwards yields a tail.
    reverb.setParameter (VeltoRoomReverb<float>::wetLevel, 0.0f);
    const std::vector<float> input = noise (8192);
    EXPECT_EQ (input, reverb.run (input));

    reverb.setParameter (VeltoRoomReverb<float>::dryLevel, 0.0f);
    reverb.setParameter (VeltoRoomReverb<float>::wetLevel, 1.0f);
    EXPECT_FALSE (allZero (reverb.run (std::vector<float> (2048, 0.0f))));
}

TEST (VeltoRoomReverbTest, AResetIsCarriedOutAtTheStartOfTheNextBlock)
{
    Reverb reverb;
    reverb.setParameter (VeltoRoomReverb<float>::dryLevel, 0.0f);
    reverb.setParameter (VeltoRoomReverb<float>::wetLevel, 1.0f);
    reverb.run (noise (8192));

    // reset only marks a request; the next block clears the tank before its first sample, so the
    // silence after it comes out all zeros.
    reverb.reset();
    EXPECT_TRUE (reverb.isResetPending());
    EXPECT_TRUE (allZero (reverb.run (std::vector<float> (4096, 0.0f))));
    EXPECT_FALSE (reverb.isResetPending());

    // A request made while bypassed waits for the first block the reverb processes.
    reverb.run (noise (8192));
    reverb.setParameter (VeltoRoomReverb<float>::status, 0.0f);
    // Bypassed blocks don't carry out the request, so it stays pending until status returns to 1.
    reverb.reset();
    reverb.run (noise (1024));
    EXPECT_TRUE (reverb.isResetPending());
    reverb.setParameter (VeltoRoomReverb<float>::status, 1.0f);
    EXPECT_TRUE (allZero (reverb.run (std::vector<float> (4096, 0.0f))));
}

TEST (VeltoRoomReverbTest, ARateChangeGivesAFreshReverb)
{
    Reverb moved;
    moved.run (noise (8192));
    moved.setSampleRate (48000.0f);
    // A rate change and back leaves output identical to a new reverb's, so the first run's tail is
    // gone.
    moved.setSampleRate (44100.0f);
    Reverb fresh;
    const std::vector<float> input = noise (16384);
    EXPECT_EQ (fresh.run (input), moved.run (input));
}

TEST (VeltoRoomReverbTest, ProcessingAndParameterChangesAllocateNothing)
{
    // Each of the three reverberator paths must process, change parameters and reset without heap
    // allocation.
    for (auto path : { PlateReverberator::Path::baseline, PlateReverberator::Path::avx2, PlateReverberator::Path::avx512 })
    {
        Reverb reverb;
        reverb.getReverberator().setPath (path);
        std::vector<float> block = noise (256);
        std::vector<double> doubles (block.begin(), block.end());
        const long count = AllocationCounter::countDuring ([&] {
            reverb.processRoutedMono (block.data(), block.data(), 256);
            // Runs that end across the lines' wrap points, one sample and odd lengths.
            for (int i = 0; i < 800; ++i)
                reverb.processRoutedMono (block.data(), block.data(), 1 + (i * 37) % 256);
            // The double-precision call is counted too.
            reverb.processRoutedMonoDouble (doubles.data(), doubles.data(), 256);
            reverb.setParameter (VeltoRoomReverb<float>::wetLevel, 0.3f);
            reverb.setParameter (VeltoRoomReverb<float>::status, 0.0f);
            reverb.processRoutedMono (block.data(), block.data(), 256);
            reverb.setParameter (VeltoRoomReverb<float>::status, 1.0f);
            reverb.reset();
            reverb.processRoutedMono (block.data(), block.data(), 256);
        });
        EXPECT_EQ (0, count);
    }
}
