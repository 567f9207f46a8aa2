/*
 * Checks how VeltoLite presents its eighteen parameters and two path keys. It also checks how slot
 * parameters, Balance and Room Level map onto the two-slot Orlek engine and the two room reverbs,
 * which changes ask those reverbs for a reset, and that audio-thread work allocates nothing. The
 * Graph subclass exposes protected members and drives the routed process calls one block at a
 * time. Small helpers build unit impulses and compare engine-slot and reverb states.
 */
#include "engine/VeltoLite.h"

#include "engine/ResponseFiles.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using Engine = Orlek<float, 2>;
    using Reverb = VeltoRoomReverb<float>;
    constexpr int block = 64;

    // Fixes the rate at 44100 and the block size at 64, and runs whole buffers through the routed
    // mono or stereo calls.
    struct Graph : VeltoLite<float>
    {
        Graph() : VeltoLite<float> ("VeltoLite", 44100.0f) { setBlockSize (block); }

        using VeltoLite<float>::checkMetadata;

        float engineValue (int slot, Engine::SlotParameter parameter)
        {
            return getEngine().getParameterValue (Engine::slotParameter (slot, parameter));
        }

        // Steps through the input a whole block at a time with no shorter last step, so the input
        // length must be a multiple of block; every caller here passes one.
        std::vector<float> runMono (const std::vector<float>& input)
        {
            std::vector<float> output (input.size());
            for (size_t done = 0; done < input.size(); done += block)
                processRoutedMono (input.data() + done, output.data() + done, block);
            return output;
        }

        // Feeds the same buffer to both inputs; left and right are resized and zeroed first, under
        // the same multiple-of-block rule as runMono.
        void runStereo (const std::vector<float>& input, std::vector<float>& left, std::vector<float>& right)
        {
            left.assign (input.size(), 0.0f);
            right.assign (input.size(), 0.0f);
            for (size_t done = 0; done < input.size(); done += block)
                processRoutedStereo (input.data() + done, input.data() + done, left.data() + done, right.data() + done, block);
        }
    };

    // frames must be at least one: sample 0 is 1 and the rest are 0.
    std::vector<float> impulse (int frames)
    {
        std::vector<float> samples (size_t (frames), 0.0f);
        samples[0] = 1.0f;
        return samples;
    }

    // Compares with exact equality, since each status and level is expected to be set to a plain
    // value, not computed.
    void expectSlots (Graph& graph, float status0, float level0, float status1, float level1)
    {
        EXPECT_EQ (status0, graph.engineValue (0, Engine::status));
        EXPECT_EQ (level0, graph.engineValue (0, Engine::outputLevel));
        EXPECT_EQ (status1, graph.engineValue (1, Engine::status));
        EXPECT_EQ (level1, graph.engineValue (1, Engine::outputLevel));
    }

    void expectReverbs (Graph& graph, int state, float wet)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (state, graph.getReverb (channel).getProcessingState()) << channel;
            EXPECT_EQ (wet, graph.getReverb (channel).getParameterValue (Reverb::wetLevel)) << channel;
        }
    }
}

TEST (VeltoLiteTest, DeclaresItsParametersAndKeysInOrder)
{
    Graph graph;
    ASSERT_EQ (18, graph.getParameterCount());
    const char* names[] = { "Input Level0", "Resonance0", "HPF Frequency0", "LPF Frequency0", "Delay0", "Panning0",
                            "Phase0", "Solo0", "Input Level1", "Resonance1", "HPF Frequency1", "LPF Frequency1",
                            "Delay1", "Panning1", "Phase1", "Solo1", "Balance", "Room Level" };
    // Panning1 defaults to 1 while Panning0 defaults to 0; both Solo parameters, Balance and Room
    // Level start at 0.
    const float defaults[] = { 0.5f, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 1, 0, 1, 0, 0, 0, 0 };
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_EQ (String (names[i]), graph.getParameter (i)->name) << i;
        EXPECT_EQ (defaults[i], graph.getParameterDefault (i)) << i;
        // Only the two Delay parameters, indices 4 and 12 (i % 8 == 4 below 16), use curve 1.
        EXPECT_EQ (i % 8 == 4 && i < 16 ? 1 : 0, graph.getParameterRange (i).curve) << i;
    }
    // Index 10 is HPF Frequency1, ranging from 10 to 400; index 13 is Panning1, ranging from -100
    // to 100.
    EXPECT_TRUE (graph.getParameterRange (10) == (ParameterRange { 10.0f, 400.0f, 0, true, true }));
    EXPECT_TRUE (graph.getParameterRange (13) == (ParameterRange { -100.0f, 100.0f, 0, true, true }));
    EXPECT_TRUE (graph.getMetadata ("IRPath0").isString());
    EXPECT_TRUE (graph.getMetadata ("IRPath1").isString());
}

