/*
 * Checks that changing the processing state and routing mode on one thread, while another thread
 * runs blocks, never yields a block assembled from two dispatch tables. The audio thread runs
 * 20000 mono-to-stereo blocks, alternating between the float and double paths, through a processor
 * whose mono kernel writes 2x + 1. The main thread keeps cycling through states 10, 11 and 12 and
 * modes 1, 2 and 7 until the audio thread sets done. Every block must show exactly one whole
 * outcome: both outputs from the kernel, both silent, or a plain bypass.
 */
#include "framework/processor/SpecializedAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int frames = 64;
constexpr float input = 0.25f;
// 2 * 0.25 + 1 = 1.5, the value processMono writes, so any output the kernel filled holds 1.5.
constexpr float kernelMark = 2.0f * input + 1.0f;
// Outputs are seeded with -7 so that an output nothing wrote to stays recognisable.
constexpr float untouched = -7.0f;

class MarkingProcessor : public SpecializedAudioProcessor<float>
{
public:
    MarkingProcessor() : SpecializedAudioProcessor<float> (1, 2, 48000.0f) {}

protected:
    void processMono (const float* in, float* out, int count) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = 2.0f * in[i] + 1.0f;
    }
};

// What one table gives a mono-to-stereo block on one input and two outputs. A block that mixed
// the active block entry with the bypass per-mode entry would copy the input to both outputs.
template <typename Sample>
bool isOneTablesOutcome (const std::vector<Sample>& left, const std::vector<Sample>& right)
{
    const auto all = [] (const std::vector<Sample>& channel, Sample value) {
        for (Sample sample : channel)
            if (sample != value)
                return false;
        return true;
    };
    // Bypass copies input 0 to output 0 only, so left holds 0.25 and right keeps -7.
    const bool active = all (left, Sample (kernelMark)) && all (right, Sample (kernelMark));
    const bool silent = all (left, Sample (0)) && all (right, Sample (0));
    const bool bypassed = all (left, Sample (input)) && all (right, Sample (untouched));
    return active || silent || bypassed;
}

template <typename Sample>
bool runBlock (AudioProcessor& processor)
{
    std::vector<Sample> in (frames, Sample (input)), left (frames, Sample (untouched)), right (frames, Sample (untouched));
    const Sample* inputs[] { in.data() };
    Sample* outputs[] { left.data(), right.data() };
    // Float blocks go through process and double blocks through processDouble, so the state
    // changes reach both paths.
    if constexpr (std::is_same_v<Sample, float>)
        processor.process (inputs, outputs, 1, 2, frames);
    else
        processor.processDouble (inputs, outputs, 1, 2, frames);
    return isOneTablesOutcome (left, right);
}
}

TEST (AudioProcessorConcurrencyTest, BlocksNeverMixTheEntriesOfTwoTablesWhileStatesAndModesChange)
{
    MarkingProcessor processor;
    processor.setBlockSize (frames);
    processor.setRoutingMode (AudioProcessor::routingMonoToStereo);

    std::atomic<bool> done { false };
    std::atomic<int> mixedBlocks { 0 };
    std::thread audio ([&] {
        for (int block = 0; block < 20000; ++block)
            if (! (block % 2 == 0 ? runBlock<float> (processor) : runBlock<double> (processor)))
                mixedBlocks.fetch_add (1);
        done.store (true);
    });

    const int states[] { 10, 11, 10, 12 };
    // The mode index moves only every third change while the state moves every change, so the
    // pairs of state and mode keep shifting.
    const int modes[] { 1, 2, 7, 1 };
    for (int change = 0; ! done.load(); ++change)
    {
        processor.setProcessingState (states[change % 4]);
        processor.setRoutingMode (modes[(change / 3) % 4]);
        // A stored state must read back at once, even while blocks are running on the other
        // thread.
        EXPECT_EQ (states[change % 4], processor.getProcessingState());
    }
    audio.join();

    EXPECT_EQ (0, mixedBlocks.load());
}
