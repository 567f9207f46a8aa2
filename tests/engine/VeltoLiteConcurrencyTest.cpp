/*
 * Runs a VeltoLite graph's process calls on a second thread while the main thread keeps changing
 * Room Level, Balance and routing mode, then checks the graph's end state. The only state the two
 * threads share is the graph itself plus two atomics: a stop flag and a count of finished blocks.
 * After its last changes the main thread waits for the count to grow, so any reverb reset those
 * changes asked for has had a block start at which to run.
 */
#include "engine/VeltoLite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// A main thread switches Room Level and routing modes while another thread processes blocks:
// the resets it asks for are left to the reverbs' block starts, and the graph ends in the
// state the last changes asked for.
TEST (VeltoLiteConcurrencyTest, RoomLevelAndModeChangesBesideProcessing)
{
    constexpr int block = 64;
    VeltoLite<float> graph ("VeltoLite", 44100.0f);
    graph.setBlockSize (block);
    graph.setRoutingMode (AudioProcessor::routingStereo);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        std::vector<float> inLeft (block, 0.25f), inRight (block, -0.25f), outLeft (block), outRight (block);
        const float* inputs[] = { inLeft.data(), inRight.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };
        while (! done.load())
        {
            graph.process (inputs, outputs, 2, 2, block);
            blocks.fetch_add (1);
        }
    });

    const float levels[] = { 0.0f, 0.4f, 0.6f, 0.0f, 1.0f };
    const int modes[] = { AudioProcessor::routingStereo, AudioProcessor::routingDualMono, AudioProcessor::routingMonoToStereo };
    for (int i = 0; i < 300; ++i)
    {
        graph.setParameter (VeltoLite<float>::roomLevel, levels[i % 5]);
        graph.setParameter (VeltoLite<float>::balance, (i % 7) / 7.0f);
        graph.setRoutingMode (modes[i % 3]);
        std::this_thread::yield();
    }
    graph.setParameter (VeltoLite<float>::roomLevel, 0.4f);
    graph.setRoutingMode (AudioProcessor::routingStereo);
    // The count is raised after each process call, so one may already be running when it is read.
    // Waiting for two more guarantees at least one whole block started after the final changes.
    const int seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    done.store (true);
    audio.join();

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (AudioProcessor::stateActive, graph.getReverb (channel).getProcessingState());
        // Wet level is half of Room Level, so the final 0.4 gives 0.2 on each reverb.
        EXPECT_EQ (0.2f, graph.getReverb (channel).getParameterValue (VeltoRoomReverb<float>::wetLevel));
        EXPECT_FALSE (graph.getReverb (channel).isResetPending()) << "carried out by a processed block";
    }
    // In stereo routing, slot 0 ends at full output level whatever Balance the loop left behind.
    EXPECT_EQ (1.0f, graph.getEngine().getParameterValue (Orlek<float, 2>::slotParameter (0, Orlek<float, 2>::outputLevel)));
}
