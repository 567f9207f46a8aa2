#pragma once

#include "engine/VeltoApplicationCore.h"

#include "bench/VeltoStateText.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/**
    Loads states into a product core as a host does while its audio thread runs: the audio thread
    processes Stereo blocks back to back and times each one; the main thread sets a state that
    names two response files and waits for the first block that started after it, which plays
    them. A load's time runs from the state to the end of that block.

    Beside the clock, each block and each state's setting is also timed in its thread's CPU time:
    on a machine shared with other work the clock also counts the time the system gave others.
    A virtual machine also adds rare slow blocks of its own to any work: after the loads, as many
    quiet blocks run as ran during them, and the blocks that first play each state are kept apart,
    to tell what a load adds from what the machine does.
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

    /** How many blocks from the first that plays a state count as playing it first. */
    static constexpr int playingBlocks = 4;

    /** The bank text of the two files played in Stereo (veltoBankText). */
    static std::unique_ptr<AudioApplicationCore::ByteBlock> stateNaming (const char* first, const char* second)
    {
        const std::string text = veltoBankText (first, second);
        auto state = std::make_unique<AudioApplicationCore::ByteBlock> (int64_t (text.size()));
        std::memcpy (state->data, text.data(), text.size());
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

    /** Sets the state and waits for the first block that plays it; false in place of the times
        where the core refused the state. */
    Load load (const AudioApplicationCore::ByteBlock& state)
    {
        const auto begin = Clock::now();
        const double cpuBegin = threadCpuMicroseconds();
        loading.store (true);
        accepted = core->setState (state, false).success && accepted;
        const double settingCpu = threadCpuMicroseconds() - cpuBegin;
        const long after = started.load();
        firstPlaying.push_back (after);
        while (completed.load() <= after)
            std::this_thread::yield();
        loading.store (false);
        const double milliseconds = std::chrono::duration<double, std::milli> (Clock::now() - begin).count();
        loadingTime += milliseconds;
        return { milliseconds, settingCpu / 1000.0 };
    }

    /** Lets the audio thread run quiet blocks for as long as the loads took, then stops it. */
    void stopAfterAsManyQuietBlocks()
    {
        std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (loadingTime));
        stop();
    }

    /** Whether the core took every state it was given. */
    bool tookEveryState() const { return accepted; }

    /** After stop(): whether an impulse on each channel now comes out as a response longer than
        the unit impulse of an empty slot, as the files give. */
    bool playsResponses()
    {
        std::vector<float> silence (size_t (frames), 0.0f), impulse (silence);
        impulse[0] = 1.0f;
        core->reset();
        double late[2] = {};
        for (int done = 0; done < 4096; done += frames)
        {
            const float* in = done == 0 ? impulse.data() : silence.data();
            core->processRoutedStereo (in, in, outLeft.data(), outRight.data(), frames);
            for (int i = 0; i < frames; ++i)
            {
                late[0] += done + i >= 1024 ? std::abs (outLeft[size_t (i)]) : 0.0;
                late[1] += done + i >= 1024 ? std::abs (outRight[size_t (i)]) : 0.0;
            }
        }
        return late[0] > 0.0 && late[1] > 0.0;
    }

    /** After stop(): the median block outside loads and the slowest one during them, in us, by the
        clock and in the audio thread's CPU time. */
    double medianBlock() const { return median (select (clock, false)); }
    double slowestBlockDuringLoads() const { return slowest (select (clock, true)); }
    double medianBlockCpu() const { return median (select (cpu, false)); }
    double slowestBlockCpuDuringLoads() const { return slowest (select (cpu, true)); }
    /** The same for as many quiet blocks as ran during the loads, the last ones: what the machine
        adds to blocks anyway. */
    double slowestQuietBlockCpu() const { return slowest (lastQuietBlocksCpu()); }
    /** The share of blocks, in per cent, whose CPU time exceeds times the median: during the loads,
        and in as many quiet blocks. The slowest of two equal sets drawn from one spread of times
        falls in either about as often; their shares of slow blocks tell the two apart. */
    double slowBlockShareDuringLoads (double times) const { return shareAbove (select (cpu, true), times * medianBlockCpu()); }
    double slowQuietBlockShare (double times) const { return shareAbove (lastQuietBlocksCpu(), times * medianBlockCpu()); }
    /** The slowest CPU time of the first blocks that play each state: the work a load leaves to
        the audio thread, where the new responses' data is not yet in its caches. */
    double slowestFirstPlayingBlockCpu() const
    {
        double slowestTime = 0.0;
        for (const long first : firstPlaying)
            for (long block = first - warmUpBlocks; block < first - warmUpBlocks + playingBlocks; ++block)
                if (block >= 0 && block < long (cpu.size()))
                    slowestTime = std::max (slowestTime, cpu[size_t (block)]);
        return slowestTime;
    }

    static double threadCpuMicroseconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return double (now.tv_sec) * 1.0e6 + double (now.tv_nsec) * 1.0e-3;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr long warmUpBlocks = 64;

    std::vector<double> select (const std::vector<double>& times, bool duringLoads) const
    {
        std::vector<double> chosen;
        for (size_t block = 0; block < times.size(); ++block)
            if (inLoad[block] == duringLoads)
                chosen.push_back (times[block]);
        return chosen;
    }

    std::vector<double> lastQuietBlocksCpu() const
    {
        const auto quiet = select (cpu, false);
        const auto count = std::min (quiet.size(), select (cpu, true).size());
        return std::vector<double> (quiet.end() - long (count), quiet.end());
    }

    static double shareAbove (const std::vector<double>& values, double limit)
    {
        if (values.empty())
            return 0.0;
        return 100.0 * double (std::count_if (values.begin(), values.end(), [limit] (double v) { return v > limit; })) / double (values.size());
    }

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
        // Well under glibc's largest mmap threshold (32 MiB): freeing a block that size raises the
        // threshold and so changes where every later load in the process gets its memory.
        constexpr size_t capacity = 1 << 20;
        clock.reserve (capacity);
        cpu.reserve (capacity);
        inLoad.reserve (capacity);
        while (running.load (std::memory_order_relaxed))
        {
            const bool duringLoad = loading.load();
            started.fetch_add (1);
            const double cpuBegin = threadCpuMicroseconds();
            const auto begin = Clock::now();
            core->processRoutedStereo (left.data(), right.data(), outLeft.data(), outRight.data(), frames);
            const double time = std::chrono::duration<double, std::micro> (Clock::now() - begin).count();
            const double cpuTime = threadCpuMicroseconds() - cpuBegin;
            if (completed.fetch_add (1) >= warmUpBlocks && clock.size() < capacity)
            {
                clock.push_back (time);
                cpu.push_back (cpuTime);
                inLoad.push_back (duringLoad);
            }
        }
    }

    int frames;
    std::unique_ptr<VeltoApplicationCore> core;
    std::vector<float> left, right, outLeft, outRight;
    // Per block after the warm-up, in the order they ran.
    std::vector<double> clock, cpu;
    std::vector<bool> inLoad;
    std::vector<long> firstPlaying;   // the number of the first block that plays each state
    double loadingTime = 0.0;         // ms
    std::atomic<bool> running { false }, loading { false };
    bool accepted = true;
    std::atomic<long> started { 0 }, completed { 0 };
    std::thread audio;
};