TEST (VeltoLiteTest, StartsWithSlotOneAloneOnAUnitImpulseAndBothReverbsBypassed)
{
    Graph graph;
    // Slot 0 is off and slot 1 is on at full level, so the mono path hears slot 1 alone, and with
    // both reverbs bypassed a unit impulse comes out unchanged to within 1e-6.
    expectSlots (graph, 0.0f, 0.0f, 1.0f, 1.0f);
    expectReverbs (graph, AudioProcessor::stateBypass, 0.0f);
    const std::vector<float> input = impulse (4 * block);
    const std::vector<float> output = graph.runMono (input);
    for (size_t n = 0; n < input.size(); ++n)
        EXPECT_NEAR (input[n], output[n], 1e-6) << n;
}

TEST (VeltoLiteTest, SlotParametersReachTheEngineAtTenTimesSlotPlusKind)
{
    Graph graph;
    // Each slot's eight parameters land at engine indices 10*slot+1 to 10*slot+6, then 10*slot+8
    // and 10*slot+9. For example, graph 10 (HPF Frequency1) reaches engine 13 and graph 6 (Phase0)
    // reaches engine 8.
    const int engineIndices[] = { 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19 };
    for (int i = 0; i < 16; ++i)
    {
        graph.setParameter (i, 0.25f);
        EXPECT_EQ (0.25f, graph.getEngine().getParameterValue (engineIndices[i])) << i;
    }
    graph.setParameter (10, 0.75f);
    EXPECT_EQ (0.75f, graph.getEngine().getParameterValue (13));
    graph.setParameter (6, 1.0f);
    EXPECT_EQ (1.0f, graph.getEngine().getParameterValue (8));
    // None of the slot writes touches the engine's consolidate parameter.
    EXPECT_EQ (0.0f, graph.getEngine().getParameterValue (Engine::consolidateIndex));
}

TEST (VeltoLiteTest, RoomLevelSwitchesTheReverbsAndResetsOnlyThoseSwitchedOn)
{
    Graph graph;
    graph.setParameter (VeltoLite<float>::roomLevel, 0.0f);
    expectReverbs (graph, AudioProcessor::stateBypass, 0.0f);

    // Going from bypass to active at 0.4 sets wet 0.2 and asks each reverb for a reset.
    graph.setParameter (VeltoLite<float>::roomLevel, 0.4f);
    expectReverbs (graph, AudioProcessor::stateActive, 0.2f);
    EXPECT_TRUE (graph.getReverb (0).isResetPending());
    EXPECT_TRUE (graph.getReverb (1).isResetPending());

    std::vector<float> left, right;
    graph.runStereo (impulse (block), left, right);
    // The processed block has carried out the resets; moving from 0.4 to 0.6 keeps the reverbs
    // active, so no new reset is asked for.
    graph.setParameter (VeltoLite<float>::roomLevel, 0.6f);
    expectReverbs (graph, AudioProcessor::stateActive, 0.3f);
    EXPECT_FALSE (graph.getReverb (0).isResetPending());
    EXPECT_FALSE (graph.getReverb (1).isResetPending());

    graph.setParameter (VeltoLite<float>::roomLevel, 0.0f);
    expectReverbs (graph, AudioProcessor::stateBypass, 0.0f);
}

