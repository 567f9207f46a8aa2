/*
 * Drives SpecializedAudioProcessor<float> with 64-bit blocks through the recording wrapper to show
 * how double samples reach the float kernels. Bypass copies the doubles untouched. Active
 * processing rounds to float, runs the routing mode's kernel and widens the result back. Long
 * blocks are cut into pieces no longer than the block size. A plain stereo gain then checks that
 * processing in either precision allocates nothing.
 */
#include "framework/processor/SpecializedAudioProcessor.h"

#include "RecordingProcessorSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Recorder = RecordingProcessor<SpecializedAudioProcessor<float>>;

// Stereo blocks of 64-bit samples that float cannot hold exactly.
struct DoubleBlock
{
    explicit DoubleBlock (int frames)
        : left (static_cast<std::size_t> (frames)),
          right (static_cast<std::size_t> (frames)),
          outLeft (static_cast<std::size_t> (frames), -7.0),
          outRight (static_cast<std::size_t> (frames), -7.0)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Sin and cos of small steps, divided by 3 and 7, need more bits than a float holds,
            // so any trip through float changes these values.
            left[i] = std::sin (0.001 * static_cast<double> (i)) / 3.0;
            right[i] = std::cos (0.002 * static_cast<double> (i)) / 7.0;
        }
    }

    void run (AudioProcessor& processor)
    {
        const double* inputs[] { left.data(), right.data() };
        double* outputs[] { outLeft.data(), outRight.data() };
        processor.processDouble (inputs, outputs, 2, 2, static_cast<int> (left.size()));
    }

    std::vector<double> left, right, outLeft, outRight;
};

// The expected active output: the sample rounded to float, passed through the mono kernel, then
// widened back to double.
double throughFloat (double x) { return static_cast<double> (Recorder::mono (static_cast<float> (x))); }
}

TEST (SpecializedAudioProcessorTest, ABypassedDoubleBlockIsAnExactCopy)
{
    Recorder processor (2, 2);
    processor.setBlockSize (256);
    processor.setRoutingMode (AudioProcessor::routingStereo);
    processor.setProcessingState (AudioProcessor::stateBypass);

    DoubleBlock block (256);
    block.run (processor);
    // Equality with the unrounded inputs shows that bypass never passed the samples through float.
    EXPECT_EQ (block.left, block.outLeft);
    EXPECT_EQ (block.right, block.outRight);
}

TEST (SpecializedAudioProcessorTest, AnActiveDoubleBlockRunsTheFloatKernelsOfItsMode)
{
    struct Case
    {
        int mode;
        const char* kernel;
        bool rightFromRight;
    };
    // Each mode number is paired with the kernel it must call first and with whether the right
    // output follows the right or the left input.
    for (const Case& c : { Case { 0, "processMono", false }, Case { 1, "processMonoToStereo", false },
                           Case { 2, "processMonoToStereoAlternate", false }, Case { 3, "processStereo", true } })
    {
        SCOPED_TRACE (c.mode);
        Recorder processor (2, 2);
        processor.setBlockSize (256);
        processor.setRoutingMode (c.mode);
        processor.calls.clear();

        DoubleBlock block (200);
        block.run (processor);

        EXPECT_EQ (c.kernel, processor.calls.at (0));
        for (std::size_t i = 0; i < block.left.size(); ++i)
        {
            ASSERT_EQ (throughFloat (block.left[i]), block.outLeft[i]) << i;
            // Mode 0 writes only the left output, so the right one keeps its -7.0 fill.
            if (c.mode == 0)
                ASSERT_EQ (-7.0, block.outRight[i]) << i;
            else
                ASSERT_EQ (throughFloat (c.rightFromRight ? block.right[i] : block.left[i]), block.outRight[i]) << i;
            // The result must also lie within 1e-6 of 2x + 1 computed in double, which bounds the
            // float rounding.
            ASSERT_NEAR (2.0 * block.left[i] + 1.0, block.outLeft[i], 1e-6);
        }
    }
}

TEST (SpecializedAudioProcessorTest, ADoubleBlockLongerThanTheBuffersIsConvertedInPieces)
{
    Recorder processor (2, 2);
    processor.setBlockSize (512);
    processor.setRoutingMode (AudioProcessor::routingDualMono);

    DoubleBlock block (4096);
    block.run (processor);

    // With a block size of 512, the 4096 frames reach the kernel at most 512 at a time, and that
    // maximum is actually reached.
    EXPECT_EQ (512, processor.longestKernelBlock);
    for (std::size_t i = 0; i < block.left.size(); ++i)
    {
        ASSERT_EQ (static_cast<double> (Recorder::dualMono (static_cast<float> (block.left[i]))), block.outLeft[i]) << i;
        ASSERT_EQ (static_cast<double> (Recorder::dualMono (static_cast<float> (block.right[i]))), block.outRight[i]) << i;
    }
}

TEST (SpecializedAudioProcessorTest, BeforeAnyBlockSizeActiveDoubleBlocksAreSilent)
{
    Recorder processor (2, 2);
    processor.setRoutingMode (AudioProcessor::routingStereo);
    processor.calls.clear();
    DoubleBlock block (64);
    block.run (processor);
    // Without a block size, an active processor outputs zeros and calls no kernel and no hook.
    EXPECT_EQ (std::vector<double> (64, 0.0), block.outLeft);
    EXPECT_EQ (std::vector<double> (64, 0.0), block.outRight);
    EXPECT_TRUE (processor.calls.empty());
}

namespace
{
class Gain : public SpecializedAudioProcessor<float>
{
public:
    Gain() : SpecializedAudioProcessor<float> (2, 2, 48000.0f) {}

protected:
    void processStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames) override
    {
        for (int i = 0; i < frames; ++i)
        {
            outLeft[i] = 0.5f * left[i];
            outRight[i] = 0.5f * right[i];
        }
    }
};
}

TEST (SpecializedAudioProcessorTest, ProcessingAllocatesNothingInAnyState)
{
    Gain processor;
    processor.setBlockSize (128);
    processor.setRoutingMode (AudioProcessor::routingStereo);
    DoubleBlock block (1000);
    std::vector<float> left (1000, 0.25f), right (1000, 0.5f);
    const float* inputs[] { left.data(), right.data() };
    float* outputs[] { left.data(), right.data() };

    for (int state : { 10, 11, 12 })
    {
        // Each state is set before the counting starts. Both the double path and the in-place
        // float path, where inputs and outputs share buffers, must then allocate nothing.
        processor.setProcessingState (state);
        EXPECT_EQ (0, AllocationCounter::countDuring ([&] {
                       block.run (processor);
                       processor.process (inputs, outputs, 2, 2, 1000);
                   }))
            << state;
    }
}
