/*
 * Tests how AudioProcessor dispatches each block through RecordingProcessor, whose calls vector
 * logs each hook and kernel as a string. Processing states 10 (active), 11 (bypass) and 12
 * (silence) are covered, along with the override state, the routing modes and the mono channel
 * indices. Further tests cover sample rate and block size changes with their accept checks and
 * hooks, reset, and the warm-up. Block gives every call fresh buffers with distinct input samples
 * and outputs seeded to -7. describe then reduces each output to a short code, so that one table
 * of cases can state the expected routing.
 */
#include "framework/processor/AudioProcessor.h"

#include "RecordingProcessorSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Recorder = RecordingProcessor<AudioProcessor>;
using Calls = std::vector<std::string>;

constexpr int frames = 8;
constexpr float untouched = -7.0f;

// Each channel and frame gets its own value (channel 1, frame 0 gives 101), so a copy of one input
// cannot pass for another.
float inputSample (int channel, int i) { return static_cast<float> (100 * channel + i + 1); }

// One block through process on fresh channel buffers: outputs start as `untouched`.
struct Block
{
    // The pointer vectors are filled only after both buffer sets have their final size, so the
    // data pointers they hold stay valid.
    Block (int inputCount, int outputCount)
        : inputs (static_cast<std::size_t> (inputCount), std::vector<float> (frames)),
          outputs (static_cast<std::size_t> (outputCount), std::vector<float> (frames, untouched))
    {
        for (int channel = 0; channel < inputCount; ++channel)
            for (int i = 0; i < frames; ++i)
                inputs[static_cast<std::size_t> (channel)][static_cast<std::size_t> (i)] = inputSample (channel, i);
        for (auto& channel : inputs)
            inputPointers.push_back (channel.data());
        for (auto& channel : outputs)
            outputPointers.push_back (channel.data());
    }

    void run (AudioProcessor& processor)
    {
        processor.process (inputPointers.data(), outputPointers.data(), static_cast<int> (inputs.size()),
                           static_cast<int> (outputs.size()), frames);
    }

    // What an output holds, as a code: "U" untouched, "Z" zeros, "C0" a copy of input 0,
    // "M1" the mono kernel of input 1, "D0" the dual-mono kernel of input 0, "?" anything else.
    std::string describe (std::size_t output) const
    {
        // holds is true only when every frame of the output equals value(i).
        const auto holds = [&] (auto value) {
            for (int i = 0; i < frames; ++i)
                if (outputs[output][static_cast<std::size_t> (i)] != value (i))
                    return false;
            return true;
        };
        // The untouched and zero checks come first. Input samples are always positive, so these
        // codes never clash with the channel codes.
        if (holds ([] (int) { return untouched; }))
            return "U";
        if (holds ([] (int) { return 0.0f; }))
            return "Z";
        for (int channel = 0; channel < static_cast<int> (inputs.size()); ++channel)
        {
            const std::string index = std::to_string (channel);
            if (holds ([&] (int i) { return inputSample (channel, i); }))
                return "C" + index;
            if (holds ([&] (int i) { return Recorder::mono (inputSample (channel, i)); }))
                return "M" + index;
            if (holds ([&] (int i) { return Recorder::dualMono (inputSample (channel, i)); }))
                return "D" + index;
        }
        return "?";
    }

    std::vector<std::string> describeAll() const
    {
        std::vector<std::string> codes;
        for (std::size_t output = 0; output < outputs.size(); ++output)
            codes.push_back (describe (output));
        return codes;
    }

    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
};

// expectedKernels lists the recorded kernel calls exactly, in order, after the setup calls have
// been cleared.
struct DispatchCase
{
    int state;
    int mode;
    int inputs;
    int outputs;
    std::vector<std::string> expectedOutputs;
    Calls expectedKernels;
};

