// The whole plug-in against the Linux peer musicians use for the same job, in one process: the
// built Velto.vst3 through the VST3 interfaces (its state set as a host restores a project) and
// LSP Impulse Responses Stereo through lilv, both with the same two 20000-frame responses at
// 48 kHz in Stereo routing (the first response on the left channel, the second on the right).
// LSP is set neutral from its port list: dry 0, wet and makeup 1, output gain 1, no pre-delay,
// no wet processing. Velto plays three states: two responses, both slots empty, and the two
// responses with Room Level 0.5.
//
// Outputs are checked first: an impulse on both channels gives each plug-in's responses, which
// must agree with the files' first channels (LSP plays them as they are, Velto normalised to an
// absolute sum of 4 with its polarity rule), within -80 dB of relative RMS error.
//
// Then, per block size, in rounds: LSP alone in batches of blocks, as the plainest host runs it,
// then LSP and each Velto in turns block by block, as a host runs two plug-ins on one thread, so
// that each finds in the caches what the other left, not its own last block; each ratio is taken
// between the two of one pair. ns of CPU per stereo frame over the whole run, and the 99th
// percentile over the median block time by the clock. LSP is hosted as its own hosts host it: its
// URIDs mapped once, an empty sequence on its control port each block, 64-byte aligned buffers, the
// floating-point mode left to it (it sets its own); bench_PlainLv2HostCheck runs it in a plain lilv
// host of its own, to check the figure of LSP alone against. The rounds take about
// --benchmark_min_time per plug-in, pair and block size (0.5 s without it); --block-sizes=32,64
// runs only those rows. Also the load times: a state naming two files to the first Velto block that
// plays them, the first in the process and the median of later ones stepping between two pairs of
// files, and LSP's load of two files into a fresh instance to the first block that plays them.
//
// --against=path/to/another/Velto.vst3 then compares that build with this one beside LSP: LSP's
// block, then one build's, then LSP's and the other build's, in turn, timed block by block by the
// clock, the builds' places swapped from run to run so that what the place itself costs falls
// out of the geometric mean of the runs' ratios. Its outputs are checked as this build's are.
//
// The run exits non-zero on wrong output, and on a missed target (Velto / LSP <= 0.3 at B = 32 and
// <= 0.25 above, Room Level 0.5 <= 0.5) unless --report-target-misses is given.

#include "dsp/audiofile/AudioFile.h"

