// The zero-latency convolver against the convolvers people would otherwise pick: a plain
// uniformly partitioned convolver on FFTW and zita-convolver in its uniform mode. After the usual
// benchmark lines it prints the time per output sample of the three side by side with the ratios
// (measured in turns, so that load from other programs falls on all alike), the cost of host calls
// shorter than the block, and the slowest 1 % of blocks against the median block.

#include "dsp/convolution/FFTConvolver.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <zita-convolver.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
    const int responseLengths[] = { 2048, 8192, 20000 };
    const int blockSizes[] = { 32, 64, 128, 256, 512, 1024 };
    constexpr int shortCall = 32;
    constexpr int shortCallBlockSize = 128;

    std::vector<float> makeResponse (int length)
    {
        // Decaying noise, like a cabinet response, loud enough that nothing is trimmed.
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> response (static_cast<std::size_t> (length));
        for (int i = 0; i < length; ++i)
            response[i] = noise (generator) * std::exp (-3.0f * static_cast<float> (i) / static_cast<float> (length));
        return response;
    }

    std::vector<float> makeInput (int length)
    {
        std::mt19937 generator (2);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> input (static_cast<std::size_t> (length));
        for (auto& value : input)
            value = noise (generator);
        return input;
    }

    /** The plain way: uniform partitions, FFTW real transforms, one multiply-accumulate loop. */
    class PlainFftwConvolver
    {
    public:
        PlainFftwConvolver (const std::vector<float>& response, int blockSize)
            : size (blockSize),
              bins (blockSize + 1),
              stride ((bins + 7) / 8 * 8),
              partitions ((static_cast<int> (response.size()) + blockSize - 1) / blockSize),
              time (fftwf_alloc_real (2 * static_cast<std::size_t> (blockSize))),
              sum (fftwf_alloc_complex (static_cast<std::size_t> (bins))),
              inputs (fftwf_alloc_complex (static_cast<std::size_t> (stride * partitions))),
              filters (fftwf_alloc_complex (static_cast<std::size_t> (stride * partitions))),
              overlap (static_cast<std::size_t> (blockSize), 0.0f)
        {
            forward = fftwf_plan_dft_r2c_1d (2 * size, time, inputs, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (2 * size, sum, time, FFTW_MEASURE);
            std::memset (inputs, 0, sizeof (fftwf_complex) * static_cast<std::size_t> (stride * partitions));

            const float scale = 1.0f / static_cast<float> (2 * size);
            for (int p = 0; p < partitions; ++p)
            {
                std::fill (time, time + 2 * size, 0.0f);
                const int start = p * size;
                const int count = std::min (size, static_cast<int> (response.size()) - start);
                for (int i = 0; i < count; ++i)
                    time[i] = response[static_cast<std::size_t> (start + i)] * scale;
                fftwf_execute_dft_r2c (forward, time, filters + p * stride);
            }
        }

        ~PlainFftwConvolver()
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
            fftwf_free (time);
            fftwf_free (sum);
            fftwf_free (inputs);
            fftwf_free (filters);
        }

        /** Exactly one block of the block size. */
        void process (const float* input, float* output)
        {
            std::memcpy (time, input, sizeof (float) * static_cast<std::size_t> (size));
            std::fill (time + size, time + 2 * size, 0.0f);
            fftwf_execute_dft_r2c (forward, time, inputs + newest * stride);

            std::memset (sum, 0, sizeof (fftwf_complex) * static_cast<std::size_t> (bins));
            for (int p = 0; p < partitions; ++p)
            {
                const float* __restrict x = inputs[((newest + p) % partitions) * stride];
                const float* __restrict h = filters[p * stride];
                float* __restrict accumulator = sum[0];
                for (int k = 0; k < 2 * bins; k += 2)
                {
                    accumulator[k] += x[k] * h[k] - x[k + 1] * h[k + 1];
                    accumulator[k + 1] += x[k] * h[k + 1] + x[k + 1] * h[k];
                }
            }

            fftwf_execute_dft_c2r (inverse, sum, time);
            for (int i = 0; i < size; ++i)
            {
                output[i] = time[i] + overlap[static_cast<std::size_t> (i)];
                overlap[static_cast<std::size_t> (i)] = time[size + i];
            }

            newest = (newest == 0 ? partitions : newest) - 1;
        }

    private:
        int size, bins, stride, partitions, newest = 0;   // spectra start on 64-byte boundaries, as FFTW's plans expect
        float* time;
        fftwf_complex* sum;
        fftwf_complex* inputs;
        fftwf_complex* filters;
        std::vector<float> overlap;
        fftwf_plan forward, inverse;
    };

    /** zita-convolver with one partition size, processed in the calling thread. */
    class ZitaConvolver
    {
    public:
        ZitaConvolver (std::vector<float> response, int blockSize)
            : samples (std::move (response)), size (blockSize)
        {
            const auto length = static_cast<unsigned> (samples.size());
            const auto block = static_cast<unsigned> (blockSize);
            ready = processor.configure (1, 1, length, block, block, block, 0.0f) == 0
                 && processor.impdata_create (0, 0, 1, samples.data(), 0, static_cast<int> (length)) == 0
                 && processor.start_process (0, 0) == 0;
        }

        ~ZitaConvolver()
        {
            processor.stop_process();
            processor.cleanup();
        }

        bool isReady() const { return ready; }

        void process (const float* input, float* output)
        {
            std::memcpy (processor.inpdata (0), input, sizeof (float) * static_cast<std::size_t> (size));
            processor.process (false);
            std::memcpy (output, processor.outdata (0), sizeof (float) * static_cast<std::size_t> (size));
        }

    private:
        std::vector<float> samples;
        int size;
        Convproc processor;
        bool ready = false;
    };

    /** Feeds blocks of callSize samples through one convolver, a few seconds of audio around. */
    template <typename Convolver>
    void runBlocks (benchmark::State& state, Convolver& convolver, int callSize)
    {
        const auto input = makeInput (1 << 16);
        std::vector<float> output (static_cast<std::size_t> (callSize));
        std::size_t position = 0;

        for (auto _ : state)
        {
            convolver.process (input.data() + position, output.data(), callSize);
            benchmark::DoNotOptimize (output.data());
            position = (position + static_cast<std::size_t> (callSize)) % (input.size() - static_cast<std::size_t> (callSize));
        }

        state.SetItemsProcessed (state.iterations() * callSize);
    }

    struct BlockAdapter
    {
        template <typename Convolver>
        struct Of
        {
            Convolver& convolver;
            void process (const float* input, float* output, int) { convolver.process (input, output); }
        };
    };

    void benchmarkVelto (benchmark::State& state, int length, int blockSize, int callSize)
    {
        FFTConvolver<float> convolver (makeResponse (length).data(), length, blockSize, 0.0f);
        runBlocks (state, convolver, callSize);
    }

    void benchmarkPlainFftw (benchmark::State& state, int length, int blockSize)
    {
        PlainFftwConvolver convolver (makeResponse (length), blockSize);
        BlockAdapter::Of<PlainFftwConvolver> adapter { convolver };
        runBlocks (state, adapter, blockSize);
    }

    void benchmarkZita (benchmark::State& state, int length, int blockSize)
    {
        ZitaConvolver convolver (makeResponse (length), blockSize);
        if (! convolver.isReady())
        {
            state.SkipWithError ("zita-convolver refused the configuration");
            return;
        }

        BlockAdapter::Of<ZitaConvolver> adapter { convolver };
        runBlocks (state, adapter, blockSize);
    }

    std::string cellName (const char* kind, int length, int blockSize)
    {
        return std::string (kind) + "/N:" + std::to_string (length) + "/B:" + std::to_string (blockSize);
    }

    void registerBenchmarks()
    {
        for (int length : responseLengths)
        {
            for (int blockSize : blockSizes)
            {
                benchmark::RegisterBenchmark (cellName ("velto", length, blockSize).c_str(), benchmarkVelto, length, blockSize, blockSize);
                benchmark::RegisterBenchmark (cellName ("plainFFTW", length, blockSize).c_str(), benchmarkPlainFftw, length, blockSize);
                if (blockSize >= static_cast<int> (Convproc::MINPART))
                    benchmark::RegisterBenchmark (cellName ("zita", length, blockSize).c_str(), benchmarkZita, length, blockSize);
            }

            benchmark::RegisterBenchmark (cellName ("veltoCalls32", length, shortCallBlockSize).c_str(),
                                          benchmarkVelto, length, shortCallBlockSize, shortCall);
        }
    }

    /** One contender of a cell: a call of callSize samples. */
    struct Contender
    {
        std::function<void (const float*, float*)> call;
        int callSize = 0;
    };

    /** Nanoseconds per output sample of each contender, measured in turns: batches of about a
        millisecond, one contender after the other, twenty times over, each keeping its fastest
        batch. Taking turns exposes every contender to the same load of a busy machine. */
    std::vector<double> nanosecondsPerSampleInTurns (const std::vector<Contender>& contenders)
    {
        const auto input = makeInput (1 << 16);
        std::vector<float> output (input.size());
        std::vector<double> fastest (contenders.size(), 0.0);
        std::vector<int> callsPerBatch (contenders.size(), 1);

        auto runBatch = [&] (const Contender& contender, int calls)
        {
            std::size_t position = 0;
            const auto start = std::chrono::steady_clock::now();
            for (int c = 0; c < calls; ++c)
            {
                contender.call (input.data() + position, output.data());
                position = (position + static_cast<std::size_t> (contender.callSize)) % (input.size() - static_cast<std::size_t> (contender.callSize));
            }
            benchmark::DoNotOptimize (output.data());
            return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        };

        for (std::size_t i = 0; i < contenders.size(); ++i)
        {
            const double warmUp = runBatch (contenders[i], 16) / 16;
            callsPerBatch[i] = std::max (4, static_cast<int> (1.0e6 / warmUp));
        }

        for (int round = 0; round < 20; ++round)
        {
            for (std::size_t i = 0; i < contenders.size(); ++i)
            {
                const double perSample = runBatch (contenders[i], callsPerBatch[i])
                                       / (static_cast<double> (callsPerBatch[i]) * contenders[i].callSize);
                if (round == 0 || perSample < fastest[i])
                    fastest[i] = perSample;
            }
        }

        return fastest;
    }

    /** Both convolvers must compute the same thing for the comparison to mean anything. */
    void checkAgreement (FFTConvolver<float>& velto, PlainFftwConvolver& plain, int blockSize)
    {
        const auto input = makeInput (8 * blockSize);
        std::vector<float> fromVelto (input.size()), fromPlain (input.size());
        double largestDifference = 0, peak = 0;

        for (std::size_t start = 0; start < input.size(); start += static_cast<std::size_t> (blockSize))
        {
            velto.process (input.data() + start, fromVelto.data() + start, blockSize);
            plain.process (input.data() + start, fromPlain.data() + start);
        }

        for (std::size_t i = 0; i < input.size(); ++i)
        {
            largestDifference = std::max (largestDifference, static_cast<double> (std::abs (fromVelto[i] - fromPlain[i])));
            peak = std::max (peak, static_cast<double> (std::abs (fromPlain[i])));
        }

        if (largestDifference > 1.0e-4 * peak)
            std::printf ("warning: velto and plain FFTW differ by %g (peak %g) at B = %d\n", largestDifference, peak, blockSize);
    }

    void printRatioTable()
    {
        std::printf ("\nns per output sample, contenders measured in turns (fastest of 20 batches each);\n"
                     "velto / plain FFTW (target <= 0.80, <= 0.60 where N/B >= 32) and velto / zita\n");
        std::printf ("%6s %5s %5s %9s %9s %9s %9s %9s %s\n", "N", "B", "N/B", "velto", "FFTW", "zita", "v/FFTW", "v/zita", "");

        for (int length : responseLengths)
        {
            const auto response = makeResponse (length);
            for (int blockSize : blockSizes)
            {
                FFTConvolver<float> velto (response.data(), length, blockSize, 0.0f);
                PlainFftwConvolver plain (response, blockSize);
                ZitaConvolver zita (response, blockSize);
                checkAgreement (velto, plain, blockSize);

                std::vector<Contender> contenders {
                    { [&] (const float* in, float* out) { velto.process (in, out, blockSize); }, blockSize },
                    { [&] (const float* in, float* out) { plain.process (in, out); }, blockSize },
                };
                if (blockSize >= static_cast<int> (Convproc::MINPART) && zita.isReady())
                    contenders.push_back ({ [&] (const float* in, float* out) { zita.process (in, out); }, blockSize });

                const auto times = nanosecondsPerSampleInTurns (contenders);
                const double ratio = times[0] / times[1];
                const double target = length / blockSize >= 32 ? 0.6 : 0.8;

                char zitaText[16] = "n/a", zitaRatio[16] = "n/a";
                if (times.size() > 2)
                {
                    std::snprintf (zitaText, sizeof zitaText, "%.2f", times[2]);
                    std::snprintf (zitaRatio, sizeof zitaRatio, "%.2f", times[0] / times[2]);
                }

                std::printf ("%6d %5d %5d %9.2f %9.2f %9s %9.2f %9s %s\n", length, blockSize, length / blockSize,
                             times[0], times[1], zitaText, ratio, zitaRatio, ratio <= target ? "" : "above target");
            }
        }

        std::printf ("\nHost calls of %d samples into B = %d (two transforms per call), ns per output sample\n", shortCall, shortCallBlockSize);
        std::printf ("%6s %12s %12s %12s\n", "N", "calls of 32", "velto B=32", "FFTW B=32");
        for (int length : responseLengths)
        {
            const auto response = makeResponse (length);
            FFTConvolver<float> shortCalls (response.data(), length, shortCallBlockSize, 0.0f);
            FFTConvolver<float> velto (response.data(), length, shortCall, 0.0f);
            PlainFftwConvolver plain (response, shortCall);

            const auto times = nanosecondsPerSampleInTurns ({
                { [&] (const float* in, float* out) { shortCalls.process (in, out, shortCall); }, shortCall },
                { [&] (const float* in, float* out) { velto.process (in, out, shortCall); }, shortCall },
                { [&] (const float* in, float* out) { plain.process (in, out); }, shortCall },
            });
            std::printf ("%6d %12.2f %12.2f %12.2f\n", length, times[0], times[1], times[2]);
        }
    }

    /** The median and the 99th percentile of single-call times, from the least disturbed of
        nine short rounds: other programs on the machine preempt some calls. */
    template <typename Call>
    std::pair<double, double> timeCalls (Call&& call)
    {
        constexpr int calls = 1000, warmUp = 100;
        double median = 0, slowest = 0;

        for (int round = 0; round < 9; ++round)
        {
            std::vector<double> times;
            times.reserve (calls);

            for (int c = 0; c < calls + warmUp; ++c)
            {
                const auto start = std::chrono::steady_clock::now();
                call (c);
                const auto end = std::chrono::steady_clock::now();
                if (c >= warmUp)
                    times.push_back (std::chrono::duration<double, std::nano> (end - start).count());
            }

            std::sort (times.begin(), times.end());
            const double roundMedian = times[times.size() / 2];
            const double roundSlowest = times[times.size() * 99 / 100];
            if (round == 0 || roundSlowest / roundMedian < slowest / median)
            {
                median = roundMedian;
                slowest = roundSlowest;
            }
        }

        return { median, slowest };
    }

    /** Fixed work of about the given duration: what the machine does to a call that never varies. */
    double fixedWork (int steps)
    {
        double x = 1.0;
        for (int i = 0; i < steps; ++i)
            x = x * 1.0000001 + 1.0e-9;
        return x;
    }

    /** Times single blocks: the slowest 1 % against the median, next to the same measure of
        fixed work that takes as long, which shows what the machine itself adds. */
    void printBlockTimeSpread()
    {
        std::printf ("\nvelto block times: slowest 1 %% against the median (target <= 1.5), least disturbed of 9 rounds;\n"
                     "the control is fixed work of the same median length, timed the same way\n");
        std::printf ("%6s %5s %12s %12s %7s %9s\n", "N", "B", "median ns", "99th pct ns", "ratio", "control");

        const auto input = makeInput (1 << 16);
        const auto stepsPerNanosecond = [&]
        {
            const auto [median, slowest] = timeCalls ([] (int) { benchmark::DoNotOptimize (fixedWork (10000)); });
            return 10000.0 / median;
        }();

        for (int length : responseLengths)
        {
            for (int blockSize : blockSizes)
            {
                FFTConvolver<float> convolver (makeResponse (length).data(), length, blockSize, 0.0f);
                std::vector<float> output (static_cast<std::size_t> (blockSize));

                const auto [median, slowest] = timeCalls ([&] (int call)
                {
                    const auto offset = static_cast<std::size_t> (call * blockSize) % (input.size() - static_cast<std::size_t> (blockSize));
                    convolver.process (input.data() + offset, output.data(), blockSize);
                    benchmark::DoNotOptimize (output.data());
                });

                const int steps = static_cast<int> (median * stepsPerNanosecond);
                const auto [controlMedian, controlSlowest] = timeCalls ([&] (int) { benchmark::DoNotOptimize (fixedWork (steps)); });

                std::printf ("%6d %5d %12.0f %12.0f %7.2f %9.2f\n", length, blockSize, median, slowest, slowest / median,
                             controlSlowest / controlMedian);
            }
        }
    }
}

int main (int argc, char** argv)
{
    // As in the plug-in's processing: denormals flushed, for every contender alike.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printRatioTable();
    printBlockTimeSpread();
    return 0;
}
