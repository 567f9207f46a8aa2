// Loading cabinet impulse responses as a host does, first: a state naming two response files set
// on the product core while its audio thread plays Stereo blocks of 64 frames back to back, timed
// to the end of the first block that plays them. The very first load of a process (48 kHz files
// at 48 kHz; then, each in a fresh process of its own, at other block sizes, and the 44.1 kHz files
// at 192 kHz in five processes one after the other, judged by their median), then rounds over pairs
// of files: 20000-frame files at 48 kHz and at 44.1 kHz
// (resampled) for a 48 kHz engine, the 44.1 kHz ones for a 192 kHz engine, and files of several
// lengths as a folder holds them; the median and slowest load, and against the audio thread's
// median block the first blocks that play each state, the slowest during the loads and the
// slowest of as many quiet blocks after them.
//
// Then the preparation's stages, as the engine runs them when a file is picked or the host's rate
// changes: a 20000-frame stereo 24-bit 44.1 kHz file read, resampled to 44.1, 48 and 192 kHz,
// normalised, and given to the slot's four cabinet processors at block size 64 (four convolver
// builds). Each stage is measured alone and the whole as the engine runs it; after the usual
// benchmark lines a table shows the stages, their sum and the whole.
//
// The run exits non-zero when the prepared response is wrong (length, absolute sum), when a load
// misses its target (first load <= 25 ms, <= 40 ms at 192 kHz as the median of the five; median
// <= 5 ms at 48 kHz, <= 10 ms resampled, <= 40 ms at 192 kHz; no block that a load slows beyond twice
// the median block) or when the whole
// preparation takes more than 1.15 times its stages, unless --report-target-misses is given (for
// machines too busy to hold a measurement still). Needs two cores for the block check.

#include "dsp/audiofile/AudioFile.h"
#include "engine/IRCabinetProcessor.h"
#include "engine/PreparedImpulseResponse.h"
#include "platform/resample/ResampleImpulseResponse.h"