// Mode 0 writes only output 0, so any extra output stays "U". Modes 1 and 2 record their own entry
// and then processMono, filling both outputs. Modes 7 and -1 give zeros with no kernel call. In
// bypass with two inputs and one output, only input 0 is copied.
const std::vector<DispatchCase> dispatchCases {
    // Active: the routing mode's kernel, on the channels the mode names.
    { 10, 0, 1, 1, { "M0" }, { "processMono" } },
    { 10, 0, 1, 2, { "M0", "U" }, { "processMono" } },
    { 10, 0, 2, 2, { "M0", "U" }, { "processMono" } },
    { 10, 1, 1, 2, { "M0", "M0" }, { "processMonoToStereo", "processMono" } },
    { 10, 2, 1, 2, { "M0", "M0" }, { "processMonoToStereoAlternate", "processMono" } },
    { 10, 1, 2, 2, { "M0", "M0" }, { "processMonoToStereo", "processMono" } },
    { 10, 3, 2, 2, { "M0", "M1" }, { "processStereo" } },
    { 10, 4, 2, 2, { "D0", "D1" }, { "processDualMono" } },
    { 10, 7, 1, 1, { "Z" }, {} },
    { 10, 7, 2, 2, { "Z", "Z" }, {} },
    { 10, -1, 1, 2, { "Z", "Z" }, {} },
    // Bypass: input i to output i while both exist, whatever the mode.
    { 11, 0, 1, 1, { "C0" }, {} },
    { 11, 1, 1, 2, { "C0", "U" }, {} },
    { 11, 3, 2, 2, { "C0", "C1" }, {} },
    { 11, 7, 2, 2, { "C0", "C1" }, {} },
    { 11, 0, 2, 1, { "C0" }, {} },
    // Silence: every output zero.
    { 12, 0, 1, 1, { "Z" }, {} },
    { 12, 1, 1, 2, { "Z", "Z" }, {} },
    { 12, 4, 2, 2, { "Z", "Z" }, {} },
    { 12, 7, 2, 2, { "Z", "Z" }, {} },
};

std::string describeCase (const DispatchCase& c)
{
    return "state " + std::to_string (c.state) + ", mode " + std::to_string (c.mode) + ", " + std::to_string (c.inputs)
           + " in, " + std::to_string (c.outputs) + " out";
}
}

TEST (AudioProcessorTest, StartsActiveInMonoModeWithNoBlockSize)
{
    // The expected warm-up length is a quarter of the rate here: 44100 gives 11025, and 48000
    // later gives 12000.
    Recorder processor (2, 2, 44100.0f);
    EXPECT_EQ (10, processor.getProcessingState());
    EXPECT_EQ (10, processor.getOverrideState());
    EXPECT_EQ (0, processor.getRoutingMode());
    EXPECT_EQ (0, processor.getBlockSize());
    EXPECT_EQ (44100.0f, processor.getSampleRate());
    EXPECT_EQ (2, processor.getInputCount());
    EXPECT_EQ (2, processor.getOutputCount());
    EXPECT_EQ (11025, processor.getWarmUpLength());
}

TEST (AudioProcessorTest, EachStateAndModeRunsItsEntriesOnTheChannelsItNames)
{
    for (const DispatchCase& c : dispatchCases)
    {
        SCOPED_TRACE (describeCase (c));
        // The calls are cleared after setup, so only the block's own kernel calls are compared.
        Recorder processor (c.inputs, c.outputs);
        processor.setRoutingMode (c.mode);
        processor.setProcessingState (c.state);
        processor.calls.clear();

        Block block (c.inputs, c.outputs);
        block.run (processor);

        EXPECT_EQ (c.expectedOutputs, block.describeAll());
        EXPECT_EQ (c.expectedKernels, processor.calls);
    }
}

TEST (AudioProcessorTest, TheMonoIndicesPickTheChannelsOfMonoModes)
{
    Recorder processor (2, 2);
    // With both indices at 1, mono mode reads input 1 and writes output 1 and leaves output 0
    // untouched. Mono-to-stereo then spreads input 1's kernel to both outputs.
    processor.setMonoInputIndex (1);
    processor.setMonoOutputIndex (1);
    Block block (2, 2);
    block.run (processor);
    EXPECT_EQ ((std::vector<std::string> { "U", "M1" }), block.describeAll());

    processor.setRoutingMode (AudioProcessor::routingMonoToStereo);
    Block fanOut (2, 2);
    fanOut.run (processor);
    EXPECT_EQ ((std::vector<std::string> { "M1", "M1" }), fanOut.describeAll());
}

