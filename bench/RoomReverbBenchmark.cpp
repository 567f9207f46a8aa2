// The room reverb as the processing graph runs it: two VeltoRoomReverb<float> (left and right) at
// 48 kHz with Room Level 0.5 (Wet Level 0.25, Dry Level 1), host blocks of 32 to 1024 frames, the
// processor's denormals off as the product core sets them for a block. Reported per block size: ns
// of CPU per stereo frame, and its ratio to the arithmetic floor (the flops counted below at this
// core's peak FMA rate).
//
// Target: at most 35 ns per stereo frame at every block size, on the fastest path this processor
// runs; each path is also timed at B = 64 and checked at every block size.
// The run exits non-zero when the reverb's output is off the double-precision model of its steps,
// or when a target is missed (--report-target-misses only reports a miss).

#include "engine/DenormalsOffScope.h"
#include "engine/VeltoRoomReverb.h"

#include "bench/BenchmarkSupport.h"
#include "bench/PeakFlopRate.h"
#include "PlateModelSupport.h"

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
    constexpr float rate = 48000.0f;
    constexpr float roomLevel = 0.5f;
    constexpr int blockSizes[] = { 32, 64, 128, 256, 1024 };
    constexpr double targetPerFrame = 35.0;

    // Flops of one channel's sample, each step counted as written: a linear read is a subtract,
    // a multiply and an add; an all-pass two multiplies and two adds; a one-pole two multiplies
    // and an add. The oscillator's sine is counted as the eight multiplies and eight adds of a
    // short polynomial.
    constexpr double earlyReflections = 2 * 5 * (3 + 2) + 2 * 3;   // taps weighted and summed, two one-poles
    constexpr double oscillator = 1 + 16 + 2;                      // phase, sine, centre + depth x sine
    constexpr double tankInput = 3 + 4 * 4;                        // bandwidth one-pole, four diffusers
    constexpr double tankHalves = 2 * (2 + 2 + 2 + 3 + 3 + 1 + 4);  // feedback, excursion, all-pass in, read, damping, decay, all-pass
    constexpr double outputTaps = 2 * 7 * (3 + 2) + 2;             // signed taps summed, output gain
    constexpr double mix = 8;                                      // reflection levels, sums, wet and dry
    constexpr double flopsPerChannel = earlyReflections + oscillator + tankInput + tankHalves + outputTaps + mix;

    using Path = PlateReverberator::Path;
    constexpr Path paths[] = { Path::baseline, Path::avx2, Path::avx512 };
    const char* const pathNames[] = { "baseline", "avx2", "avx512" };

    /** A reverb on the given path, or on the fastest this processor runs. */
    std::unique_ptr<VeltoRoomReverb<float>> makeReverb (int block, const Path* path = nullptr)
    {
        auto reverb = std::make_unique<VeltoRoomReverb<float>> ("Velto Room Reverb", 44100.0f);
        if (path != nullptr)
            reverb->getReverberator().setPath (*path);
        reverb->setSampleRate (rate);
        reverb->setBlockSize (block);
        reverb->setParameter (VeltoRoomReverb<float>::wetLevel, 0.5f * roomLevel);
        reverb->setParameter (VeltoRoomReverb<float>::status, 1.0f);
        return reverb;
    }

    std::string nameOf (int block) { return "RoomReverb/stereo/" + std::to_string (block); }

    void stereoBlocks (benchmark::State& state, int block, const Path* path)
    {
        auto left = makeReverb (block, path), right = makeReverb (block, path);
        // A second of noise, walked through block by block, so the tank holds a real signal.
        const int length = static_cast<int> (rate) / block * block;
        const auto inL = makeNoise (static_cast<std::size_t> (length), 1, 0.5f), inR = makeNoise (static_cast<std::size_t> (length), 2, 0.5f);
        std::vector<float> outL (static_cast<std::size_t> (block)), outR (static_cast<std::size_t> (block));
        int at = 0;
        for (auto _ : state)
        {
            const DenormalsOffScope denormalsOff;
            left->processRoutedMono (inL.data() + at, outL.data(), block);
            right->processRoutedMono (inR.data() + at, outR.data(), block);
            benchmark::DoNotOptimize (outL.data());
            benchmark::DoNotOptimize (outR.data());
            at = at + block == length ? 0 : at + block;
        }
        state.SetItemsProcessed (state.iterations() * block);
    }

    /** Two seconds of noise through one reverb against the double-precision model, per block size
        and path. */
    bool outputIsRight()
    {
        bool right = true;
        const std::vector<float> input = plateTestNoise (2 * static_cast<int> (rate), 7u);
        for (std::size_t p = 0; p < std::size (paths); ++p)
        {
            if (! PlateReverberator::isSupported (paths[p]))
                continue;
            for (int block : blockSizes)
            {
                auto reverb = makeReverb (block, &paths[p]);
                reverb->setParameter (VeltoRoomReverb<float>::dryLevel, 0.5f);
                reverb->setParameter (VeltoRoomReverb<float>::wetLevel, 1.0f);
                std::vector<float> output (input.size());
                for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t> (block))
                    reverb->processRoutedMono (input.data() + at, output.data() + at,
                                               static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), input.size() - at)));
                const double error = largestModelError (rate, 1.0, 0.5, input, output);
                if (! (error <= 1.0e-4))
                {
                    std::printf ("WRONG OUTPUT on %s at B = %d: off the model by %.3g of the peak\n", pathNames[p], block, error);
                    right = false;
                }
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

    const bool right = outputIsRight();
    for (int block : blockSizes)
        benchmark::RegisterBenchmark (nameOf (block).c_str(), stereoBlocks, block, nullptr)->Unit (benchmark::kNanosecond);
    // Each path at one block size, for scale.
    for (std::size_t p = 0; p < std::size (paths); ++p)
        if (PlateReverberator::isSupported (paths[p]))
            benchmark::RegisterBenchmark ((nameOf (64) + "/" + pathNames[p]).c_str(), stereoBlocks, 64, &paths[p])
                ->Unit (benchmark::kNanosecond);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const double peakFlops = PeakFlopRate::peakFlopsPerNanosecond();
    const double floor = 2 * flopsPerChannel / peakFlops;
    std::printf ("\nPeak FMA rate of this core: %.1f single-precision flops per ns; %.0f flops per stereo frame: floor %.2f ns\n",
                 peakFlops, 2 * flopsPerChannel, floor);
    std::printf ("\nThe fastest path this processor runs, per block size B:\n%6s %14s %14s %10s\n", "B", "ns/frame cpu", "ns/frame real",
                 "cpu/floor");
    int misses = 0;
    for (int block : blockSizes)
    {
        const auto cpu = reporter.cpuTimes.find (nameOf (block));
        if (cpu == reporter.cpuTimes.end())
            continue; // filtered out
        const double perFrame = cpu->second / block;
        const double realPerFrame = reporter.times[nameOf (block)] / block;
        const bool met = perFrame <= targetPerFrame;
        misses += met ? 0 : 1;
        std::printf ("%6d %14.2f %14.2f %10.1f%s\n", block, perFrame, realPerFrame, perFrame / floor, met ? "" : "  (over target)");
    }
    return finishBenchmark (right, misses, "block sizes missed the target", commandLine);
}