TEST (VeltoLiteTest, BalanceSetsTheSlotsOnceForTheRoutingMode)
{
    Graph graph;
    graph.setRoutingMode (AudioProcessor::routingDualMono);
    struct Case
    {
        float balance, status0, level0, status1, level1;
    };
    // In dual mono, balance 1 plays slot 0 alone at full level, 0 plays slot 1 alone, and 0.5
    // plays both at half level.
    for (const Case& c : { Case { 1.0f, 1, 1, 0, 0 }, Case { 0.0f, 0, 0, 1, 1 }, Case { 0.5f, 1, 0.5f, 1, 0.5f } })
    {
        SCOPED_TRACE (c.balance);
        graph.setParameter (VeltoLite<float>::balance, c.balance);
        expectSlots (graph, c.status0, c.level0, c.status1, c.level1);
    }

    graph.setParameter (VeltoLite<float>::balance, 0.3f);
    // Entering stereo after balance 0.3 puts both slots on at full level, and a later balance move
    // in stereo leaves them there.
    graph.setRoutingMode (AudioProcessor::routingStereo);
    expectSlots (graph, 1, 1, 1, 1);
    graph.setParameter (VeltoLite<float>::balance, 0.8f);
    expectSlots (graph, 1, 1, 1, 1);

    graph.setRoutingMode (AudioProcessor::routingMonoToStereo);
    // Mono to stereo applies the last balance, 0.8, as level 0.8 on slot 0 and 0.2 on slot 1, with
    // both slots on.
    expectSlots (graph, 1, 0.8f, 1, 1.0f - 0.8f);
}

// A balance move in stereo must reach the engine as no change at all: a value set on the way,
// however briefly, would be a block played at the balance levels.
TEST (VeltoLiteTest, ABalanceMoveInStereoChangesNoEngineValue)
{
    Graph graph;
    graph.setRoutingMode (AudioProcessor::routingStereo);
    // Storing makes the program unmodified, so any engine value written by a balance move would
    // show up as a modification.
    graph.getEngine().storeProgram();
    ASSERT_FALSE (graph.getEngine().getProgram().isModified());
    for (float b : { 0.0f, 0.2f, 1.0f, 0.7f })
    {
        graph.setParameter (VeltoLite<float>::balance, b);
        EXPECT_FALSE (graph.getEngine().getProgram().isModified()) << b;
    }
}

TEST (VeltoLiteTest, OnlyANewRoutingModeResetsTheReverbs)
{
    Graph graph;
    graph.setRoutingMode (AudioProcessor::routingStereo);
    graph.setParameter (VeltoLite<float>::roomLevel, 1.0f);
    std::vector<float> left, right;
    // Eight blocks of an impulse at Room Level 1 run off the pending reset and leave a tail in the
    // left reverb.
    graph.runStereo (impulse (8 * block), left, right);
    EXPECT_FALSE (graph.getReverb (0).isResetPending());

    // Setting the mode already in use asks for no reset, so 64 silent blocks still carry the
    // earlier tail.
    graph.setRoutingMode (AudioProcessor::routingStereo);
    EXPECT_FALSE (graph.getReverb (0).isResetPending());
    EXPECT_FALSE (graph.getReverb (1).isResetPending());
    graph.runStereo (std::vector<float> (64 * block, 0.0f), left, right);
    bool tail = false;
    for (float s : left)
        tail = tail || s != 0.0f;
    EXPECT_TRUE (tail) << "the same mode again keeps the reverb tail";

    // A different mode asks both reverbs for a reset and is also passed on to the engine.
    graph.setRoutingMode (AudioProcessor::routingDualMono);
    EXPECT_TRUE (graph.getReverb (0).isResetPending());
    EXPECT_TRUE (graph.getReverb (1).isResetPending());
    EXPECT_EQ (AudioProcessor::routingDualMono, graph.getEngine().getRoutingMode());
}

