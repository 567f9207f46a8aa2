#include "engine/EchoingHost.h"
#include "engine/PlayedAndSaved.h"
#include "engine/VeltoApplicationCore.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int blockSize = 256;
constexpr int blocks = 64;

std::unique_ptr<VeltoApplicationCore> stereoCore()
{
    auto core = std::make_unique<VeltoApplicationCore>();
    core->setBlockSize (blockSize);
    core->setParameterNotify (VeltoApplicationCore::mode, 1.0f);
    core->setParameterNotify (VeltoApplicationCore::roomLevel, 0.4f);
    return core;
}

std::vector<float> runBlocks (VeltoApplicationCore& core)
{
    std::vector<float> input (blockSize), left (blockSize), right (blockSize), result;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            input[static_cast<size_t> (i)] = std::sin (0.01f * static_cast<float> (block * blockSize + i));
        core.processRoutedStereo (input.data(), input.data(), left.data(), right.data(), blockSize);
        result.insert (result.end(), left.begin(), left.end());
        result.insert (result.end(), right.begin(), right.end());
    }
    return result;
}

float uniform (std::mt19937& random)
{
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

/** Steps the two threads through the interleavings together, each numbered by its seed: the
    main thread opens one, the audio thread plays in it until the main thread has closed it,
    then reports it finished. */
struct Rounds
{
    static constexpr uint32_t stop = 0xffffffff;

    std::atomic<uint32_t> opened { 0 };
    std::atomic<uint32_t> playing { 0 };
    std::atomic<uint32_t> closed { 0 };
    std::atomic<uint32_t> finished { 0 };

    static void waitFor (const std::atomic<uint32_t>& counter, uint32_t round)
    {
        while (counter.load (std::memory_order_acquire) < round)
            std::this_thread::yield();
    }
};

/** The host's audio thread in one round: echoes, then (with automation) a few automation
    values while the main thread is busy, then a short block, until the main thread is done and
    everything is echoed; then one more block, which applies what waited for the main thread. */
void playRound (VeltoApplicationCore& core, EchoingHost& host, Rounds& rounds, uint32_t seed, bool automation)
{
    constexpr int frames = 64;
    std::mt19937 random (seed);
    std::vector<float> input (frames, 0.25f), left (frames), right (frames);
    const float* inputs[] = { input.data(), input.data() };
    float* outputs[] = { left.data(), right.data() };
    for (bool last = false; ! last;)
    {
        const bool mainThreadBusy = rounds.closed.load (std::memory_order_acquire) < seed;
        last = ! mainThreadBusy && host.allEchoed();
        int index = 0;
        float value = 0.0f;
        while (host.takeEcho (index, value))
            core.processParameterChange (index, value);
        for (int n = automation && mainThreadBusy ? static_cast<int> (random() % 6) : 0; n > 0; --n)
            core.processParameterChange (static_cast<int> (random() % VeltoApplicationCore::parameterCount), uniform (random));
        core.process (inputs, outputs, 2, 2, frames);
        rounds.playing.store (seed, std::memory_order_release);
    }
}

void playRounds (VeltoApplicationCore& core, EchoingHost& host, Rounds& rounds, bool automation)
{
    for (uint32_t seed = 1;; ++seed)
    {
        Rounds::waitFor (rounds.opened, seed);
        if (rounds.opened.load (std::memory_order_acquire) == Rounds::stop)
            return;
        playRound (core, host, rounds, seed, automation);
        rounds.finished.store (seed, std::memory_order_release);
    }
}

/** The main thread: program changes, editor edits (which the host echoes) and saved states;
    the last step a program change, which nothing on the audio thread follows but echoes. */
void editAndSave (VeltoApplicationCore& core, uint32_t seed)
{
    std::mt19937 random (seed);
    AudioApplicationCore::ByteBlock state (0);
    constexpr int steps = 6;
    for (int step = 1; step <= steps; ++step)
    {
        const int index = static_cast<int> (random() % VeltoApplicationCore::parameterCount);
        switch (step == steps ? 0 : random() % 3)
        {
            case 0:
                core.selectProgram (static_cast<int> (random() % static_cast<uint32_t> (core.getProgramCount())), true);
                break;
            case 1:
                core.beginEdit (index);
                core.setParameterAndNotifyHost (index, uniform (random));
                core.endEdit (index);
                break;
            default:
                core.getState (state, true);
                break;
        }
    }
}

using LastValues = std::array<float, VeltoApplicationCore::parameterCount>;

/** The main thread dragging controls as fast as it can, each drag a few values that the host
    echoes while it goes on, some undone and redone at once, with states saved between. Answers
    the last value set for each parameter, or -1 for one it left alone. */
LastValues dragAndSave (VeltoApplicationCore& core, uint32_t seed)
{
    // Not the "Solo"s: turning one on turns the other off, which is no value set.
    constexpr int dragged[] = { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20 };
    std::mt19937 random (seed);
    LastValues last;
    last.fill (-1.0f);
    AudioApplicationCore::ByteBlock state (0);
    for (int drag = 0; drag < 8; ++drag)
    {
        const int index = dragged[random() % std::size (dragged)];
        core.beginEdit (index);
        for (int n = 2 + static_cast<int> (random() % 4); n > 0; --n)
        {
            last[static_cast<size_t> (index)] = uniform (random);
            core.setParameterAndNotifyHost (index, last[static_cast<size_t> (index)]);
        }
        core.endEdit (index);
        if (random() % 2 == 0)
        {
            core.getUndoRedoHandler().undo();
            core.getUndoRedoHandler().redo();
        }
        core.getState (state, true);
    }
    return last;
}
}

