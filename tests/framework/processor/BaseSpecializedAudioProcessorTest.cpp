/*
 * Tests the per-channel buffers of BaseSpecializedAudioProcessor. setBlockSize is expected to grow
 * the capacity to the next power of two at or above the size, replacing the buffers with zeroed,
 * 16-byte-aligned ones only when it grows. Otherwise the buffers keep their addresses and
 * contents. Sizes of zero or less are ignored, a refused size still grows the buffers, and a
 * processor with no inputs still gets output buffers. process is expected to split a block longer
 * than the capacity into pieces no longer than the capacity.
 */
#include "framework/processor/BaseSpecializedAudioProcessor.h"

#include "RecordingProcessorSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Recorder = RecordingProcessor<BaseSpecializedAudioProcessor<float>>;

bool allZero (const float* buffer, int count)
{
    for (int i = 0; i < count; ++i)
        if (buffer[i] != 0.0f)
            return false;
    return true;
}

// True when the address is a multiple of 16.
bool aligned16 (const float* buffer) { return reinterpret_cast<std::uintptr_t> (buffer) % 16 == 0; }

// Writing 5 into every buffer lets a later all-zero check tell freshly allocated buffers from kept
// ones.
void fill (const Recorder& processor, float value)
{
    for (int i = 0; i < processor.getBufferCapacity(); ++i)
    {
        for (int channel = 0; channel < processor.getInputCount(); ++channel)
            processor.getInputBuffer (channel)[i] = value;
        for (int channel = 0; channel < processor.getOutputCount(); ++channel)
            processor.getOutputBuffer (channel)[i] = value;
    }
}
}

TEST (BaseSpecializedAudioProcessorTest, BuffersGrowToTheNextPowerOfTwoAndNeverShrink)
{
    Recorder processor (2, 3);
    EXPECT_EQ (0, processor.getBufferCapacity());
    EXPECT_EQ (nullptr, processor.getInputBuffer (0));

    struct Step
    {
        int blockSize;
        int capacity;
        bool replaced;
    };
    // 100 grows the capacity to 128. 128 and 60 fit and keep it. 129 grows it to 256, and 1 keeps
    // 256, since the capacity never shrinks.
    const Step steps[] { { 100, 128, true }, { 128, 128, false }, { 60, 128, false }, { 129, 256, true }, { 1, 256, false } };
    for (const Step& step : steps)
    {
        SCOPED_TRACE (step.blockSize);
        fill (processor, 5.0f);
        // The address of output 2 is recorded so that kept buffers can be shown to stay in place.
        const float* before = processor.getOutputBuffer (2);

        processor.setBlockSize (step.blockSize);

        EXPECT_EQ (step.blockSize, processor.getBlockSize());
        EXPECT_EQ (step.capacity, processor.getBufferCapacity());
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* buffer = processor.getInputBuffer (channel);
            EXPECT_TRUE (aligned16 (buffer));
            // Replaced buffers must be all zero, and kept ones must still hold the 5 written by
            // fill.
            EXPECT_EQ (step.replaced, allZero (buffer, step.capacity)) << "input " << channel;
        }
        for (int channel = 0; channel < 3; ++channel)
        {
            const float* buffer = processor.getOutputBuffer (channel);
            EXPECT_TRUE (aligned16 (buffer));
            EXPECT_EQ (step.replaced, allZero (buffer, step.capacity)) << "output " << channel;
        }
        if (! step.replaced)
        {
            EXPECT_EQ (before, processor.getOutputBuffer (2));
        }
    }
}

TEST (BaseSpecializedAudioProcessorTest, ASizeOfZeroOrLessDoesNothing)
{
    Recorder processor (1, 1);
    processor.setBlockSize (64);
    processor.calls.clear();
    for (int frames : { 0, -1 })
    {
        // Neither 0 nor -1 changes the size or the capacity, and neither fires a hook.
        processor.setBlockSize (frames);
        EXPECT_EQ (64, processor.getBlockSize());
        EXPECT_EQ (64, processor.getBufferCapacity());
    }
    EXPECT_TRUE (processor.calls.empty());
}

TEST (BaseSpecializedAudioProcessorTest, ARefusedSizeStillGrowsTheBuffers)
{
    Recorder processor (1, 1);
    processor.refuseBlockSizes = true;
    // 300 rounds up to 512, even though the block size stays 0.
    processor.setBlockSize (300);
    EXPECT_EQ (0, processor.getBlockSize());
    EXPECT_EQ (512, processor.getBufferCapacity());
}

TEST (BaseSpecializedAudioProcessorTest, WorksWithoutInputChannels)
{
    // With no input channels, the outputs are still allocated at the block size.
    Recorder processor (0, 2);
    processor.setBlockSize (32);
    EXPECT_EQ (32, processor.getBufferCapacity());
    EXPECT_NE (nullptr, processor.getOutputBuffer (1));
}

TEST (BaseSpecializedAudioProcessorTest, BlocksLongerThanTheBuffersReachTheKernelsInPieces)
{
    Recorder processor (2, 2);
    processor.setBlockSize (512);
    processor.setRoutingMode (AudioProcessor::routingStereo);

    // 4103 frames with a capacity of 512 make 8 full pieces plus a 7-frame tail, so 9
    // processStereo calls, the longest being 512 frames.
    constexpr int frames = 4096 + 7;
    std::vector<float> left (frames), right (frames), outLeft (frames), outRight (frames);
    for (int i = 0; i < frames; ++i)
    {
        left[static_cast<std::size_t> (i)] = static_cast<float> (i);
        right[static_cast<std::size_t> (i)] = static_cast<float> (-i);
    }
    const float* inputs[] { left.data(), right.data() };
    float* outputs[] { outLeft.data(), outRight.data() };
    processor.process (inputs, outputs, 2, 2, frames);

    EXPECT_EQ (512, processor.longestKernelBlock);
    EXPECT_EQ (9, std::count (processor.calls.begin(), processor.calls.end(), "processStereo"));
    for (int i = 0; i < frames; ++i)
    {
        // Every sample must come out as Recorder::mono of its input, so no frame is lost or
        // repeated at a piece boundary.
        ASSERT_EQ (Recorder::mono (static_cast<float> (i)), outLeft[static_cast<std::size_t> (i)]) << i;
        ASSERT_EQ (Recorder::mono (static_cast<float> (-i)), outRight[static_cast<std::size_t> (i)]) << i;
    }
}
