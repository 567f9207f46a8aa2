#include "engine/PlayedAndSaved.h"
#include "engine/VeltoApplicationCore.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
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

/** A host that sends every edit it hears of back to the processing on the audio thread, as a
    host's echo of an editor edit; a single-writer, single-reader ring. */
class EchoingHost : public AudioApplicationHostHandler
{
public:
    /** Audio thread: the next echo, if any. */
    bool takeEcho (int& index, float& value)
    {
        const uint32_t read = taken.load (std::memory_order_relaxed);
        if (read == sent.load (std::memory_order_acquire))
            return false;
        index = echoes[read % echoes.size()].first;
        value = echoes[read % echoes.size()].second;
        taken.store (read + 1, std::memory_order_release);
        return true;
    }

    bool allEchoed() const { return taken.load (std::memory_order_acquire) == sent.load (std::memory_order_acquire); }

    void performEdit (int index, float value) override
    {
        const uint32_t write = sent.load (std::memory_order_relaxed);
        while (write - taken.load (std::memory_order_acquire) == echoes.size())
            std::this_thread::yield();
        echoes[write % echoes.size()] = { index, value };
        sent.store (write + 1, std::memory_order_release);
    }

    bool getTimeInfo (TimeInfo&) override { return false; }
    bool getTempoAndTimeSignature (TempoInfo&) override { return false; }
    void beginEdit (int) override {}
    void endEdit (int) override {}
    void latencyChanged (int) override {}
    void tailChanged (int) override {}
    void markDirty() override {}
    Result setAudioDeviceSettings (const AudioDeviceProperties&, const AudioDeviceProperties&, const AudioDeviceSettings&) override
    {
        return operationNotSupported();
    }
    Result getAudioDeviceSettings (AudioDeviceProperties&, AudioDeviceProperties&, AudioDeviceSettings&) override
    {
        return operationNotSupported();
    }
    AudioDeviceProvider* getAudioDeviceProvider() override { return nullptr; }

private:
    std::array<std::pair<int, float>, 256> echoes {};
    std::atomic<uint32_t> sent { 0 };
    std::atomic<uint32_t> taken { 0 };
};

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

/** The host's audio thread in one round: echoes, then a few automation values while the main
    thread is busy, then a short block, until the main thread is done and everything is echoed;
    then one more block, which applies what waited for the main thread. */
void playRound (VeltoApplicationCore& core, EchoingHost& host, Rounds& rounds, uint32_t seed)
{
    constexpr int frames = 64;
    std::mt19937 random (seed);
    std::vector<float> input (frames, 0.25f), left (frames), right (frames);
    const float* inputs[] = { input.data(), input.data() };
    float* outputs[] = { left.data(), right.data() };
    for (bool last = false; ! last;)
    {
        const bool automating = rounds.closed.load (std::memory_order_acquire) < seed;
        last = ! automating && host.allEchoed();
        int index = 0;
        float value = 0.0f;
        while (host.takeEcho (index, value))
            core.processParameterChange (index, value);
        for (int n = automating ? static_cast<int> (random() % 6) : 0; n > 0; --n)
            core.processParameterChange (static_cast<int> (random() % VeltoApplicationCore::parameterCount), uniform (random));
        core.process (inputs, outputs, 2, 2, frames);
        rounds.playing.store (seed, std::memory_order_release);
    }
}

void playRounds (VeltoApplicationCore& core, EchoingHost& host, Rounds& rounds)
{
    for (uint32_t seed = 1;; ++seed)
    {
        Rounds::waitFor (rounds.opened, seed);
        if (rounds.opened.load (std::memory_order_acquire) == Rounds::stop)
            return;
        playRound (core, host, rounds, seed);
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
    std::thread audio ([&] { playRounds (*core, *host, rounds); });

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