TEST (VeltoLiteTest, OnlyTheTwoExactSlotKeysReachTheEngine)
{
    TemporaryFolder folder;
    Graph graph;
    // Only IRPath0 and IRPath1 are accepted: a wrong prefix, slot 7, no digit, a leading zero and
    // a negative slot each fail with the unknown-key message.
    for (const char* key : { "Path0", "IRPath7", "IRPath", "IRPath01", "IRPath-1" })
    {
        const Result result = graph.setMetadata (key, Variant (String ("")));
        EXPECT_FALSE (result.success) << key;
        EXPECT_EQ ("Unknown Metadata key: " + String (key), result.message);
    }
    // A plus sign before the digit also gives -1.
    EXPECT_EQ (-1, VeltoLite<float>::slotFromKey ("IRPath+1"));
    EXPECT_EQ (1, VeltoLite<float>::slotFromKey ("IRPath1"));

    // A missing file is refused with the same message as the engine's own check.
    const Result missing = graph.setMetadata ("IRPath0", Variant (String ((folder / "none.wav").c_str())));
    EXPECT_FALSE (missing.success);
    EXPECT_EQ (graph.getEngine().canSetMetadata ("IRPath0", Variant (String ((folder / "none.wav").c_str()))).message,
               missing.message);

    const std::string path = folder / "room.wav";
    // A 2000-sample decaying response loaded into slot 1, which the default balance plays alone,
    // changes a mono impulse.
    ResponseFiles::writeMonoFloatWav (path, 44100, ResponseFiles::decayingNoise (2000, 7, 1.0f));
    const std::vector<float> input = impulse (64 * block);
    ASSERT_TRUE (graph.setMetadata ("IRPath1", Variant (String (path.c_str()))).success);
    EXPECT_EQ (String (path.c_str()), graph.getEngine().getMetadata ("IRPath1").getStringRef());
    EXPECT_NE (input, graph.runMono (input));

    // An empty path unloads the response; after reset, the impulse passes unchanged to within 1e-6
    // again.
    ASSERT_TRUE (graph.setMetadata ("IRPath1", Variant (String (""))).success);
    EXPECT_TRUE (graph.getEngine().getMetadata ("IRPath1").getStringRef().isEmpty());
    graph.reset();
    const std::vector<float> output = graph.runMono (input);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_NEAR (input[n], output[n], 1e-6) << n;
}

TEST (VeltoLiteTest, ChangesReachEngineAndReverbsInOrder)
{
    Graph graph;
    // Sample rate and block size reach the engine and both reverbs, including the reverberator
    // inside reverb 1.
    graph.setSampleRate (48000.0f);
    EXPECT_EQ (48000.0f, graph.getEngine().getSampleRate());
    EXPECT_EQ (48000.0f, graph.getReverb (0).getSampleRate());
    EXPECT_EQ (48000.0f, graph.getReverb (1).getReverberator().getSampleRate());
    graph.setBlockSize (100);
    EXPECT_EQ (100, graph.getEngine().getBlockSize());
    EXPECT_EQ (100, graph.getReverb (1).getBlockSize());
    graph.reset();
    // reset leaves a request pending on each reverb instead of clearing the reverbs at once.
    EXPECT_TRUE (graph.getReverb (0).isResetPending());
    EXPECT_TRUE (graph.getReverb (1).isResetPending());
}

TEST (VeltoLiteTest, BlocksAndAudioThreadParameterChangesAllocateNothing)
{
    Graph graph;
    graph.setRoutingMode (AudioProcessor::routingStereo);
    std::vector<float> left (block, 0.5f), right (block, -0.5f);
    // Eight rounds of Room Level, Balance and slot-parameter changes, mixed with all three routed
    // process calls working in place on the same buffers, must make no heap allocation.
    const long count = AllocationCounter::countDuring ([&] {
        for (int i = 0; i < 8; ++i)
        {
            // (i % 3) / 3 cycles Room Level through 0, 1/3 and 2/3, so the reverbs switch on and
            // off and ask for resets inside the counted region.
            graph.setParameter (VeltoLite<float>::roomLevel, (i % 3) / 3.0f);
            graph.setParameter (VeltoLite<float>::balance, (i % 4) / 4.0f);
            graph.setParameter (i, 0.3f);
            graph.processRoutedStereo (left.data(), right.data(), left.data(), right.data(), block);
            graph.processRoutedDualMono (left.data(), right.data(), left.data(), right.data(), block);
            graph.processRoutedMono (left.data(), left.data(), block);
        }
    });
    EXPECT_EQ (0, count);
}