TEST (AudioProcessorTest, RoutedOperationsFollowTheStateToo)
{
    struct Case
    {
        int state;
        std::vector<std::string> expected;
    };
    // A routed call follows the state as a block does. Bypass copies the single input to both
    // outputs.
    for (const Case& c : { Case { 10, { "M0", "M0" } }, Case { 11, { "C0", "C0" } }, Case { 12, { "Z", "Z" } } })
    {
        SCOPED_TRACE (c.state);
        Recorder processor (1, 2);
        processor.setProcessingState (c.state);
        Block block (1, 2);
        processor.processRoutedMonoToStereo (block.inputPointers[0], block.outputPointers[0], block.outputPointers[1], frames);
        EXPECT_EQ (c.expected, block.describeAll());
    }
}

TEST (AudioProcessorTest, StateChangesRebuildTheTableAndCallTheirHooks)
{
    Recorder processor (1, 2);
    processor.setRoutingMode (1);
    processor.calls.clear();

    // A change fires its hook once with the new state. Setting the same state again fires nothing.
    processor.setProcessingState (11);
    EXPECT_EQ ((Calls { "processingStateChanged 11" }), processor.calls);

    processor.calls.clear();
    processor.setProcessingState (11);
    EXPECT_TRUE (processor.calls.empty());

    // In bypass only the number is stored; the return to active announces it.
    processor.setRoutingMode (2);
    EXPECT_TRUE (processor.calls.empty());
    // Returning to active announces the stored mode first and only then the new state.
    processor.setProcessingState (10);
    EXPECT_EQ ((Calls { "routingModeChanged 2", "processingStateChanged 10" }), processor.calls);

    processor.calls.clear();
    // While active, setting the mode announces it even when the value is unchanged, unlike
    // setProcessingState.
    processor.setRoutingMode (2);
    EXPECT_EQ ((Calls { "routingModeChanged 2" }), processor.calls);
}

TEST (AudioProcessorTest, AnUnknownStateIsStoredButKeepsTheTable)
{
    Recorder processor (1, 1);
    processor.setProcessingState (12);
    // State 5 is stored, but the silence table set by 12 stays in use, so the output is zero.
    processor.setProcessingState (5);
    EXPECT_EQ (5, processor.getProcessingState());

    Block block (1, 1);
    block.run (processor);
    EXPECT_EQ ((std::vector<std::string> { "Z" }), block.describeAll());
}

TEST (AudioProcessorTest, TheOverrideStateTakesPrecedenceUnlessActive)
{
    Recorder processor (1, 1);
    processor.calls.clear();
    // While the override is 11, it wins over processing state 12, so the block is a copy. Once the
    // override is 10, state 12 applies and gives zeros.
    processor.setOverrideState (11);
    EXPECT_EQ ((Calls { "overrideStateChanged 11" }), processor.calls);
    processor.setProcessingState (12);

    Block bypassed (1, 1);
    bypassed.run (processor);
    EXPECT_EQ ((std::vector<std::string> { "C0" }), bypassed.describeAll());

    processor.setOverrideState (10);
    Block silent (1, 1);
    silent.run (processor);
    EXPECT_EQ ((std::vector<std::string> { "Z" }), silent.describeAll());
}

TEST (AudioProcessorTest, ARateChangeIsCheckedThenAnnouncedNewThenOldAndNew)
{
    Recorder processor (1, 1, 44100.0f);
    // Setting the current rate is a no-op. A new rate announces the new value first, then the old
    // and new pair.
    processor.setSampleRate (44100.0f);
    EXPECT_TRUE (processor.calls.empty());

    processor.setSampleRate (48000.0f);
    EXPECT_EQ ((Calls { "sampleRateChanged 48000", "sampleRateChangedFrom 44100 48000" }), processor.calls);
    EXPECT_EQ (48000.0f, processor.getSampleRate());
    EXPECT_EQ (12000, processor.getWarmUpLength());

    processor.calls.clear();
    // A refused rate fires no hooks and keeps 48000, yet the warm-up length becomes 96000 / 4 =
    // 24000.
    processor.refuseRates = true;
    processor.setSampleRate (96000.0f);
    EXPECT_TRUE (processor.calls.empty());
    EXPECT_EQ (48000.0f, processor.getSampleRate());
    EXPECT_EQ (24000, processor.getWarmUpLength()) << "the warm-up follows even a refused rate";
}

