/*
 * Checks the scratch buffers of SpecializedAudioApplicationCore<float>: they are absent until a
 * block size is set, grow to the next power of two, never shrink, and come back zeroed and 16-byte
 * aligned.
 */
#include "framework/core/SpecializedAudioApplicationCore.h"

#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(BaseSpecializedAudioApplicationCore, ScratchBuffersGrowInPowersOfTwoAndNeverShrink)
{
    recording::Descriptor descriptor(1, 2);
    SpecializedAudioApplicationCore<float> core(descriptor, 48000.0f);
    EXPECT_EQ(core.getInputBuffer(0), nullptr);
    EXPECT_EQ(core.getBufferCapacity(), 0);

    struct Step { int frames; int capacity; int blockSize; };
    // Trace: 0 and -5 leave capacity and block size at 0. 100 gives capacity 128, 64 keeps 128,
    // and 300 grows it to 512, while the block size follows each request.
    const Step steps[] = {{0, 0, 0}, {-5, 0, 0}, {100, 128, 100}, {64, 128, 64}, {300, 512, 300}};
    for (const Step& step : steps)
    {
        core.setBlockSize(step.frames);
        EXPECT_EQ(core.getBufferCapacity(), step.capacity) << step.frames;
        EXPECT_EQ(core.getBlockSize(), step.blockSize) << step.frames;
    }

    // One input and two outputs, from Descriptor(1, 2).
    for (float* buffer : {core.getInputBuffer(0), core.getOutputBuffer(0), core.getOutputBuffer(1)})
    {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 16, 0u);
        for (int i = 0; i < core.getBufferCapacity(); ++i)
            ASSERT_EQ(buffer[i], 0.0f);
    }
}
