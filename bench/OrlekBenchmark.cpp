// The two-slot engine at 48 kHz, host block 64, two 20000-frame responses, in dual mono and
// stereo, against the sum of its parts run alone: each chain's convolver, the rest of each
// chain (resonance, delay, gains, sections) with a unit impulse, and the engine's mix loops.
//
// Targets: the engine at most 1.10 times the sum of its parts; one slot silenced at most 0.55
// times both on; the slowest 1 % of blocks at most 1.5 times the median block.
// The run exits non-zero when the engine's output differs from its chains run alone, or when a
// target is missed (--report-target-misses only reports a miss).

#include "dsp/audiofile/AudioFile.h"
#include "dsp/convolution/FFTConvolver.h"
#include "engine/Orlek.h"

#include "bench/BenchmarkSupport.h"
#include "bench/NoiseResponseFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
    using Engine = Orlek<float, 2>;

    // The engine runs at 48 kHz in 64-frame blocks; each response is 20000 frames.
    constexpr float rate = 48000.0f;
    constexpr int block = 64;
    constexpr uint32_t frames = 20000;
    // main fills these paths before any engine is built, and makeEngine reads them.
    std::string responsePaths[2];

    /** Every stage of a chain at work: resonance in, both sections in, no delay. */
    std::unique_ptr<Engine> makeEngine (bool bothOn)
    {
        // Built at 44100 and then switched to rate. The cabinets in makeCabinet are built the same
        // way.
        auto engine = std::make_unique<Engine> ("Orlek", 44100.0f);
        engine->setSampleRate (rate);
        engine->setBlockSize (block);
        for (int slot = 0; slot < 2; ++slot)
        {
            engine->setMetadata (String::plusNumber ("IRPath", slot), Variant (String (responsePaths[slot].c_str())));
            engine->setParameter (Engine::slotParameter (slot, Engine::resonance), 0.5f);
            engine->setParameter (Engine::slotParameter (slot, Engine::hpfFrequency), 0.1f);
            engine->setParameter (Engine::slotParameter (slot, Engine::lpfFrequency), 0.9f);
        }
        // Setting slot 1's status to 0 silences it for the one-slot benchmark. Slot 0's status
        // keeps its default.
        engine->setParameter (Engine::slotParameter (1, Engine::status), bothOn ? 1.0f : 0.0f);
        return engine;
    }

    /** One chain's cabinet with the engine's settings, for the parts and the output check. */
    std::unique_ptr<IRCabinetProcessor<float>> makeCabinet (const Engine& engine, int slot, bool withResponse)
    {
        auto cabinet = std::make_unique<IRCabinetProcessor<float>> (44100.0f);
        cabinet->setSampleRate (rate);
        cabinet->setBlockSize (block);
        cabinet->setResonanceMix (0.5f);
        cabinet->setOutputLevel (0.5f);
        // The section frequencies are read back from the engine as plain values, so each cabinet
        // filters at the engine's own frequencies.
        cabinet->setSectionFrequency (IRCabinetProcessor<float>::highPass,
                                      engine.getParameterPlainValue (Engine::slotParameter (slot, Engine::hpfFrequency)));
        cabinet->setSectionFrequency (IRCabinetProcessor<float>::lowPass,
                                      engine.getParameterPlainValue (Engine::slotParameter (slot, Engine::lpfFrequency)));
        if (withResponse)
        {
            // Both sides of a slot use the response that slot's left side last published. Without
            // a response, the cabinet times the rest of the chain alone.
            const auto& response = const_cast<Engine&> (engine).getLiveSlot (slot).getLeft().getLastPublished();
            cabinet->setImpulseResponse (response.getResponse(), response.getLength());
        }
        return cabinet;
    }

    void runEngine (Engine& engine, bool dualMono, const float* inL, const float* inR, float* outL, float* outR)
    {
        if (dualMono)
            engine.processRoutedDualMono (inL, inR, outL, outR, block);
        else
            engine.processRoutedStereo (inL, inR, outL, outR, block);
    }

    void engineBlocks (benchmark::State& state, bool dualMono, bool bothOn)
    {
        auto engine = makeEngine (bothOn);
        const auto inL = makeNoise (block, 1, 0.5f), inR = makeNoise (block, 2, 0.5f);
        std::vector<float> outL (block), outR (block);
        for (auto _ : state)
        {
            runEngine (*engine, dualMono, inL.data(), inR.data(), outL.data(), outR.data());
            benchmark::DoNotOptimize (outL.data());
            benchmark::DoNotOptimize (outR.data());
        }
        // Items are frames, so the reported rate is per frame.
        state.SetItemsProcessed (state.iterations() * block);
    }

    void convolverAlone (benchmark::State& state)
    {
        auto engine = makeEngine (true);
        const auto& published = engine->getLiveSlot (0).getLeft().getLastPublished();
        // Built from the response that slot 0's left side published, in 64-frame blocks, to time
        // one convolver with no chain around it.
        FFTConvolver<float> convolver (published.getResponse(), published.getLength(), block, 1.0e-6f);
        const auto in = makeNoise (block, 3, 0.5f);
        std::vector<float> out (block);
        for (auto _ : state)
        {
            convolver.process (in.data(), out.data(), block);
            benchmark::DoNotOptimize (out.data());
        }
    }

    void restOfChainAlone (benchmark::State& state)
    {
        auto engine = makeEngine (true);
        auto cabinet = makeCabinet (*engine, 0, false);
        const auto in = makeNoise (block, 4, 0.5f);
        std::vector<float> out (block);
        for (auto _ : state)
        {
            // This cabinet was built without a response, so this times only the stages around the
            // convolver.
            cabinet->processRoutedMono (in.data(), out.data(), block);
            benchmark::DoNotOptimize (out.data());
        }
    }

    /** The engine's mix loops of one block: dual mono's two sums, or stereo's pans and two sums. */
    void mixLoops (benchmark::State& state, bool dualMono)
    {
        // One noise buffer of four blocks, viewed as four 64-frame slot signals s0 to s3.
        auto s = makeNoise (4 * block, 5, 0.5f);
        std::vector<float> outL (block), outR (block);
        float* s0 = s.data();
        float* s1 = s0 + block;
        float* s2 = s1 + block;
        float* s3 = s2 + block;
        const float pan0 = 0.0f, pan1 = 1.0f;
        for (auto _ : state)
        {
            if (! dualMono)
            {
                // With pan0 = 0 and pan1 = 1, slot 0 goes wholly left and slot 1 wholly right: s3
                // and s1 become 0 while s0 and s2 keep their values. The values are written back
                // in place on every iteration.
                for (int i = 0; i < block; ++i)
                {
                    s3[i] = s0[i] * pan0;
                    s0[i] *= 1.0f - pan0;
                    s1[i] = s2[i] * (1.0f - pan1);
                    s2[i] *= pan1;
                }
            }
            for (int i = 0; i < block; ++i)
                outL[size_t (i)] = s0[i] + s1[i];
            for (int i = 0; i < block; ++i)
                outR[size_t (i)] = s2[i] + s3[i];
            benchmark::DoNotOptimize (outL.data());
            benchmark::DoNotOptimize (outR.data());
            // The buffers change in place, so this stops the stores from being dropped as dead.
            benchmark::ClobberMemory();
        }
    }

    /** The engine's output against its chains run alone, within 1e-5 of the peak. */
    bool outputIsRight (bool dualMono)
    {
        auto engine = makeEngine (true);
        // The check uses four chains, one per slot and side, each with its slot's response. Stereo
        // uses only side 0 of each slot.
        std::unique_ptr<IRCabinetProcessor<float>> chains[2][2];
        for (int slot = 0; slot < 2; ++slot)
            for (int side = 0; side < 2; ++side)
                chains[slot][side] = makeCabinet (*engine, slot, true);

        // 400 blocks give 25600 frames, longer than the 20000-frame responses, so the tails take
        // part in the comparison.
        const auto inL = makeNoise (block * 400, 6, 0.5f), inR = makeNoise (block * 400, 7, 0.5f);
        std::vector<float> outL (block), outR (block), a (block), b (block), c (block), d (block);
        double peak = 0, worst = 0;
        for (size_t done = 0; done < inL.size(); done += block)
        {
            const float* l = inL.data() + done;
            const float* r = inR.data() + done;
            runEngine (*engine, dualMono, l, r, outL.data(), outR.data());
            chains[0][0]->processRoutedMono (l, a.data(), block);
            // Dual mono feeds the left input to both slots' left chains and the right input to
            // both right chains, then sums them. Stereo feeds slot 0 the left input and slot 1 the
            // right input.
            chains[1][0]->processRoutedMono (dualMono ? l : r, b.data(), block);
            if (dualMono)
            {
                chains[0][1]->processRoutedMono (r, c.data(), block);
                chains[1][1]->processRoutedMono (r, d.data(), block);
            }
            for (int i = 0; i < block; ++i)
            {
                // Stereo: slot 0 panned left, slot 1 right.
                const double left = dualMono ? double (a[size_t (i)]) + b[size_t (i)] : a[size_t (i)];
                const double right = dualMono ? double (c[size_t (i)]) + d[size_t (i)] : b[size_t (i)];
                peak = std::max ({ peak, std::abs (left), std::abs (right) });
                worst = std::max ({ worst, std::abs (left - outL[size_t (i)]), std::abs (right - outR[size_t (i)]) });
            }
        }
        // The negated test also fails on NaN. A zero peak fails as well, because comparing silence
        // shows nothing.
        if (! (worst <= 1e-5 * peak) || peak == 0)
        {
            std::printf ("wrong %s output: deviation %g of peak %g\n", dualMono ? "dual mono" : "stereo", worst, peak);
            return false;
        }
        return true;
    }

    /** This thread's processor time, so that other processes taking the core do not count. */
    double threadNanoseconds()
    {
        // Measures CPU time of the calling thread only.
        timespec now {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return double (now.tv_sec) * 1e9 + double (now.tv_nsec);
    }

    /** The slowest 1 % of blocks over the median block, timed one by one. */
    template <typename Block>
    double tailOverMedian (Block&& runBlock)
    {
        std::vector<double> times;
        // 40000 timed blocks, so the sorted times hold the 99th percentile at index 39600 and the
        // median at index 20000.
        for (int i = 0; i < 40000; ++i)
        {
            const double start = threadNanoseconds();
            runBlock();
            times.push_back (threadNanoseconds() - start);
        }
        std::sort (times.begin(), times.end());
        return times[times.size() * 99 / 100] / times[times.size() / 2];
    }

    double engineTailOverMedian (bool dualMono)
    {
        auto engine = makeEngine (true);
        const auto inL = makeNoise (block, 8, 0.5f), inR = makeNoise (block, 9, 0.5f);
        std::vector<float> outL (block), outR (block);
        return tailOverMedian ([&] { runEngine (*engine, dualMono, inL.data(), inR.data(), outL.data(), outR.data()); });
    }

    /** The same for one convolver alone: the engine cannot be steadier than its convolvers. */
    double convolverTailOverMedian()
    {
        auto engine = makeEngine (true);
        const auto& published = engine->getLiveSlot (0).getLeft().getLastPublished();
        FFTConvolver<float> convolver (published.getResponse(), published.getLength(), block, 1.0e-6f);
        const auto in = makeNoise (block, 3, 0.5f);
        std::vector<float> out (block);
        return tailOverMedian ([&] { convolver.process (in.data(), out.data(), block); });
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;
    // Two mono 48 kHz responses with channel mask 1, noise decaying over 4000 frames, from seed
    // 11.
    const NoiseResponseFiles files (2, { frames, 1, int32_t (rate), 1, 4000.0f, 11 });
    if (! files.allWritten())
    {
        std::printf ("FAILED: cannot write the response files\n");
        return 1;
    }
    for (int slot = 0; slot < 2; ++slot)
        responsePaths[slot] = files.path (slot);

    // The output is checked before the benchmarks run. A wrong output does not stop them; it
    // reaches finishBenchmark through right.
    const bool right = outputIsRight (true) && outputIsRight (false);
    const char* modes[] = { "DualMono", "Stereo" };
    for (int mode = 0; mode < 2; ++mode)
    {
        const bool dualMono = mode == 0;
        benchmark::RegisterBenchmark ((std::string ("Engine/") + modes[mode]).c_str(), engineBlocks, dualMono, true);
        benchmark::RegisterBenchmark ((std::string ("EngineOneSlot/") + modes[mode]).c_str(), engineBlocks, dualMono, false);
        benchmark::RegisterBenchmark ((std::string ("MixLoops/") + modes[mode]).c_str(), mixLoops, dualMono);
    }
    benchmark::RegisterBenchmark ("Convolver", convolverAlone);
    benchmark::RegisterBenchmark ("RestOfChain", restOfChainAlone);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    int misses = 0;
    auto& ns = reporter.times;
    std::printf ("\n%-9s %12s %12s %8s %14s %8s %12s\n", "mode", "engine ns/f", "parts ns/f", "ratio", "one slot ns/f",
                 "ratio", "p99/median");
    for (int mode = 0; mode < 2; ++mode)
    {
        const std::string name = modes[mode];
        // Dual mono runs four chains (two slots, two sides), stereo two.
        const int chains = mode == 0 ? 4 : 2;
        // A mode whose benchmarks were filtered out is skipped and does not count as a miss.
        if (! ns.count ("Engine/" + name) || ! ns.count ("EngineOneSlot/" + name) || ! ns.count ("MixLoops/" + name)
            || ! ns.count ("Convolver") || ! ns.count ("RestOfChain"))
            continue; // filtered out
        const double engine = ns["Engine/" + name] / block;
        // The sum of parts is chains times (convolver + rest of chain), plus the mode's mix loops,
        // over the block. For example, in stereo with 2000, 500 and 100 ns: (2 × 2500 + 100) / 64
        // ≈ 79.7 ns per frame.
        const double parts = (chains * (ns["Convolver"] + ns["RestOfChain"]) + ns["MixLoops/" + name]) / block;
        const double oneSlot = ns["EngineOneSlot/" + name] / block;
        const double tail = engineTailOverMedian (mode == 0);
        // A mode misses when any one of its three targets is missed; each mode adds at most one
        // miss.
        const bool met = engine <= 1.10 * parts && oneSlot <= 0.55 * engine && tail <= 1.5;
        misses += met ? 0 : 1;
        std::printf ("%-9s %12.2f %12.2f %8.3f %14.2f %8.3f %12.3f%s\n", name.c_str(), engine, parts, engine / parts, oneSlot,
                     oneSlot / engine, tail, met ? "" : "  (target missed)");
    }
    // Printed for comparison only; it is not one of the targets.
    std::printf ("one convolver alone: p99/median %.3f\n", convolverTailOverMedian());

    return finishBenchmark (right, misses, "modes missed a target", commandLine);
}
