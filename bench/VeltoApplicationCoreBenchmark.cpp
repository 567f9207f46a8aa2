// The product core against the signal path it wraps: the processing graph (the two-slot engine and
// its two room reverbs) run alone, then the whole core (scratch copies, gains, guard, parked
// automation), then the core with all 21 parameters automated every block. Dual Mono and Stereo,
// both slots on an 8192-frame response, Room Level 0.4, 256-frame blocks at 44.1 kHz.
//
// The run exits non-zero when the core's output differs from the graph's, or when the core takes
// more than 1.05 times the graph or automation more than 1.10 times none, unless
// --report-target-misses is given (for machines too busy to hold a measurement still).

#include "dsp/audiofile/AudioFile.h"
#include "engine/VeltoApplicationCore.h"

#include "bench/BenchmarkSupport.h"
#include "bench/NoiseResponseFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // The blocks are this size throughout: the graph, the core and every Signal buffer take it, so
    // changing it changes the work timed per iteration in all three kinds.
    constexpr int blockSize = 256;
    constexpr uint32_t responseFrames = 8192;
    // Both limits are ratios of mean times per block, checked per mode in main; exceeding either
    // counts that mode as one miss.
    constexpr double coreOverGraphLimit = 1.05;
    constexpr double automatedOverPlainLimit = 1.10;

    // Both fields must name the same routing, since outputIsRight compares the core built from one
    // with the graph built from the other. Normalised is what the core's mode parameter takes;
    // mode is the routing constant the graph and the run functions switch on.
    struct ModeCase
    {
        const char* name;
        float normalised;
        int mode;
    };
    const ModeCase modes[] = { { "DualMono", 0.5f, AudioProcessor::routingDualMono }, { "Stereo", 1.0f, AudioProcessor::routingStereo } };
    // The order matters: main reads times[0], [1] and [2] as graph, core and automated core by
    // index into this array.
    const char* const kinds[] = { "Graph", "Core", "CoreAutomated" };

    // Set in main before any graph or core is built; both slots of every graph and core load this
    // one file.
    std::string responsePath;

    std::unique_ptr<VeltoLite<float>> makeGraph (const ModeCase& mode)
    {
        auto graph = std::make_unique<VeltoLite<float>> ("VeltoLite", 44100.0f);
        graph->setBlockSize (blockSize);
        graph->setRoutingMode (mode.mode);
        graph->setParameter (VeltoLite<float>::balance, 0.5f);
        graph->setParameter (VeltoLite<float>::roomLevel, 0.4f);
        graph->setMetadata ("IRPath0", Variant (String (responsePath.c_str())));
        graph->setMetadata ("IRPath1", Variant (String (responsePath.c_str())));
        return graph;
    }

    std::unique_ptr<VeltoApplicationCore> makeCore (const ModeCase& mode)
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        core->setBlockSize (blockSize);
        core->setParameterNotify (VeltoApplicationCore::mode, mode.normalised);
        core->setParameterNotify (VeltoApplicationCore::balance, 0.5f);
        core->setParameterNotify (VeltoApplicationCore::roomLevel, 0.4f);
        // Parameters set by index rather than by name, alongside those set by name, make up the
        // core's whole setup; outputIsRight compares this setup against a graph given only
        // routing, balance, room level and the two files.
        for (int index : { 0, 8 })
            core->setParameterNotify (index, 0.5f);
        for (int index : { 1, 3, 9, 11 })
            core->setParameterNotify (index, 0.0f);
        for (int index : { 2, 10 })
            core->setParameterNotify (index, 1.0f);
        core->setMetadata ("IRPath0", Variant (String (responsePath.c_str())), true);
        core->setMetadata ("IRPath1", Variant (String (responsePath.c_str())), true);
        return core;
    }

    struct Signal
    {
        // Each block is fed the same fixed 256 frames of two sines, filled once. Each call
        // overwrites the output buffers.
        std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
        std::vector<float> outLeft = std::vector<float> (blockSize), outRight = std::vector<float> (blockSize);

        Signal()
        {
            for (int i = 0; i < blockSize; ++i)
            {
                left[size_t (i)] = 0.5f * std::sin (0.031f * float (i));
                right[size_t (i)] = 0.4f * std::sin (0.017f * float (i));
            }
        }
    };

    void runGraph (VeltoLite<float>& graph, int mode, Signal& s)
    {
        if (mode == AudioProcessor::routingStereo)
            graph.processRoutedStereo (s.left.data(), s.right.data(), s.outLeft.data(), s.outRight.data(), blockSize);
        else
            graph.processRoutedDualMono (s.left.data(), s.right.data(), s.outLeft.data(), s.outRight.data(), blockSize);
    }

    void runCore (VeltoApplicationCore& core, int mode, Signal& s)
    {
        if (mode == AudioProcessor::routingStereo)
            core.processRoutedStereo (s.left.data(), s.right.data(), s.outLeft.data(), s.outRight.data(), blockSize);
        else
            core.processRoutedDualMono (s.left.data(), s.right.data(), s.outLeft.data(), s.outRight.data(), blockSize);
    }

    void graphAlone (benchmark::State& state, const ModeCase* mode)
    {
        auto graph = makeGraph (*mode);
        Signal signal;
        for (auto _ : state)
        {
            runGraph (*graph, mode->mode, signal);
            // Passing the output pointer keeps the compiler from dropping the processing whose
            // result is never read.
            benchmark::DoNotOptimize (signal.outLeft.data());
        }
    }

    void wholeCore (benchmark::State& state, const ModeCase* mode, bool automated)
    {
        auto core = makeCore (*mode);
        Signal signal;
        // The values are read once from the current program, so automation re-sends every
        // parameter its present value each block: the timing counts the handling of the changes
        // without moving any setting.
        float values[VeltoApplicationCore::parameterCount];
        for (int i = 0; i < VeltoApplicationCore::parameterCount; ++i)
            values[i] = core->getCurrentProgram().getParameterValue (i);
        for (auto _ : state)
        {
            if (automated)
                for (int i = 0; i < VeltoApplicationCore::parameterCount; ++i)
                    core->processParameterChange (i, values[i]);
            runCore (*core, mode->mode, signal);
            benchmark::DoNotOptimize (signal.outLeft.data());
        }
    }

    std::string nameOf (const char* kind, const ModeCase& mode)
    {
        return std::string (kind) + "/" + mode.name;
    }

    /** The core with unit gains gives the graph's output, block after block. */
    bool outputIsRight()
    {
        // Runs 32 blocks per mode. largest follows only the graph's left output, while the
        // difference covers both channels.
        bool right = true;
        for (const ModeCase& mode : modes)
        {
            auto graph = makeGraph (mode);
            auto core = makeCore (mode);
            Signal fromGraph, fromCore;
            double largest = 0.0, difference = 0.0;
            for (int block = 0; block < 32; ++block)
            {
                runGraph (*graph, mode.mode, fromGraph);
                runCore (*core, mode.mode, fromCore);
                for (size_t i = 0; i < size_t (blockSize); ++i)
                {
                    largest = std::max (largest, double (std::abs (fromGraph.outLeft[i])));
                    difference = std::max ({ difference, double (std::abs (fromGraph.outLeft[i] - fromCore.outLeft[i])),
                                             double (std::abs (fromGraph.outRight[i] - fromCore.outRight[i])) });
                }
            }
            // A near-silent graph (below 1e-3) would make any match meaningless, so it fails as
            // well as any sample differing by more than 1e-5.
            if (largest < 1.0e-3 || difference > 1.0e-5)
            {
                std::printf ("wrong output in %s: largest %.6f, difference %.6g\n", mode.name, largest, difference);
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
    // Every graph and core loads this file, so nothing is measured if it cannot be written.
    const NoiseResponseFiles files (1, { responseFrames, 1, 44100, 3, 1500.0f, 11 });
    if (! files.allWritten())
    {
        std::printf ("FAILED: cannot write the response file\n");
        return 1;
    }
    responsePath = files.path (0);

    // Checked before the timings; the result is only handed on at the end, so a wrong output still
    // lets the table print.
    const bool right = outputIsRight();
    for (const ModeCase& mode : modes)
    {
        // The benchmark keeps &mode and runs later; the pointer stays valid because it points into
        // the namespace-level modes array.
        benchmark::RegisterBenchmark (nameOf (kinds[0], mode).c_str(), graphAlone, &mode)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (nameOf (kinds[1], mode).c_str(), wholeCore, &mode, false)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (nameOf (kinds[2], mode).c_str(), wholeCore, &mode, true)->Unit (benchmark::kMicrosecond);
    }
    // The reporter's times are keyed by the registered names, which main rebuilds with nameOf to
    // find them.
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    int misses = 0;
    std::printf ("\n%-10s %10s %10s %10s %12s %16s\n", "mode", "graph", "core", "automated", "core/graph", "automated/core");
    for (const ModeCase& mode : modes)
    {
        double times[3] = {};
        bool complete = true;
        // Once one kind is missing, complete stays false for the rest and the mode is skipped; a
        // filter selecting only Graph/Stereo, for instance, leaves Stereo without a core time.
        for (size_t k = 0; k < 3; ++k)
        {
            const auto found = reporter.times.find (nameOf (kinds[k], mode));
            complete = complete && found != reporter.times.end();
            times[k] = complete ? found->second : 0.0;
        }
        if (! complete)
            continue; // filtered out
        // For example, a graph of 100 us, a core of 104 us and automation of 115 us give 1.04,
        // within 1.05, and about 1.106, over 1.10: that mode counts one miss.
        const double coreRatio = times[1] / times[0];
        const double automatedRatio = times[2] / times[1];
        const bool met = coreRatio <= coreOverGraphLimit && automatedRatio <= automatedOverPlainLimit;
        misses += met ? 0 : 1;
        std::printf ("%-10s %7.2f us %7.2f us %7.2f us %12.3f %16.3f%s\n", mode.name, times[0], times[1], times[2],
                     coreRatio, automatedRatio, met ? "" : "  (over target)");
    }

    // Both outcomes go on together: the output check and the number of modes over target.
    return finishBenchmark (right, misses, "modes missed the target", commandLine);
}