#include "bench/BenchmarkSupport.h"
#include "bench/Lv2Host.h"
#include "bench/NoiseResponseFiles.h"
#include "bench/VeltoStateText.h"
#include "bench/Vst3EffectHost.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t responseFrames = 20000;
    const std::vector<int> allBlockSizes = { 32, 64, 128, 256, 1024 };
    constexpr int largestBlock = 1024;
    constexpr int checkBlock = 256, loadBlock = 64, laterLoads = 5, lspLoadBlocks = 4096;
    constexpr double largestRelativeError = 1.0e-4;
    constexpr const char* lspUri = "http://lsp-plug.in/plugins/lv2/impulse_responses_stereo";

    using Clock = std::chrono::steady_clock;

    double milliseconds (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double percentile (std::vector<double> values, double fraction)
    {
        if (values.empty())
            return 0;
        std::sort (values.begin(), values.end());
        return values[std::min (values.size() - 1, static_cast<std::size_t> (fraction * static_cast<double> (values.size())))];
    }

    /** --benchmark_min_time as given, which Google Benchmark keeps to itself. */
    double minimumTime (int argc, char** argv)
    {
        constexpr const char* flag = "--benchmark_min_time=";
        for (int i = 1; i < argc; ++i)
            if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
                return std::max (0.01, std::strtod (argv[i] + std::strlen (flag), nullptr));
        return 0.5;
    }

    /** The rows of --block-sizes=32,64; every row when it is not given, none when it does not read. */
    std::vector<int> readBlockSizes (const std::string& list)
    {
        if (list.empty())
            return allBlockSizes;
        std::vector<int> sizes;
        for (const char* at = list.c_str(); *at != 0;)
        {
            char* end = nullptr;
            const long size = std::strtol (at, &end, 10);
            if (end == at || size < 1 || size > largestBlock || (*end != ',' && *end != 0))
                return {};
            sizes.push_back (static_cast<int> (size));
            at = *end == ',' ? end + 1 : end;
        }
        return sizes;
    }

    using Process = std::function<void (const float*, const float*, float*, float*, int)>;

    struct Contender
    {
        std::string name;
        Process process;
    };

    // ---- the plug-ins ----

    std::string veltoState (const std::string& first, const std::string& second, float roomLevel)
    {
        std::string state = "0";   // not bypassed
        return state.append (veltoBankText (first, second, roomLevel));
    }

    /** LSP set neutral by its port symbols, as lilv lists them: each file's first channel to one
        side, no dry signal, unit gains, no pre-delay, no wet processing. */
    std::string setUpLsp (LilvWorld* world, Lv2Host& lsp)
    {
        if (auto problem = lsp.open (world, lspUri, sampleRate, largestBlock); ! problem.empty())
            return problem;
        const std::pair<const char*, float> neutral[] = {
            { "enabled", 1 }, { "dry", 0 }, { "wet", 1 }, { "g_out", 1 }, { "cs_l", 1 }, { "cs_r", 3 },
            { "mk_l", 1 }, { "mk_r", 1 }, { "pd_l", 0 }, { "pd_r", 0 }, { "wpp", 0 },
        };
        for (const auto& [symbol, value] : neutral)
            if (! lsp.setControl (symbol, value))
                return std::string ("LSP has no control input ") + symbol;
        return {};
    }

    /** Hands LSP the two files and runs silent blocks until both channels convolve: ms. */
    double loadLsp (Lv2Host& lsp, const std::string& first, const std::string& second, bool& loaded)
    {
        std::vector<float> silence (loadBlock, 0.0f), left (loadBlock), right (loadBlock);
        lsp.run (silence.data(), silence.data(), left.data(), right.data(), loadBlock);   // settings taken
        const auto start = Clock::now();
        loaded = lsp.setPath ("ifn0", first) && lsp.setPath ("ifn1", second);
        for (int block = 0; loaded && block < lspLoadBlocks; ++block)
        {
            lsp.run (silence.data(), silence.data(), left.data(), right.data(), loadBlock);
            if (lsp.control ("ca_l") >= 0.5f && lsp.control ("ca_r") >= 0.5f)
                return milliseconds (start);
        }
        loaded = false;
        return 0;
    }

    // ---- the check ----

    /** An absolute sum of 4, negated where the first minimum comes before the first maximum. */
    std::vector<double> normalised (std::vector<double> response)
    {
        const auto maxAt = std::max_element (response.begin(), response.end()) - response.begin();
        const auto minAt = std::min_element (response.begin(), response.end()) - response.begin();
        double sum = 0;
        for (double value : response)
            sum += std::abs (value);
        for (double& value : response)
            value *= (minAt < maxAt ? -4.0 : 4.0) / sum;
        return response;
    }

    /** The RMS of the difference from the expected responses over their RMS, both channels, for an
        impulse on both after a second of silence. */
    double impulseError (const Process& process, const std::vector<double>& left, const std::vector<double>& right)
    {
        std::vector<float> silence (checkBlock, 0.0f), impulse (silence), outLeft (checkBlock), outRight (checkBlock);
        impulse[0] = 1.0f;
        for (int done = 0; done < static_cast<int> (sampleRate); done += checkBlock)
            process (silence.data(), silence.data(), outLeft.data(), outRight.data(), checkBlock);

        double difference = 0, energy = 0;
        for (std::size_t done = 0; done < left.size() + checkBlock; done += checkBlock)
        {
            const auto* in = done == 0 ? impulse.data() : silence.data();
            process (in, in, outLeft.data(), outRight.data(), checkBlock);
            for (std::size_t i = 0; i < checkBlock; ++i)
            {
                const std::size_t at = done + i;
                const double expectedLeft = at < left.size() ? left[at] : 0.0, expectedRight = at < right.size() ? right[at] : 0.0;
                difference += std::pow (outLeft[i] - expectedLeft, 2) + std::pow (outRight[i] - expectedRight, 2);
                energy += expectedLeft * expectedLeft + expectedRight * expectedRight;
            }
        }
        return std::sqrt (difference / energy);
    }

    // ---- the turns ----

    struct Speed
    {
        double nanosecondsPerFrame = 0, slowOverMedian = 0;
    };

    /** What a plug-in took over the blocks it ran: CPU ns, frames, and each block by the clock
        where it was timed so. */
    struct Tally
    {
        double cpu = 0, frames = 0;
        std::vector<double> blocks;

        Speed speed() const
        {
            return { cpu / frames, blocks.empty() ? 0.0 : percentile (blocks, 0.99) / percentile (blocks, 0.5) };
        }
    };

    /** The same noise for every plug-in, each walking through it on its own, and the blocks' outputs. */
    class Blocks
    {
    public:
        explicit Blocks (int frames)
            : blockSize (frames), step (2 * static_cast<std::size_t> (frames)), end (input.count() - step),
              outLeft (static_cast<std::size_t> (frames)), outRight (static_cast<std::size_t> (frames))
        {
        }

        void run (const Process& process, std::size_t& at) const
        {
            const float* in = input.data() + at;
            at = (at + step) % end;
            process (in, in + blockSize, outLeft.data(), outRight.data(), blockSize);
            benchmark::DoNotOptimize (outLeft.data());
        }

        const int blockSize;

    private:
        const AlignedSamples input { makeNoise (1 << 16, 9, 0.5f) };
        const std::size_t step, end;
        const AlignedSamples outLeft, outRight;
    };

    constexpr int blocksPerBatch = 128, warmUpBlocks = 64;

    /** LSP alone, as the plainest host runs it: batches of blocks, each batch's CPU time. */
    void runAlone (const Blocks& blocks, const Process& lsp, std::size_t& at, double seconds, Tally& tally)
    {
        for (double spent = 0; spent < seconds * 1.0e9;)
        {
            const double start = threadCpuNanoseconds();
            for (int b = 0; b < blocksPerBatch; ++b)
                blocks.run (lsp, at);
            const double cpu = threadCpuNanoseconds() - start;
            spent += cpu;
            tally.cpu += cpu;
            tally.frames += blocksPerBatch * blocks.blockSize;
        }
    }

    /** LSP and one Velto block by block, as a host runs two plug-ins on one thread, each finding in
        the caches what the other left, for about the given CPU time each. Each block is timed by
        the clock, each batch of blocks by the thread's CPU time, which the two share as their
        blocks' clock times do. */
    void runPair (const Blocks& blocks, const Process& lsp, std::size_t& lspAt, Tally& lspTally, const Process& velto,
                  std::size_t& veltoAt, Tally& veltoTally, double seconds)
    {
        for (double spent = 0; spent < 2 * seconds * 1.0e9;)
        {
            double lspClock = 0, veltoClock = 0;
            const double start = threadCpuNanoseconds();
            for (int b = 0; b < blocksPerBatch / 2; ++b)
            {
                const auto begin = Clock::now();
                blocks.run (lsp, lspAt);
                const auto between = Clock::now();
                blocks.run (velto, veltoAt);
                const auto after = Clock::now();
                lspTally.blocks.push_back (std::chrono::duration<double, std::nano> (between - begin).count());
                veltoTally.blocks.push_back (std::chrono::duration<double, std::nano> (after - between).count());
                lspClock += lspTally.blocks.back();
                veltoClock += veltoTally.blocks.back();
            }
            const double cpu = threadCpuNanoseconds() - start;
            spent += cpu;
            lspTally.cpu += cpu * lspClock / (lspClock + veltoClock);
            veltoTally.cpu += cpu * veltoClock / (lspClock + veltoClock);
            lspTally.frames += blocksPerBatch / 2 * blocks.blockSize;
            veltoTally.frames += blocksPerBatch / 2 * blocks.blockSize;
        }
    }

    struct Speeds
    {
        Speed lspAlone;
        std::vector<Speed> lspBeside, veltos;
    };

    /** In rounds, so that what the machine does meanwhile falls on all of them: LSP alone, then LSP
        beside each Velto in turn. */
    Speeds timeInRounds (const Process& lsp, const std::vector<Process>& veltos, int blockSize, double seconds)
    {
        constexpr int rounds = 4;
        const Blocks blocks (blockSize);
        std::size_t lspAt = 0;
        std::vector<std::size_t> veltoAt (veltos.size(), 0);
        for (int b = 0; b < warmUpBlocks; ++b)
        {
            blocks.run (lsp, lspAt);
            for (std::size_t v = 0; v < veltos.size(); ++v)
                blocks.run (veltos[v], veltoAt[v]);
        }

        Tally alone;
        std::vector<Tally> beside (veltos.size()), veltoTallies (veltos.size());
        for (int round = 0; round < rounds; ++round)
        {
            runAlone (blocks, lsp, lspAt, seconds / rounds, alone);
            for (std::size_t v = 0; v < veltos.size(); ++v)
                runPair (blocks, lsp, lspAt, beside[v], veltos[v], veltoAt[v], veltoTallies[v], seconds / rounds);
        }

        Speeds speeds { alone.speed(), {}, {} };
        for (std::size_t v = 0; v < veltos.size(); ++v)
        {
            speeds.lspBeside.push_back (beside[v].speed());
            speeds.veltos.push_back (veltoTallies[v].speed());
        }
        return speeds;
    }

    /** One build's blocks and the other's after LSP's in turn, each build's time by the clock:
        the second build's over the first's. */
    double pairedRatio (const Blocks& blocks, const Process& lsp, const Process& first, const Process& second, double seconds)
    {
        std::size_t at[3] = {};
        const Process* turns[2] = { &first, &second };
        for (int b = 0; b < warmUpBlocks; ++b)
            for (int turn = 0; turn < 2; ++turn)
            {
                blocks.run (lsp, at[0]);
                blocks.run (*turns[turn], at[1 + turn]);
            }
        double spent[2] = {};
        for (double cpu = 0; cpu < 3 * seconds * 1.0e9;)
        {
            const double start = threadCpuNanoseconds();
            for (int b = 0; b < blocksPerBatch; ++b)
            {
                const int turn = b & 1;
                blocks.run (lsp, at[0]);
                const auto begin = Clock::now();
                blocks.run (*turns[turn], at[1 + turn]);
                spent[turn] += std::chrono::duration<double, std::nano> (Clock::now() - begin).count();
            }
            cpu += threadCpuNanoseconds() - start;
        }
        return spent[1] / spent[0];
    }

    /** The other build over this one, for each pair of runs in swapped places: the geometric mean
        of the two, in which what a place costs by itself cancels. */
    std::vector<double> compareBuilds (const Process& lsp, const Process& ours, const Process& other, int blockSize, double seconds)
    {
        constexpr int pairsOfRuns = 3;
        const Blocks blocks (blockSize);
        std::vector<double> ratios;
        for (int run = 0; run < pairsOfRuns; ++run)
        {
            const double otherSecond = pairedRatio (blocks, lsp, ours, other, seconds);
            const double oursSecond = pairedRatio (blocks, lsp, other, ours, seconds);
            ratios.push_back (std::sqrt (otherSecond / oursSecond));
        }
        return ratios;
    }

    // ---- the bench ----

    /** Every LV2 bundle's description, kept as long as the plug-ins made from it. */
    struct Lv2World
    {
        LilvWorld* world = lilv_world_new();

        Lv2World() { lilv_world_load_all (world); }
        ~Lv2World() { lilv_world_free (world); }
        Lv2World (const Lv2World&) = delete;
        Lv2World& operator= (const Lv2World&) = delete;
    };

    struct Bench
    {
        std::string first, second, third, fourth;   // two pairs of responses
        PluginModule module;
        Lv2World lv2;
        LilvWorld* world = lv2.world;
        Lv2Host lsp;
        Vst3EffectHost twoResponses, empty, room;
        std::string againstPath;   // another build of Velto to compare with, or none
        PluginModule otherModule;
        Vst3EffectHost otherTwoResponses, otherRoom;
        bool right = true;
        int misses = 0;

        bool fail (const std::string& problem)
        {
            std::printf ("FAILED: %s\n", problem.c_str());
            right = false;
            return false;
        }

        bool open()
        {
            if (auto problem = module.open (VELTO_BUNDLE_PATH); ! problem.empty())
                return fail (problem);
            for (auto* velto : { &twoResponses, &empty, &room })
                if (auto problem = velto->open (module, sampleRate); ! problem.empty())
                    return fail (problem);
            if (auto problem = setUpLsp (world, lsp); ! problem.empty())
                return fail (problem);
            if (againstPath.empty())
                return true;
            if (auto problem = otherModule.open (againstPath.c_str()); ! problem.empty())
                return fail (problem);
            for (auto* velto : { &otherTwoResponses, &otherRoom })
                if (auto problem = velto->open (otherModule, sampleRate); ! problem.empty())
                    return fail (problem);
            return true;
        }

        std::vector<Vst3EffectHost*> allVeltos()
        {
            std::vector<Vst3EffectHost*> veltos { &twoResponses, &empty, &room };
            if (! againstPath.empty())
                veltos.insert (veltos.end(), { &otherTwoResponses, &otherRoom });
            return veltos;
        }

        Process processOf (Vst3EffectHost& velto)
        {
            return [&velto] (const float* l, const float* r, float* ol, float* orr, int n) { velto.process (l, r, ol, orr, n); };
        }

        std::vector<Contender> contenders()
        {
            return {
                { "LSP", [this] (const float* l, const float* r, float* ol, float* orr, int n) { lsp.run (l, r, ol, orr, n); } },
                { "Velto", [this] (const float* l, const float* r, float* ol, float* orr, int n) { twoResponses.process (l, r, ol, orr, n); } },
                { "empty", [this] (const float* l, const float* r, float* ol, float* orr, int n) { empty.process (l, r, ol, orr, n); } },
                { "room", [this] (const float* l, const float* r, float* ol, float* orr, int n) { room.process (l, r, ol, orr, n); } },
            };
        }

        bool prepare (int blockSize)
        {
            for (auto* velto : allVeltos())
                if (auto problem = velto->prepare (blockSize); ! problem.empty())
                    return fail (problem);
            return true;
        }

        /** The first load of the process, then later ones stepping between the pairs; then LSP's. */
        void printLoads()
        {
            std::vector<float> silence (loadBlock, 0.0f), outLeft (loadBlock), outRight (loadBlock);
            const std::string states[] = { veltoState (first, second, 0.0f), veltoState (third, fourth, 0.0f) };
            auto loadVelto = [&] (const std::string& state)
            {
                const auto start = Clock::now();
                const auto problem = twoResponses.setState (state);
                twoResponses.process (silence.data(), silence.data(), outLeft.data(), outRight.data(), loadBlock);
                if (! problem.empty())
                    fail (problem);
                return milliseconds (start);
            };

            const double veltoFirst = loadVelto (states[0]);
            std::vector<double> veltoLater;
            for (int i = 1; i <= laterLoads; ++i)
                veltoLater.push_back (loadVelto (states[i % 2]));

            std::vector<double> lspLoads;
            for (int i = 0; i <= laterLoads && right; ++i)
            {
                Lv2Host fresh;
                if (auto problem = setUpLsp (world, fresh); ! problem.empty())
                {
                    fail (problem);
                    break;
                }
                bool loaded = false;
                lspLoads.push_back (loadLsp (fresh, i % 2 == 0 ? first : third, i % 2 == 0 ? second : fourth, loaded));
                if (! loaded)
                    fail ("LSP did not load the files");
            }
            if (! right)
                return;

            std::printf ("\nLoading two responses, ms by the clock at B = %d: Velto: a state to the first block that plays it\n"
                         "(first of the process, then the median of %d stepping between two pairs); LSP: two files into a\n"
                         "fresh instance to the first block that plays them (first, then the median of %d)\n",
                         loadBlock, laterLoads, laterLoads);
            std::printf ("  Velto %7.2f first %7.2f median | LSP %7.2f first %7.2f median\n", veltoFirst, percentile (veltoLater, 0.5),
                         lspLoads.front(), percentile (std::vector<double> (lspLoads.begin() + 1, lspLoads.end()), 0.5));
        }

        void checkOutputs()
        {
            const auto h1 = NoiseResponseFiles::firstChannel (first.c_str(), responseFrames);
            const auto h2 = NoiseResponseFiles::firstChannel (second.c_str(), responseFrames);
            if (h1.size() != responseFrames || h2.size() != responseFrames)
            {
                fail ("the response files do not read back");
                return;
            }
            const double lspError = impulseError (contenders()[0].process, h1, h2);
            const double veltoError = impulseError (contenders()[1].process, normalised (h1), normalised (h2));
            std::printf ("LSP's control inputs, as lilv lists them:");
            for (const auto& [symbol, value] : lsp.controls())
                std::printf (" %s=%g", symbol.c_str(), value);
            std::printf ("\nImpulse responses against the files' first channels, relative RMS error: LSP %.2g (as they are), "
                         "Velto %.2g (normalised)\n", lspError, veltoError);
            if (! (lspError <= largestRelativeError) || ! (veltoError <= largestRelativeError))
                fail ("WRONG OUTPUT: a plug-in's impulse response is not the file's");
            if (! againstPath.empty())
            {
                const double otherError = impulseError (processOf (otherTwoResponses), normalised (h1), normalised (h2));
                std::printf ("The other build's impulse responses, relative RMS error: %.2g\n", otherError);
                if (! (otherError <= largestRelativeError))
                    fail ("WRONG OUTPUT: the other build's impulse response is not the file's");
            }
        }

        void printTable (double seconds, const std::vector<int>& blockSizes)
        {
            std::printf ("\nns of CPU per stereo frame, 48 kHz, Stereo, two 20000-frame responses, in rounds of about %.2f s in all\n"
                         "for each: LSP alone, as the plainest host runs it (to check against bench_PlainLv2HostCheck), then\n"
                         "LSP and each Velto block by block (two responses, both slots empty, Room Level 0.5), each finding the\n"
                         "caches as the other left them. LSP beside: LSP's figure beside each Velto; v/LSP = Velto over LSP\n"
                         "beside it; room/LSP = Velto with the room over LSP beside it; p99/p50 = 99th percentile over median\n"
                         "block time by the clock, of LSP and Velto beside each other.\n"
                         "Targets: v/LSP <= 0.3 at B = 32 and <= 0.25 above; room/LSP <= 0.5\n\n", seconds);
            std::printf ("%5s | %8s | %17s | %8s %6s %8s %8s %8s | %8s %8s | %s\n", "B", "LSP", "LSP beside", "Velto", "v/LSP", "empty", "room",
                         "room/LSP", "LSP p99", "Velto", "misses");
            const auto all = contenders();
            std::vector<Process> veltos;
            for (std::size_t v = 1; v < all.size(); ++v)
                veltos.push_back (all[v].process);
            for (int blockSize : blockSizes)
            {
                if (! prepare (blockSize))
                    return;
                const Speeds speeds = timeInRounds (all[0].process, veltos, blockSize, seconds);
                const double toLsp = speeds.veltos[0].nanosecondsPerFrame / speeds.lspBeside[0].nanosecondsPerFrame;
                const double roomToLsp = speeds.veltos[2].nanosecondsPerFrame / speeds.lspBeside[2].nanosecondsPerFrame;
                std::string missed;
                if (toLsp > (blockSize == 32 ? 0.3 : 0.25))
                    missed += " v/LSP";
                if (roomToLsp > 0.5)
                    missed += " room";
                misses += missed.empty() ? 0 : 1;
                std::printf ("%5d | %8.1f | %5.0f %5.0f %5.0f | %8.1f %6.3f %8.1f %8.1f %8.3f | %8.2f %8.2f |%s\n", blockSize,
                             speeds.lspAlone.nanosecondsPerFrame, speeds.lspBeside[0].nanosecondsPerFrame, speeds.lspBeside[1].nanosecondsPerFrame,
                             speeds.lspBeside[2].nanosecondsPerFrame, speeds.veltos[0].nanosecondsPerFrame, toLsp, speeds.veltos[1].nanosecondsPerFrame,
                             speeds.veltos[2].nanosecondsPerFrame, roomToLsp, speeds.lspBeside[0].slowOverMedian, speeds.veltos[0].slowOverMedian,
                             missed.c_str());
                std::fflush (stdout);
            }
        }

        void printBuildComparison (double seconds, const std::vector<int>& blockSizes)
        {
            std::printf ("\nThe build at %s over this one, time by the clock beside LSP, block by block, places swapped\n"
                         "(below 1: that build is faster); three pairs of runs of about %.2f s of CPU each:\n\n", againstPath.c_str(), 6 * seconds);
            std::printf ("%5s | %-26s | %-26s\n", "B", "two responses", "Room Level 0.5");
            const Process lspProcess = contenders()[0].process;
            for (int blockSize : blockSizes)
            {
                if (! prepare (blockSize))
                    return;
                std::string columns[2];
                const std::pair<Vst3EffectHost*, Vst3EffectHost*> pairs[] = { { &twoResponses, &otherTwoResponses }, { &room, &otherRoom } };
                for (int c = 0; c < 2; ++c)
                {
                    const auto ratios = compareBuilds (lspProcess, processOf (*pairs[c].first), processOf (*pairs[c].second), blockSize, seconds);
                    for (double ratio : ratios)
                        columns[c] += std::to_string (ratio).substr (0, 6) + " ";
                    columns[c] += "(" + std::to_string (percentile (ratios, 0.5)).substr (0, 6) + ")";
                }
                std::printf ("%5d | %-26s | %-26s\n", blockSize, columns[0].c_str(), columns[1].c_str());
                std::fflush (stdout);
            }
        }
    };
}

