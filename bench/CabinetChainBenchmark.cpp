// The chain around the convolution, whole and stage by stage: the product core at 48 kHz with both
// slots on the built-in unit impulse, so that little but the chain is left (resonance, delay,
// gains, the two sections, pans and sums, the core's copies, gains and guard; the room off), in
// Stereo and Dual Mono, at block sizes 32 to 1024, less the unit-impulse convolvers timed alone.
// With every stage at the end of its range (resonance 0, high-pass 10 Hz and low-pass 22 kHz left
// out, no delay), with the stages of the built-in bank's default program, and with every stage in.
//
// Then each stage alone, as the cabinets run it: the resonance filters and the sections of all
// chains in their lanes, each chain's delay and convolver, and what is left of the cabinets, the
// engine and the core. Beside each stage its floor: the larger of its arithmetic at this core's
// peak rate of fused multiply-adds (a double-precision operation counted twice) and the chain of
// dependent operations its recursion makes per frame, at this core's latency of one addition.
//
// ns of this thread's processor time per stereo frame, the least of the repetitions asked for
// (--benchmark_repetitions). The run exits non-zero when the cabinets run together do not give what
// each gives alone.

#include "dsp/filters/CascadeLanes.h"
#include "engine/VeltoApplicationCore.h"

#include "bench/BenchmarkSupport.h"
#include "bench/PeakFlopRate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Engine = Orlek<float, 2>;
    using Cabinet = IRCabinetProcessor<float>;

    constexpr float rate = 48000.0f;
    const int blockSizes[] = { 32, 64, 128, 256, 1024 };

    struct ModeCase
    {
        const char* name;
        float normalised;   // the core's "Mode"
        int chains;         // cabinet channels that run
    };
    const ModeCase modes[] = { { "Stereo", 1.0f, 2 }, { "DualMono", 0.5f, 4 } };

    struct StageCase
    {
        const char* name;
        float resonance, hpf, lpf, delay;   // normalised, as the core's slot parameters
    };
    // The built-in bank's default program, "441 Modern", has the resonance at 0.4 and the
    // low-pass at 6 kHz in both slots, the high-pass left out and no delay.
    const StageCase stageCases[] = { { "Ends", 0.0f, 0.0f, 1.0f, 0.0f },
                                     { "Default", 0.4f, 0.0f, 0.0f, 0.0f },
                                     { "StagesIn", 0.5f, 0.3f, 0.5f, 0.3f } };

    std::unique_ptr<VeltoApplicationCore> makeCore (const ModeCase& mode, const StageCase& stages, int blockSize)
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        core->setSampleRate (rate);
        core->setBlockSize (blockSize);
        core->setParameterNotify (VeltoApplicationCore::mode, mode.normalised);
        core->setParameterNotify (VeltoApplicationCore::balance, 0.5f);
        core->setParameterNotify (VeltoApplicationCore::roomLevel, 0.0f);
        for (int slot = 0; slot < 2; ++slot)
        {
            core->setParameterNotify (8 * slot + 1, stages.hpf);
            core->setParameterNotify (8 * slot + 2, stages.lpf);
            core->setParameterNotify (8 * slot + 3, stages.resonance);
            core->setParameterNotify (8 * slot + 4, stages.delay);
            core->setMetadata (String::plusNumber ("IRPath", slot), Variant (String ("")), true);
        }
        return core;
    }

    Engine& engineOf (VeltoApplicationCore& core) { return core.getGraph().getEngine(); }

    /** The cabinets that run in the mode, as the engine's routines hand them over. */
    std::vector<Cabinet*> cabinetsOf (Engine& engine, const ModeCase& mode)
    {
        std::vector<Cabinet*> cabinets;
        for (int slot = 0; slot < 2; ++slot)
            cabinets.push_back (&engine.getLiveSlot (slot).getLeft());
        if (mode.chains == 4)
            for (int slot = 0; slot < 2; ++slot)
                cabinets.push_back (&engine.getLiveSlot (slot).getRight());
        return cabinets;
    }

    /** Noise in, a buffer out, for each of four chains. */
    struct Buffers
    {
        explicit Buffers (int blockSize)
        {
            for (unsigned k = 0; k < 4; ++k)
            {
                in.push_back (makeNoise (size_t (blockSize), 1 + k, 0.5f));
                out.emplace_back (size_t (blockSize), 0.0f);
            }
        }
        std::vector<std::vector<float>> in, out;
    };

    template <typename Block>
    void timeBlocks (benchmark::State& state, int blockSize, Block&& runBlock)
    {
        for (auto _ : state)
        {
            runBlock();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    //==============================================================================
    enum class Part
    {
        core,        // the whole product core
        engine,      // the two-slot engine alone
        cabinets,    // the cabinets of the mode run together, as the engine runs them
        resonance,   // the resonance filters of all chains in their lanes
        sections,    // the sections and output levels of all chains in their lanes
        delay,       // one chain's delay
        convolver    // one chain's unit-impulse convolver
    };
    const char* const partNames[] = { "Core", "Engine", "Cabinets", "Resonance", "Sections", "Delay", "UnitConvolver" };

    std::string nameOf (Part part, const ModeCase& mode, const StageCase& stages, int blockSize)
    {
        return std::string (partNames[int (part)]) + "/" + mode.name + "/" + stages.name + "/" + std::to_string (blockSize);
    }

    void partBlocks (benchmark::State& state, Part part, const ModeCase* mode, const StageCase* stages, int blockSize)
    {
        auto core = makeCore (*mode, *stages, blockSize);
        Engine& engine = engineOf (*core);
        const std::vector<Cabinet*> cabinets = cabinetsOf (engine, *mode);
        Buffers b (blockSize);
        const float* inputs[] = { b.in[0].data(), b.in[1].data(), b.in[2].data(), b.in[3].data() };
        float* outputs[] = { b.out[0].data(), b.out[1].data(), b.out[2].data(), b.out[3].data() };
        const int chains = mode->chains;

        switch (part)
        {
            case Part::core:
                timeBlocks (state, blockSize, [&] { core->process (inputs, outputs, 2, 2, blockSize); });
                break;
            case Part::engine:
                timeBlocks (state, blockSize, [&] {
                    if (chains == 2)
                        engine.processRoutedStereo (inputs[0], inputs[1], outputs[0], outputs[1], blockSize);
                    else
                        engine.processRoutedDualMono (inputs[0], inputs[1], outputs[0], outputs[1], blockSize);
                });
                break;
            case Part::cabinets:
            {
                Cabinet::Lane lanes[4];
                for (int k = 0; k < chains; ++k)
                    lanes[k] = { cabinets[size_t (k)], inputs[k], outputs[k] };
                timeBlocks (state, blockSize, [&] { Cabinet::processTogether (lanes, chains, blockSize); });
                break;
            }
            case Part::resonance:
            {
                // One cabinet's resonance in every lane: the cascades are alike.
                FilterFactorizerWrapper<float, SpeakerResonanceFilter<float>, 4> resonance (
                    std::make_unique<SpeakerResonanceFilter<float>> (rate), 1, 0, 0, 1, 1000.0f, false);
                timeBlocks (state, blockSize, [&] {
                    CascadeLanes lanes;
                    for (int k = 0; k < chains; ++k)
                    {
                        lanes.load (k, resonance.getActiveCascade(), resonance.getActiveSectionCount());
                        lanes.setMix (k, 1.0f - stages->resonance, stages->resonance);
                    }
                    lanes.process (inputs, outputs, chains, blockSize);
                    for (int k = 0; k < chains; ++k)
                        lanes.store (k, resonance.getActiveCascade(), resonance.getActiveSectionCount());
                });
                break;
            }
            case Part::sections:
            {
                RunningSection chain[4][2];
                for (int k = 0; k < chains; ++k)
                    for (int s = 0; s < 2; ++s)
                    {
                        const SecondOrderSection& design = cabinets[size_t (k)]->getSectionDesign (Cabinet::Section (s));
                        chain[k][s] = { design.b0, design.b1, design.b2, design.a1, design.a2 };
                    }
                const float hpfMix = stages->hpf == 0.0f ? 0.0f : 1.0f, lpfMix = stages->lpf == 1.0f ? 0.0f : 1.0f;
                const float mixes[] = { hpfMix, lpfMix };
                timeBlocks (state, blockSize, [&] {
                    SecondOrderSectionLanes lanes;
                    for (int k = 0; k < chains; ++k)
                        lanes.load (k, chain[k], mixes, 1.0f);
                    lanes.process (outputs, chains, blockSize);
                    for (int k = 0; k < chains; ++k)
                        lanes.store (k, chain[k]);
                });
                break;
            }
            case Part::delay:
            {
                ProcessorCrossfader<DelayMixer<float>, float> delay (rate);
                delay.postChange (DelayMixer<float>::delayInSamples, 0.0f);
                delay.addMailbox (DelayMixer<float>::delayInMilliseconds, -1.0f);
                delay.setBlockSize (blockSize);
                delay.postChange (DelayMixer<float>::delayInMilliseconds,
                                  engine.getParameterPlainValue (Engine::slotParameter (0, Engine::delay)));
                delay.settle();
                timeBlocks (state, blockSize, [&] { delay.process (outputs[0], outputs[0], blockSize); });
                break;
            }
            case Part::convolver:
            {
                FFTConvolver<float> convolver (FFTConvolver<float>::getUnitImpulse(), FFTConvolver<float>::unitImpulseLength, blockSize, 0.0f);
                timeBlocks (state, blockSize, [&] { convolver.process (outputs[0], outputs[0], blockSize); });
                break;
            }
        }
    }

    /** The cabinets run together against each run alone, block after block: the lanes must not
        change what a cabinet computes. */
    bool lanesAreRight()
    {
        bool right = true;
        for (const ModeCase& mode : modes)
            for (const StageCase& stages : stageCases)
            {
                auto together = makeCore (mode, stages, 128), alone = makeCore (mode, stages, 128);
                const std::vector<Cabinet*> a = cabinetsOf (engineOf (*together), mode), b = cabinetsOf (engineOf (*alone), mode);
                Buffers x (128), y (128);
                for (int block = 0; block < 50; ++block)
                {
                    Cabinet::Lane lanes[4];
                    for (int k = 0; k < mode.chains; ++k)
                    {
                        lanes[k] = { a[size_t (k)], x.in[size_t (k)].data(), x.out[size_t (k)].data() };
                        Cabinet::Lane one { b[size_t (k)], x.in[size_t (k)].data(), y.out[size_t (k)].data() };
                        Cabinet::processTogether (&one, 1, 128);
                    }
                    Cabinet::processTogether (lanes, mode.chains, 128);
                    for (int k = 0; k < mode.chains; ++k)
                        right = right && x.out[size_t (k)] == y.out[size_t (k)];
                }
            }
        if (! right)
            std::printf ("cabinets run together differ from cabinets run alone\n");
        return right;
    }

    /** Keeps the processor time of this thread, the least of the repetitions: on a shared machine,
        time spent waiting for the core, or sharing it, is not the chain's. */
    class CpuTimeReporter : public RecordingReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const Run& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                    continue;
                const std::string name = run.run_name.str();
                const double time = run.GetAdjustedCPUTime();
                const auto found = times.find (name);
                times[name] = found == times.end() ? time : std::min (found->second, time);
            }
        }
    };

    /** Floors per stereo frame: operations (a double-precision one counted twice) at the peak
        rate, or the dependent operations of one frame's recursion at their latencies. */
    struct Floors
    {
        double peak, addition, multiplication;
        double of (double flops, double dependentAdditions = 0, double dependentMultiplications = 0) const
        {
            return std::max (flops / peak, dependentAdditions * addition + dependentMultiplications * multiplication);
        }
    };

    void printStages (std::map<std::string, double>& ns, const Floors& floors)
    {
        std::printf ("\nns per stereo frame by stage (floor in brackets): peak %.0f flops/ns, latency %.2f ns a sum, %.2f ns a product\n"
                     "%-8s %-8s %5s %13s %13s %13s %13s %13s %13s %13s %9s\n",
                     floors.peak, floors.addition, floors.multiplication, "mode", "stages", "block", "resonance", "delay", "gain+rest", "sections",
                     "pans+sums", "core", "chain", "convolver");
        for (const ModeCase& mode : modes)
            for (const StageCase& stages : stageCases)
                for (int blockSize : blockSizes)
                {
                    double t[7];
                    bool complete = true;
                    for (int p = 0; p < 7; ++p)
                    {
                        const auto found = ns.find (nameOf (Part (p), mode, stages, blockSize));
                        complete = complete && found != ns.end();
                        t[p] = complete ? found->second / blockSize : 0.0;
                    }
                    if (! complete)
                        continue;   // filtered out
                    const double chains = mode.chains;
                    const double convolvers = chains * t[int (Part::convolver)];
                    const double delays = chains * t[int (Part::delay)];
                    const double resonance = t[int (Part::resonance)], sections = t[int (Part::sections)];
                    const double rest = t[int (Part::cabinets)] - resonance - sections - delays - convolvers;
                    const double mix = t[int (Part::engine)] - t[int (Part::cabinets)];
                    const double coreOwn = t[int (Part::core)] - t[int (Part::engine)];
                    const double chain = t[int (Part::core)] - convolvers;

                    // Operations per chain and frame: resonance 5 + 9 + 5 and a mix of 3, its
                    // second-order step a product and two sums that wait for each other; the delay
                    // line's mix of 3; gain 1; sections 2 x 9 in double precision and the level, one
                    // fused multiply-add from one output to the next; pans and sums: stereo 4
                    // products and 2 sums, dual mono 2 sums; the core: the gains and the guard's
                    // maximum of 2 channels.
                    const Floors& f = floors;
                    const double fResonance = f.of (22 * chains, 2, 1), fDelay = f.of (3 * chains), fGain = f.of (chains);
                    const double fSections = f.of ((2 * 2 * 9 + 1) * chains, 0, 1), fMix = f.of (chains == 2 ? 6 : 2), fCore = f.of (4);
                    const double fChain = fResonance + fDelay + fGain + fSections + fMix + fCore;
                    std::printf ("%-8s %-8s %5d %6.2f [%4.2f] %6.2f [%4.2f] %6.2f [%4.2f] %6.2f [%4.2f] %6.2f [%4.2f] %6.2f [%4.2f] %6.2f [%4.2f] %9.2f\n",
                                 mode.name, stages.name, blockSize, resonance, fResonance, delays, fDelay, rest, fGain,
                                 sections, fSections, mix, fMix, coreOwn, fCore, chain, fChain, convolvers);
                }
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    const bool right = lanesAreRight();
    for (int blockSize : blockSizes)
        for (const ModeCase& mode : modes)
            for (const StageCase& stages : stageCases)
                for (int p = 0; p < 7; ++p)
                    benchmark::RegisterBenchmark (nameOf (Part (p), mode, stages, blockSize).c_str(), partBlocks, Part (p), &mode,
                                                  &stages, blockSize);

    CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    printStages (reporter.times, { PeakFlopRate::peakFlopsPerNanosecond(), PeakFlopRate::additionLatencyNanoseconds(),
                                   PeakFlopRate::multiplicationLatencyNanoseconds() });
    return finishBenchmark (right, 0, "", commandLine);
}
