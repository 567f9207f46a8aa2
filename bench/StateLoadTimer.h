#pragma once

#include "engine/VeltoApplicationCore.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

/**
    Loads states into a product core as a host does while its audio thread runs: the audio thread
    processes Stereo blocks back to back and times each one; the main thread sets a state that
    names two response files and waits for the first block that started after it, which plays
    them. A load's time runs from the state to the end of that block.

    Beside the clock, each block and each state's setting is also timed in its thread's CPU time:
    on a machine shared with other work the clock also counts the time the system gave others.
*/
class StateLoadTimer
{
public:
    StateLoadTimer (double sampleRate, int blockSize)
        : frames (blockSize), core (std::make_unique<VeltoApplicationCore>()),
          left (size_t (blockSize)), right (size_t (blockSize)), outLeft (size_t (blockSize)), outRight (size_t (blockSize))
    {
        core->setSampleRate (float (sampleRate));
        core->setBlockSize (blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            left[size_t (i)] = 0.5f * float ((i * 7919) % 64 - 32) / 32.0f;
            right[size_t (i)] = 0.5f * float ((i * 104729) % 64 - 32) / 32.0f;
        }
    }

    ~StateLoadTimer() { stop(); }

    /** The bank text of a core playing the two files in Stereo. Made at a block size whose
        convolvers are built without timing plans, so that no load to be timed finds them timed. */
    static std::unique_ptr<AudioApplicationCore::ByteBlock> stateNaming (const char* first, const char* second)
    {
        VeltoApplicationCore source;
        source.setBlockSize (8192);
        source.setParameterNotify (VeltoApplicationCore::mode, 1.0f);
        source.setMetadata ("IRPath0", Variant (String (first)), true);
        source.setMetadata ("IRPath1", Variant (String (second)), true);
        auto state = std::make_unique<AudioApplicationCore::ByteBlock> (0);
        source.getState (*state, false);
        return state;
    }

    void start()
    {
        running.store (true);
        audio = std::thread ([this] { runBlocks(); });
        while (completed.load() < warmUpBlocks)
            std::this_thread::yield();
    }

    void stop()
    {
        running.store (false);
        if (audio.joinable())
            audio.join();
    }

    struct Load
    {
        double milliseconds;      // from the state to the end of the first block that plays it
        double cpuMilliseconds;   // of this thread, setting the state
    };

    /** Sets the state and waits for the first block that plays it. */
    Load load (const AudioApplicationCore::ByteBlock& state)
    {
        const auto begin = Clock::now();
        const double cpuBegin = threadCpuMicroseconds();
        loading.store (true);
        core->setState (state, false);
        const double cpu = threadCpuMicroseconds() - cpuBegin;
        const long after = started.load();
        while (completed.load() <= after)
            std::this_thread::yield();
        loading.store (false);
        return { std::chrono::duration<double, std::milli> (Clock::now() - begin).count(), cpu / 1000.0 };
    }

    /** After stop(): the median block outside loads and the slowest one during them, in us, by the
        clock and in the audio thread's CPU time. */
    double medianBlock() const { return median (quiet); }
    double slowestBlockDuringLoads() const { return slowest (during); }
    double medianBlockCpu() const { return median (quietCpu); }
    double slowestBlockCpuDuringLoads() const { return slowest (duringCpu); }

    static double threadCpuMicroseconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return double (now.tv_sec) * 1.0e6 + double (now.tv_nsec) * 1.0e-3;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr long warmUpBlocks = 64;

    static double slowest (const std::vector<double>& values)
    {
        return values.empty() ? 0.0 : *std::max_element (values.begin(), values.end());
    }

    static double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::nth_element (values.begin(), values.begin() + long (values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    void runBlocks()
    {
        for (auto* times : { &quiet, &during, &quietCpu, &duringCpu })
            times->reserve (1 << 20);
        while (running.load (std::memory_order_relaxed))
        {
            const bool inLoad = loading.load();
            started.fetch_add (1);
            const double cpuBegin = threadCpuMicroseconds();
            const auto begin = Clock::now();
            core->processRoutedStereo (left.data(), right.data(), outLeft.data(), outRight.data(), frames);
            const double time = std::chrono::duration<double, std::micro> (Clock::now() - begin).count();
            const double cpu = threadCpuMicroseconds() - cpuBegin;
            if (completed.fetch_add (1) >= warmUpBlocks && quiet.size() < quiet.capacity() && during.size() < during.capacity())
            {
                (inLoad ? during : quiet).push_back (time);
                (inLoad ? duringCpu : quietCpu).push_back (cpu);
            }
        }
    }

    int frames;
    std::unique_ptr<VeltoApplicationCore> core;
    std::vector<float> left, right, outLeft, outRight;
    std::vector<double> quiet, during, quietCpu, duringCpu;
    std::atomic<bool> running { false }, loading { false };
    std::atomic<long> started { 0 }, completed { 0 };
    std::thread audio;
};