int main (int argc, char** argv)
{
    const double seconds = minimumTime (argc, argv);
    const auto blockSizes = readBlockSizes (takeBenchmarkValue (argc, argv, "--block-sizes"));
    const std::string againstPath = takeBenchmarkValue (argc, argv, "--against");
    if (blockSizes.empty())
    {
        std::printf ("--block-sizes takes block sizes from 1 to %d, separated by commas\n", largestBlock);
        return 1;
    }
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    // Decaying noise on both channels, long enough that Velto trims nothing.
    const NoiseResponseFiles files (4, { responseFrames, 2, static_cast<int32_t> (sampleRate), 3, 3000.0f, 5 });
    if (! files.allWritten())
    {
        std::printf ("FAILED: cannot write the response files\n");
        return 1;
    }

    Bench bench;
    bench.againstPath = againstPath;
    bench.first = files.path (0);
    bench.second = files.path (1);
    bench.third = files.path (2);
    bench.fourth = files.path (3);
    if (bench.open() && bench.prepare (loadBlock))
    {
        // Velto's first load comes first in the process; LSP loads in an instance of its own.
        bench.printLoads();
        bool loaded = false;
        loadLsp (bench.lsp, bench.first, bench.second, loaded);
        if (! loaded)
            bench.fail ("LSP did not load the files");
        // The loads stepped between the pairs: every Velto plays the first pair from here on.
        std::vector<std::pair<Vst3EffectHost*, std::string>> states {
            { &bench.twoResponses, veltoState (bench.first, bench.second, 0.0f) },
            { &bench.empty, veltoState ("", "", 0.0f) },
            { &bench.room, veltoState (bench.first, bench.second, 0.5f) },
        };
        if (! againstPath.empty())
            states.insert (states.end(), { { &bench.otherTwoResponses, states[0].second }, { &bench.otherRoom, states[2].second } });
        for (const auto& [velto, state] : states)
            if (auto problem = velto->setState (state); ! problem.empty())
                bench.fail (problem);
        if (bench.right && bench.prepare (checkBlock))
            bench.checkOutputs();
        if (bench.right && againstPath.empty())
            bench.printTable (seconds, blockSizes);
        else if (bench.right)
            bench.printBuildComparison (seconds, blockSizes);
    }

    if (! againstPath.empty())
        return bench.right ? 0 : 1;   // a comparison of builds has no targets
    return finishBenchmark (bench.right, bench.misses, "block sizes missed their targets", commandLine);
}