#include "bench/BenchmarkSupport.h"
#include "bench/NoiseResponseFiles.h"
#include "bench/StateLoadTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr uint32_t frames = 20000;
    constexpr int fileRate = 44100;
    constexpr int blockSize = 64;
    constexpr int channelsPerSlot = 4;
    constexpr double wholeOverStagesLimit = 1.15;
    const double engineRates[] = { 44100.0, 48000.0, 192000.0 };
    const int expectedLengths[] = { 20000, 21769, 87075 };

    std::string responsePath;

    int resampledLength (double engineRate)
    {
        const float ratio = float (engineRate) / float (fileRate);
        return engineRate == fileRate ? int (frames) : int (float (frames) * ratio) + 1;
    }

    std::vector<float> leftChannel()
    {
        AudioFile file;
        file.read (responsePath.c_str(), 0, frames, false);
        const float* left = file.channelData (0, false);
        return std::vector<float> (left, left + file.frameCount());
    }

    std::vector<float> resampledLeft (double engineRate)
    {
        const std::vector<float> left = leftChannel();
        std::vector<float> out (size_t (resampledLength (engineRate)));
        if (engineRate == fileRate)
            return left;
        resampleImpulseResponse (left.data(), int (left.size()), out.data(), int (out.size()), fileRate, engineRate);
        return out;
    }

    /** The slot's four cabinet processors: live left and right, consolidation left and right. */
    struct Slot
    {
        std::unique_ptr<IRCabinetProcessor<float>> channels[channelsPerSlot];

        explicit Slot (double engineRate)
        {
            for (auto& channel : channels)
            {
                channel = std::make_unique<IRCabinetProcessor<float>> (float (engineRate));
                channel->setBlockSize (blockSize);
            }
        }

        bool give (const float* samples, int length)
        {
            bool built = true;
            for (auto& channel : channels)
                built = channel->setImpulseResponse (samples, length) && built;
            return built;
        }
    };

    void read (benchmark::State& state, double)
    {
        for (auto _ : state)
        {
            AudioFile file;
            file.read (responsePath.c_str(), 0, frames, true);
            file.read (responsePath.c_str(), 0, frames, false);
            benchmark::DoNotOptimize (file.channelData (0, false));
        }
    }

    void resample (benchmark::State& state, double engineRate)
    {
        const std::vector<float> left = leftChannel();
        std::vector<float> out (size_t (resampledLength (engineRate)));
        for (auto _ : state)
        {
            if (engineRate != fileRate)
                resampleImpulseResponse (left.data(), int (left.size()), out.data(), int (out.size()), fileRate, engineRate);
            benchmark::DoNotOptimize (out.data());
        }
    }

    void normalise (benchmark::State& state, double engineRate)
    {
        std::vector<float> response = resampledLeft (engineRate);
        for (auto _ : state)
        {
            PreparedImpulseResponse::normalise (response.data(), int (response.size()));
            benchmark::DoNotOptimize (response.data());
        }
    }

    void builds (benchmark::State& state, double engineRate)
    {
        std::vector<float> response = resampledLeft (engineRate);
        PreparedImpulseResponse::normalise (response.data(), int (response.size()));
        auto slot = std::make_unique<Slot> (engineRate);
        for (auto _ : state)
            slot->give (response.data(), int (response.size()));
    }

    void whole (benchmark::State& state, double engineRate)
    {
        auto slot = std::make_unique<Slot> (engineRate);
        for (auto _ : state)
        {
            PreparedImpulseResponse response;
            response.prepare (responsePath.c_str(), engineRate);
            slot->give (response.getSamples(), response.getLength());
        }
    }

    // ---- loading as a host does ----

    constexpr int loadBlockSize = 64;
    constexpr int loadRounds = 3;   // each pair of files loaded this often in a row of the table
    constexpr int folderFiles = 8;
    constexpr double firstLoadTarget = 25.0, slowBlockLimit = 2.0;
    constexpr int firstLoadsAt192 = 5;   // processes whose first loads at 192 kHz give the median

    /** Files loaded in pairs: 0 and 1, 2 and 3, ... */
    using Paths = std::vector<std::string>;

    Paths pathsOf (const NoiseResponseFiles& files, int count)
    {
        Paths paths;
        for (int i = 0; i < count; ++i)
            paths.push_back (files.path (i));
        return paths;
    }

    struct LoadRow
    {
        const char* name;
        double engineRate;
        Paths files;
        double targetMilliseconds;
    };

    double medianOf (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    struct LoadTimes
    {
        std::vector<double> loads, cpu;
        double medianBlock = 0, slowestBlock = 0, medianBlockCpu = 0, slowestBlockCpu = 0, slowestQuietBlockCpu = 0,
               slowestFirstPlayingCpu = 0, slowShareDuringLoads = 0, slowQuietShare = 0;
        bool played = false;   // every state was taken, and the last one's files play
    };

    LoadTimes timeLoads (double engineRate, const Paths& files, int pairs, int rounds, int blockFrames = loadBlockSize)
    {
        std::vector<std::unique_ptr<AudioApplicationCore::ByteBlock>> states;
        for (int pair = 0; pair < pairs; ++pair)
            states.push_back (StateLoadTimer::stateNaming (files[size_t (2 * pair)].c_str(), files[size_t (2 * pair + 1)].c_str()));

        LoadTimes times;
        StateLoadTimer timer (engineRate, blockFrames);
        timer.start();
        for (int round = 0; round < rounds; ++round)
        {
            for (const auto& state : states)
            {
                const auto load = timer.load (*state);
                times.loads.push_back (load.milliseconds);
                times.cpu.push_back (load.cpuMilliseconds);
            }
        }
        timer.stopAfterAsManyQuietBlocks();
        times.played = timer.tookEveryState() && timer.playsResponses();
        times.medianBlock = timer.medianBlock();
        times.slowestBlock = timer.slowestBlockDuringLoads();
        times.medianBlockCpu = timer.medianBlockCpu();
        times.slowestBlockCpu = timer.slowestBlockCpuDuringLoads();
        times.slowestQuietBlockCpu = timer.slowestQuietBlockCpu();
        times.slowestFirstPlayingCpu = timer.slowestFirstPlayingBlockCpu();
        times.slowShareDuringLoads = timer.slowBlockShareDuringLoads (slowBlockLimit);
        times.slowQuietShare = timer.slowQuietBlockShare (slowBlockLimit);
        return times;
    }

    /** The load's clock time is the target's; its CPU time and the blocks' show what a busy
        machine added. A block is judged by its CPU time: the system may take the processor from any.
        This machine's own rare slow blocks come to any work, loading or not: a load keeps its blocks
        when the first blocks that play each state take at most twice the median block and no block
        during the loads is slower than both twice the median and the slowest of as many quiet ones. */
    bool printLoad (const char* name, const LoadTimes& times, double target, bool& right)
    {
        if (! times.played)
        {
            std::printf ("%s: WRONG OUTPUT, the states' responses do not play\n", name);
            right = false;
        }
        const double load = medianOf (times.loads), cpu = medianOf (times.cpu);
        const double median = times.medianBlockCpu;
        const bool blocksKept = times.slowestFirstPlayingCpu <= slowBlockLimit * median
                                && times.slowestBlockCpu <= std::max (slowBlockLimit * median, times.slowestQuietBlockCpu);
        const bool met = load <= target && blocksKept;
        std::printf ("%-28s %7.2f %7.2f %7.2f %6.0f | %6.2f %7.2f | %6.2f %7.2f %7.2f %7.2f | %6.2f %6.2f | %7.0f%s\n", name, load,
                     *std::min_element (times.loads.begin(), times.loads.end()), *std::max_element (times.loads.begin(), times.loads.end()),
                     target, cpu, *std::max_element (times.cpu.begin(), times.cpu.end()), median,
                     times.slowestFirstPlayingCpu / median, times.slowestBlockCpu / median, times.slowestQuietBlockCpu / median,
                     times.slowShareDuringLoads, times.slowQuietShare,
                     times.slowestBlock, met ? "" : "  (missed)");
        return met;
    }

    struct FirstLoadRow
    {
        const char* name;
        double engineRate;
        int blockFrames;
        double targetMilliseconds;
    };

    /** A first load in a process of its own, forked before this one has built any convolver, so
        that nothing it keeps for the process is there yet: whether it met its target, and its ms
        by the clock (0 where the process failed). */
    bool printFirstLoad (const FirstLoadRow& row, const Paths& files, bool& right, double& milliseconds)
    {
        milliseconds = 0;
        int results[2] = { -1, -1 };
        if (pipe (results) != 0)
        {
            right = false;
            return false;
        }
        std::fflush (stdout);
        const pid_t child = fork();
        if (child == 0)
        {
            close (results[0]);
            bool childRight = true;
            const LoadTimes times = timeLoads (row.engineRate, files, 1, 1, row.blockFrames);
            const bool met = printLoad (row.name, times, row.targetMilliseconds, childRight);
            std::fflush (stdout);
            const double load = times.loads.empty() ? 0.0 : times.loads.front();
            const bool sent = ::write (results[1], &load, sizeof load) == ssize_t (sizeof load);
            _exit ((met ? 0 : 1) | (childRight && sent ? 0 : 2));
        }
        close (results[1]);
        double load = 0;
        const bool received = child > 0 && ::read (results[0], &load, sizeof load) == ssize_t (sizeof load);
        close (results[0]);
        int status = 0;
        if (child < 0 || waitpid (child, &status, 0) != child || ! WIFEXITED (status) || ! received)
        {
            std::printf ("%s: the process that loads it failed\n", row.name);
            right = false;
            return false;
        }
        milliseconds = load;
        right = right && (WEXITSTATUS (status) & 2) == 0;
        return (WEXITSTATUS (status) & 1) == 0;
    }

    /** First loads, each in a process of its own, one after the other: the target is the
        median's, as single first loads on a shared machine fall far on either side of it. */
    bool printFirstLoads (const FirstLoadRow& row, int processes, const Paths& files, bool& right)
    {
        std::vector<double> loads;
        for (int i = 0; i < processes; ++i)
        {
            double load = 0;
            printFirstLoad (row, files, right, load);
            loads.push_back (load);
        }
        const double median = medianOf (loads);
        const bool met = median <= row.targetMilliseconds;
        std::printf ("%-28s %7.2f %7.2f %7.2f %6.0f   the median of %d processes%s\n", row.name, median,
                     *std::min_element (loads.begin(), loads.end()), *std::max_element (loads.begin(), loads.end()),
                     row.targetMilliseconds, processes, met ? "" : "  (missed)");
        return met;
    }

    /** The first loads, each in a process of its own, then the rounds; the number of rows that
        missed a target. */
    int printLoads (const Paths& at48, const Paths& at44, const Paths& folder, bool& right)
    {
        std::printf ("Loading two responses: a state naming two files, to the end of the first block that plays them\n"
                     "(block size %d unless named, Stereo, the audio thread running blocks back to back beside the loading thread).\n"
                     "load: median, fastest and slowest ms by the clock, and the target; cpu: the loading thread's CPU ms\n"
                     "setting the state, median and slowest; blocks, in the audio thread's CPU time: its median block in us,\n"
                     "then as multiples of it the slowest of the first %d blocks that play each state (target <= %.0f), the\n"
                     "slowest during the loads and the slowest of as many quiet blocks after them (what this machine adds to\n"
                     "any work); slow %%: the share of blocks over %.0f times the median during the loads and in as many\n"
                     "quiet blocks; last the slowest block during the loads by the clock, in us\n\n",
                     loadBlockSize, StateLoadTimer::playingBlocks, slowBlockLimit, slowBlockLimit);
        std::printf ("%-28s %7s %7s %7s %6s | %6s %7s | %6s %7s %7s %7s | %13s | %7s\n", "", "load", "fastest", "slowest", "target",
                     "cpu", "slowest", "block", "playing", "loading", "quiet", "slow % ld  qt", "clock");

        int misses = 0;
        const FirstLoadRow firstRows[] = {
            { "first in the process", 48000.0, loadBlockSize, firstLoadTarget },
            { "first, block size 32", 48000.0, 32, firstLoadTarget },
            { "first, block size 128", 48000.0, 128, firstLoadTarget },
            { "first, block size 256", 48000.0, 256, firstLoadTarget },
            { "first, block size 1024", 48000.0, 1024, firstLoadTarget },
        };
        for (const auto& row : firstRows)
        {
            double load = 0;
            misses += printFirstLoad (row, at48, right, load) ? 0 : 1;
        }
        misses += printFirstLoads ({ "first, 44.1 kHz at 192 kHz", 192000.0, loadBlockSize, 40.0 }, firstLoadsAt192, at44, right) ? 0 : 1;
        // This process's own first load, as before the rounds that follow: they time later loads.
        timeLoads (48000.0, at48, 1, 1);

        const LoadRow rows[] = {
            { "48 kHz files at 48 kHz", 48000.0, at48, 5.0 },
            { "44.1 kHz files at 48 kHz", 48000.0, at44, 10.0 },
            { "44.1 kHz files at 192 kHz", 192000.0, at44, 40.0 },
            { "folder of lengths, 48 kHz", 48000.0, folder, 5.0 },
        };
        for (const auto& row : rows)
        {
            misses += printLoad (row.name, timeLoads (row.engineRate, row.files, folderFiles / 2, loadRounds), row.targetMilliseconds, right) ? 0 : 1;
        }
        std::printf ("\n");
        std::fflush (stdout);
        return misses;
    }

    const char* const stageNames[] = { "read", "resample", "normalise", "builds", "whole" };

    std::string nameOf (const char* stage, double engineRate)
    {
        return std::string (stage) + "/rate:" + std::to_string (int (engineRate));
    }

    void registerBenchmarks()
    {
        void (*const stages[]) (benchmark::State&, double) = { read, resample, normalise, builds, whole };
        for (const double engineRate : engineRates)
            for (size_t stage = 0; stage < 5; ++stage)
                benchmark::RegisterBenchmark (nameOf (stageNames[stage], engineRate).c_str(), stages[stage], engineRate)
                    ->Unit (benchmark::kMillisecond);
    }

    /** The prepared response has the length the rate asks for and an absolute sum of 4. */
    bool outputIsRight()
    {
        bool right = true;
        for (size_t i = 0; i < 3; ++i)
        {
            PreparedImpulseResponse response;
            const bool accepted = response.prepare (responsePath.c_str(), engineRates[i]) == PreparedImpulseResponse::Refusal::none;
            double sum = 0;
            for (int k = 0; k < response.getLength(); ++k)
                sum += std::abs (double (response.getSamples()[k]));
            if (! accepted || response.getLength() != expectedLengths[i] || std::abs (sum - 4.0) > 1e-4)
            {
                std::printf ("wrong response at %d Hz: length %d, absolute sum %.6f\n", int (engineRates[i]), response.getLength(), sum);
                right = false;
            }
        }
        return right;
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;
    // Decaying noise on both channels, like a cabinet response: long enough that nothing is
    // trimmed, but for the folder, whose responses fade out at lengths from about 13000 frames.
    const NoiseResponseFiles files (1, { frames, 2, fileRate, 3, 3000.0f, 7 });
    const NoiseResponseFiles at48 (folderFiles, { frames, 2, 48000, 3, 3000.0f, 11 });
    const NoiseResponseFiles at44 (folderFiles, { frames, 2, fileRate, 3, 3000.0f, 13 });
    std::vector<std::unique_ptr<NoiseResponseFiles>> fading;
    for (int i = 0; i < folderFiles; ++i)
        fading.push_back (std::make_unique<NoiseResponseFiles> (1, NoiseResponseFiles::Shape { frames, 2, 48000, 3, 1500.0f + 200.0f * float (i), unsigned (17 + i) }));
    if (! files.allWritten() || ! at48.allWritten() || ! at44.allWritten()
        || ! std::all_of (fading.begin(), fading.end(), [] (const auto& file) { return file->allWritten(); }))
    {
        std::printf ("FAILED: cannot write the response files\n");
        return 1;
    }
    responsePath = files.path (0);

    // First, while no convolver of this process has been built: the first loads fork from here.
    Paths folder;
    for (const auto& file : fading)
        folder.push_back (file->path (0));
    bool loadsPlay = true;
    int misses = printLoads (pathsOf (at48, folderFiles), pathsOf (at44, folderFiles), folder, loadsPlay);

    const bool right = outputIsRight() && loadsPlay;
    registerBenchmarks();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    std::printf ("\n%-10s %9s %9s %9s %9s %9s %9s %7s\n", "rate", "read", "resample", "normalise", "builds",
                 "stages", "whole", "ratio");
    for (const double engineRate : engineRates)
    {
        double stages = 0;
        double times[5] = {};
        bool complete = true;
        for (size_t stage = 0; stage < 5; ++stage)
        {
            const auto found = reporter.times.find (nameOf (stageNames[stage], engineRate));
            complete = complete && found != reporter.times.end();
            times[stage] = complete ? found->second : 0.0;
            stages += stage < 4 ? times[stage] : 0.0;
        }
        if (! complete)
            continue; // filtered out
        const double ratio = times[4] / stages;
        const bool met = ratio <= wholeOverStagesLimit;
        misses += met ? 0 : 1;
        std::printf ("%-10d %7.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f ms %6.3f%s\n", int (engineRate), times[0], times[1],
                     times[2], times[3], stages, times[4], ratio, met ? "" : "  (over 1.15)");
    }

    return finishBenchmark (right, misses, "rates missed the target", commandLine);
}