TEST (VeltoApplicationCoreConcurrencyTest, TwoApplicationsProcessIndependentlyOnTwoThreads)
{
    auto first = stereoCore();
    auto second = stereoCore();
    auto reference = stereoCore();
    const std::vector<float> expected = runBlocks (*reference);

    std::vector<float> firstResult, secondResult;
    std::thread a ([&] { firstResult = runBlocks (*first); });
    std::thread b ([&] { secondResult = runBlocks (*second); });
    a.join();
    b.join();
    EXPECT_EQ (firstResult, expected);
    EXPECT_EQ (secondResult, expected);
}

TEST (VeltoApplicationCoreConcurrencyTest, AutomationWhileTheMainThreadAppliesPrograms)
{
    // Every seed an interleaving of its own; under a host (edits reach the processing as the
    // host's echo) and without one (edits reach it at once).
    const auto host = std::make_unique<EchoingHost>();
    auto core = stereoCore();
    core->setHostHandler (host.get());
    Rounds rounds;
    std::thread audio ([&] { playRounds (*core, *host, rounds, true); });

    std::string failure;
    for (uint32_t seed = 1; seed <= 40 && failure.empty(); ++seed)
    {
        core->setHostDriven (seed % 2 == 0);
        rounds.opened.store (seed, std::memory_order_release);
        Rounds::waitFor (rounds.playing, seed);
        editAndSave (*core, 1000 + seed);
        rounds.closed.store (seed, std::memory_order_release);
        Rounds::waitFor (rounds.finished, seed);

        AudioApplicationCore::ByteBlock state (0);
        core->getState (state, true);
        failure = differencesBetweenPlayedAndSaved (*core);
        const Program& program = core->getCurrentProgram();
        if (program.getParameterValue (7) >= 0.5f && program.getParameterValue (15) >= 0.5f)
            failure += "both solos on\n";
        if (! failure.empty())
            failure = "seed " + std::to_string (seed) + ":\n" + failure;
    }
    rounds.opened.store (Rounds::stop, std::memory_order_release);
    audio.join();
    EXPECT_EQ (failure, "");
}

TEST (VeltoApplicationCoreConcurrencyTest, DragsTheHostEchoesPlayAndSaveTheLastValueSet)
{
    // Every seed an interleaving of its own: the host echoes each drag's values while the main
    // thread drags on, ends the drag, undoes and redoes it.
    const auto host = std::make_unique<EchoingHost>();
    auto core = stereoCore();
    core->setHostHandler (host.get());
    core->setHostDriven (true);
    Rounds rounds;
    std::thread audio ([&] { playRounds (*core, *host, rounds, false); });

    std::string failure;
    for (uint32_t seed = 1; seed <= 40 && failure.empty(); ++seed)
    {
        rounds.opened.store (seed, std::memory_order_release);
        Rounds::waitFor (rounds.playing, seed);
        const LastValues last = dragAndSave (*core, 2000 + seed);
        rounds.closed.store (seed, std::memory_order_release);
        Rounds::waitFor (rounds.finished, seed);

        AudioApplicationCore::ByteBlock state (0);
        core->getState (state, true);
        failure = differencesBetweenPlayedAndSaved (*core);
        for (int index = 0; index < VeltoApplicationCore::parameterCount; ++index)
        {
            const float set = last[static_cast<size_t> (index)];
            const float saved = core->getCurrentProgram().getParameterValue (index);
            if (set >= 0.0f && saved != set)
                failure += core->getParameter (index)->getName().toStdString() + ": saved " + std::to_string (saved)
                           + ", last set " + std::to_string (set) + "\n";
        }
        if (! failure.empty())
            failure = "seed " + std::to_string (seed) + ":\n" + failure;
    }
    rounds.opened.store (Rounds::stop, std::memory_order_release);
    audio.join();
    EXPECT_EQ (failure, "");
}