TEST (AudioProcessorTest, RatesThatAreNotPositiveNumbersChangeNothing)
{
    Recorder processor (1, 1, 44100.0f);
    // Zero, negative, NaN and infinite rates are all ignored: no hook fires and the warm-up length
    // is unchanged.
    for (float rate : { 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        processor.setSampleRate (rate);
        EXPECT_EQ (44100.0f, processor.getSampleRate());
        EXPECT_EQ (11025, processor.getWarmUpLength());
    }
    EXPECT_TRUE (processor.calls.empty());

    processor.setSampleRate (48000.0f);
    EXPECT_EQ (12000, processor.getWarmUpLength());
}

TEST (AudioProcessorTest, ABlockSizeChangeIsCheckedThenAnnounced)
{
    Recorder processor (1, 1);
    // The block size starts at 0, so the second hook reports 0 as the old size.
    processor.setBlockSize (256);
    EXPECT_EQ ((Calls { "blockSizeChanged 256", "blockSizeChangedFrom 0 256" }), processor.calls);

    processor.calls.clear();
    processor.setBlockSize (256);
    EXPECT_TRUE (processor.calls.empty());

    processor.refuseBlockSizes = true;
    // A refused size keeps 256 and fires no hooks.
    processor.setBlockSize (512);
    EXPECT_TRUE (processor.calls.empty());
    EXPECT_EQ (256, processor.getBlockSize());
}

TEST (AudioProcessorTest, ResetClearsTheState)
{
    Recorder processor (1, 1);
    processor.calls.clear();
    processor.reset();
    EXPECT_EQ ((Calls { "resetState" }), processor.calls);
}

TEST (AudioProcessorTest, RunsKernelsOnlyWhenActiveAndNotOverridden)
{
    Recorder processor (1, 1, 48000.0f);
    EXPECT_TRUE (processor.runsKernels());
    // Bypass and silence both stop the kernels, and an override of bypass stops them even while
    // the state is active.
    for (int state : { AudioProcessor::stateBypass, AudioProcessor::stateSilence })
    {
        processor.setProcessingState (state);
        EXPECT_FALSE (processor.runsKernels()) << state;
    }
    processor.setProcessingState (AudioProcessor::stateActive);
    processor.setOverrideState (AudioProcessor::stateBypass);
    EXPECT_FALSE (processor.runsKernels());
    processor.setOverrideState (AudioProcessor::stateActive);
    EXPECT_TRUE (processor.runsKernels());

    // A warm-up runs the kernels but silences their output: not the kernels as a block runs them.
    processor.setWarmUpDuration (1.0f);
    // Seven 8-frame blocks cover 56 frames, past the 48-frame warm-up set by a duration of 1.0 at
    // 48000.
    processor.startWarmUp (AudioProcessor::stateWarmUp);
    EXPECT_FALSE (processor.runsKernels());
    for (int blockIndex = 0; blockIndex < 7; ++blockIndex)
    {
        Block block (1, 1);
        block.run (processor);
    }
    EXPECT_TRUE (processor.runsKernels());
}

TEST (AudioProcessorTest, AWarmUpRunsTheKernelsSilentlyForItsLength)
{
    Recorder processor (1, 1, 48000.0f);
    processor.setWarmUpDuration (1.0f);
    EXPECT_EQ (48, processor.getWarmUpLength());

    // Warm-up state 13: the kernels run in all eight blocks, yet output stays zero until the count
    // passes. The processor then returns to state 10 and re-announces routing mode 0 once.
    processor.startWarmUp (13);
    processor.calls.clear();
    std::vector<std::vector<std::string>> outputs;
    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        Block block (1, 1);
        block.run (processor);
        outputs.push_back (block.describeAll());
    }

    // 8 frames a block: the counter passes 48 in the seventh block, which is still silent.
    for (int blockIndex = 0; blockIndex < 7; ++blockIndex)
        EXPECT_EQ ((std::vector<std::string> { "Z" }), outputs[static_cast<std::size_t> (blockIndex)]) << blockIndex;
    EXPECT_EQ ((std::vector<std::string> { "M0" }), outputs[7]);
    EXPECT_EQ (8, std::count (processor.calls.begin(), processor.calls.end(), "processMono"));
    EXPECT_EQ (1, std::count (processor.calls.begin(), processor.calls.end(), "routingModeChanged 0"));
    EXPECT_EQ (10, processor.getProcessingState());
}
