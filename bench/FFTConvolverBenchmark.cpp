// The zero-latency convolver against the convolvers people would otherwise pick, each at its best:
// a plain uniformly partitioned FFTW convolver built with AVX2 and FMA at -O3 (and, for scale, the
// same source built for the baseline x86-64), and zita-convolver with measured plans in its vector
// mode. After the usual benchmark lines it prints, per response length N and block size B:
// ns per output sample in CPU time over the whole of interleaved turns, the ratios (and, second,
// those of the per-position median blocks), the ratio to the arithmetic floor of
// the uniform scheme (and that of the transforms alone); then, from blocks called as a host calls
// plug-ins (one block of each in turn), the slowest 1 % of blocks against the median block beside
// two controls of even work and the slowest position in the convolver's own period of work; and a
// cold-cache row;
// then, for long responses at small blocks, the plan the convolver's cost model chose against its
// own uniform plan.
//
// The reference's multiply-accumulate is checked against a plain loop, and every contender's
// output against a double-precision direct convolution first; a wrong
// output makes the run exit non-zero, and so does a missed target unless --report-target-misses
// is given (for machines too busy to hold a measurement still). --only-non-uniform-rows runs the
// long-response rows alone.

#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/OouraFFTProcessor.h"
#include "platform/processor/ProcessorPaths.h"

#include "UniformFftwReference.h"
#include "ZitaReference.h"

#include "bench/BenchmarkSupport.h"
#include "bench/PeakFlopRate.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace
{
    const int responseLengths[] = { 2048, 8192, 20000 };
    const int blockSizes[] = { 32, 64, 128, 256, 512, 1024 };
    constexpr int coldCacheLength = 20000, coldCacheBlockSize = 128;
    constexpr std::size_t otherPluginsData = 8 << 20;
    constexpr double largestRelativeError = 1.0e-5;

    std::vector<float> makeResponse (int length)
    {
        // Decaying noise, like a cabinet response, loud enough that nothing is trimmed.
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> response (static_cast<std::size_t> (length));
        for (int i = 0; i < length; ++i)
            response[static_cast<std::size_t> (i)] = noise (generator) * std::exp (-3.0f * static_cast<float> (i) / static_cast<float> (length));
        return response;
    }

    using Clock = std::chrono::steady_clock;

    double nanosecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
    }

    double percentile (std::vector<double> values, double fraction)
    {
        std::sort (values.begin(), values.end());
        return values[std::min (values.size() - 1, static_cast<std::size_t> (fraction * static_cast<double> (values.size())))];
    }

    // ---- the contenders ----

    /** One convolver of a cell, fed whole blocks; all of them answer each block at once. Its work
        repeats every period blocks and touches about bytesPerBlock of data in each. */
    struct Contender
    {
        std::string name;
        std::function<void (const float*, float*)> processBlock;
        int period = 1;
        std::size_t bytesPerBlock = 0;
    };

    /** Our convolver as a contender: its period is that of its head's ring and its tails' work
        together (the largest tail's alone where that would leave too few blocks per position),
        its data per block the head's spectra and buffers plus each tail's share of its own (per
        partition block, which behind a direct head spans several calls). */
    Contender veltoContender (std::string name, FFTConvolver<float>& convolver)
    {
        const auto blockSize = static_cast<std::size_t> (convolver.getPartitionSize());
        const int callsPerBlock = convolver.getPartitionSize() / convolver.getBlockSize();
        const auto chunked = [] (std::size_t bins) { return (bins + 15) / 16 * 16; };
        std::size_t bytes = (2 * static_cast<std::size_t> (convolver.getHeadPartitionCount()) * chunked (blockSize) * 2 + 8 * blockSize) * sizeof (float);
        int period = 1;
        const int ring = convolver.getHeadPartitionCount();
        for (int t = 0; t < convolver.getTailCount(); ++t)
        {
            const auto& tail = convolver.getTail (t);
            const auto size = static_cast<std::size_t> (tail.getSize());
            const auto steps = size / blockSize;
            period = std::max (period, static_cast<int> (steps));
            bytes += (2 * static_cast<std::size_t> (tail.getPartitionCount()) * chunked (size) * 2 + 12 * size) * sizeof (float) / steps;
        }

        constexpr int longestPeriod = 1024;
        if (std::lcm (period, ring) <= longestPeriod)
            period = std::lcm (period, ring);
        period *= callsPerBlock;
        bytes /= static_cast<std::size_t> (callsPerBlock);

        return { std::move (name), [&convolver] (const float* in, float* out) { convolver.process (in, out, convolver.getBlockSize()); }, period, bytes };
    }

    struct Cell
    {
        int length, blockSize;
        std::vector<float> response;
        FFTConvolver<float> velto;
        std::unique_ptr<UniformFftwReference> avx2, baseline;
        std::unique_ptr<ZitaReference> zita;

        Cell (int n, int b)
            : length (n), blockSize (b), response (makeResponse (n)),
              velto (response.data(), n, b, 0.0f),
              avx2 (makeAvx2UniformFftwReference (response, b)),
              baseline (makeBaselineUniformFftwReference (response, b))
        {
            if (ZitaReference::supportsBlockSize (b))
                zita = std::make_unique<ZitaReference> (response, b);
        }

        std::vector<Contender> contenders()
        {
            std::vector<Contender> all {
                veltoContender ("velto", velto),
                { "FFTW avx2", [this] (const float* in, float* out) { avx2->process (in, out); } },
                { "FFTW base", [this] (const float* in, float* out) { baseline->process (in, out); } },
            };
            if (zita != nullptr && zita->isReady())
                all.push_back ({ "zita", [this] (const float* in, float* out) { zita->process (in, out); } });
            return all;
        }
    };

    // ---- output check ----

    std::vector<double> convolveDirectly (const std::vector<float>& signal, const std::vector<float>& response)
    {
        std::vector<double> output (signal.size(), 0.0);
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            const std::size_t taps = std::min (response.size(), i + 1);
            double sum = 0.0;
            for (std::size_t j = 0; j < taps; ++j)
                sum += static_cast<double> (response[j]) * static_cast<double> (signal[i - j]);
            output[i] = sum;
        }
        return output;
    }

    /** A signal that covers the whole response at every block size, and its exact convolution. */
    struct CheckSignal
    {
        std::vector<float> input;
        std::vector<double> expected;
        double peak = 0;

        explicit CheckSignal (const std::vector<float>& response)
            : input (makeNoise ((response.size() + 1023) / 1024 * 1024 + 2048, 2)),
              expected (convolveDirectly (input, response))
        {
            for (double value : expected)
                peak = std::max (peak, std::abs (value));
        }
    };

    /** The largest error relative to the peak, contender fed from a fresh state. */
    double relativeError (const Contender& contender, const CheckSignal& check, int blockSize)
    {
        std::vector<float> output (check.input.size());
        for (std::size_t start = 0; start < check.input.size(); start += static_cast<std::size_t> (blockSize))
            contender.processBlock (check.input.data() + start, output.data() + start);

        double largest = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            largest = std::max (largest, std::abs (static_cast<double> (output[i]) - check.expected[i]));
        return largest / check.peak;
    }

    // ---- timing ----

    struct Timing
    {
        double cpuNanosecondsPerSample = 0;   // the thread's CPU time over whole batches of blocks
        double nanosecondsPerSample = 0;      // the mean over the period's positions of the median block there
        double medianBlock = 0, slowBlock = 0;
        double worstPhase = 1;      // the slowest position in the work's period: median there over the median
        double controlSpread = 0;   // 99th percentile over median of the control run beside the first contender
        double interruptedShare = 0;   // of the blocks: those that ran in or right after an interruption
        double restSpread = 0;         // 99th percentile over median of the other blocks
        std::vector<std::vector<double>> positions {};   // host-block times at each position of the period
        int nextPosition = 0;                             // the position of the block that would come next
    };

    /** Fixed work timed beside a contender's blocks: vector loads over a buffer as large as the data
        the contender touches per block, for about as long as its median block. It meets the same
        interruptions and cache losses as the blocks do, with no unevenness of its own, so its
        spread is what the machine adds to any block. */
    class ControlWork
    {
    public:
        ControlWork (std::size_t bytes, double nanoseconds)
            : values (std::max<std::size_t> (bytes / sizeof (float), 256) / 8 * 8, 1.0f)
        {
            double sweep = 0;
            for (int i = 0; i < 20; ++i)
            {
                const auto start = Clock::now();
                run();
                sweep = i == 0 ? nanosecondsSince (start) : std::min (sweep, nanosecondsSince (start));
            }

            if (sweep > nanoseconds)
                values.resize (std::max<std::size_t> (static_cast<std::size_t> (static_cast<double> (values.size()) * nanoseconds / sweep) / 8 * 8, 8));
            else
                sweeps = std::max (1, static_cast<int> (nanoseconds / sweep + 0.5));
        }

        void run()
        {
            __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
            for (int sweep = 0; sweep < sweeps; ++sweep)
            {
                for (std::size_t i = 0; i < values.size(); i += 8)
                {
                    low = _mm_add_ps (low, _mm_loadu_ps (values.data() + i));
                    high = _mm_add_ps (high, _mm_loadu_ps (values.data() + i + 4));
                }
            }
            benchmark::DoNotOptimize (_mm_cvtss_f32 (_mm_add_ps (low, high)));
        }

    private:
        std::vector<float> values;
        int sweeps = 1;
    };

    /** The medians of the block times at each position of a period. */
    std::vector<double> mediansOf (const std::vector<std::vector<double>>& phases)
    {
        std::vector<double> medians;
        for (const auto& times : phases)
            if (! times.empty())
                medians.push_back (percentile (times, 0.5));
        return medians;
    }

    /** Feeds each contender its own stream of blocks and times them one by one. Each block is
        handed over in one buffer that was just written, as a host hands a plug-in its input:
        read straight from the long stream, the first contender of a host block would pay the
        stream's cache misses for all, and more each time the stream enters a new 4 KB page (every
        1024 samples): a bump every 1024 / B blocks, which divides the convolver's own period. */
    class BlockFeeder
    {
    public:
        BlockFeeder (const std::vector<Contender>& all, int blockSize)
            : contenders (all), size (static_cast<std::size_t> (blockSize)), input (makeNoise (1 << 17, 2)),
              block (size), output (size), positions (all.size(), 0), blocksDone (all.size(), 0)
        {
        }

        /** The position in the contender's period of its next block. */
        std::size_t phaseOf (std::size_t c) const { return static_cast<std::size_t> (blocksDone[c] % contenders[c].period); }

        double timeBlock (std::size_t c)
        {
            const float* in = input.data() + positions[c];
            positions[c] = (positions[c] + size) % (input.size() - size);
            ++blocksDone[c];
            std::copy (in, in + size, block.begin());

            const auto start = Clock::now();
            contenders[c].processBlock (block.data(), output.data());
            benchmark::DoNotOptimize (output.data());
            return nanosecondsSince (start);
        }

        /** The same, untimed, for batches timed whole. */
        void runBlock (std::size_t c)
        {
            const float* in = input.data() + positions[c];
            positions[c] = (positions[c] + size) % (input.size() - size);
            ++blocksDone[c];
            std::copy (in, in + size, block.begin());
            contenders[c].processBlock (block.data(), output.data());
            benchmark::DoNotOptimize (output.data());
        }

    private:
        const std::vector<Contender>& contenders;
        std::size_t size;
        std::vector<float> input, block, output;
        std::vector<std::size_t> positions;
        std::vector<long> blocksDone;
    };

    /** Speed: the contenders take turns, so that the load of a busy machine falls on all alike. Each
        round, every contender runs a batch of blocks timed whole in the thread's CPU time, which the
        system's taking the processor away does not count, and sums to the CPU time per output sample
        over the whole run: every block's work, its cache misses and its slow positions included.
        Then a batch timed block by block, whose times past the first few (which only show the cache
        the others left behind) are kept per position in the contender's period: the mean of the
        positions' medians is the second figure, which leaves out what a median leaves out. */
    std::vector<Timing> nanosecondsPerSampleInTurns (const std::vector<Contender>& contenders, int blockSize)
    {
        constexpr int rounds = 24, blocksPerTurn = 257, warmUpBlocks = 8;   // 257: turns start at every position of a period
        BlockFeeder feeder (contenders, blockSize);
        std::vector<std::vector<std::vector<double>>> phases (contenders.size());
        for (std::size_t c = 0; c < contenders.size(); ++c)
            phases[c].resize (static_cast<std::size_t> (contenders[c].period));
        std::vector<double> cpu (contenders.size(), 0.0);

        for (int round = 0; round < rounds; ++round)
        {
            for (std::size_t c = 0; c < contenders.size(); ++c)
            {
                const double start = threadCpuNanoseconds();
                for (int b = 0; b < blocksPerTurn; ++b)
                    feeder.runBlock (c);
                cpu[c] += threadCpuNanoseconds() - start;

                for (int b = 0; b < blocksPerTurn; ++b)
                {
                    const auto phase = feeder.phaseOf (c);
                    const double time = feeder.timeBlock (c);
                    if (b >= warmUpBlocks)
                        phases[c][phase].push_back (time);
                }
            }
        }

        std::vector<Timing> speeds;
        for (std::size_t c = 0; c < contenders.size(); ++c)
        {
            const auto medians = mediansOf (phases[c]);
            Timing timing;
            timing.cpuNanosecondsPerSample = cpu[c] / (static_cast<double> (rounds) * blocksPerTurn * blockSize);
            timing.nanosecondsPerSample = std::accumulate (medians.begin(), medians.end(), 0.0) / static_cast<double> (medians.size()) / blockSize;
            speeds.push_back (timing);
        }
        return speeds;
    }

    /** A block that runs this much longer than its own median has lost the processor to the system
        (no contender's or the control's own work varies by a fraction of it): an interruption. */
    constexpr double interruptionNanoseconds = 5000;

    /** For each host block (times[w][h]: work w, contenders then the control, in host block h),
        which works in it were interrupted. */
    std::vector<std::vector<bool>> interruptionsOf (const std::vector<std::vector<double>>& times)
    {
        std::vector<std::vector<bool>> interrupted (times.size());
        for (std::size_t w = 0; w < times.size(); ++w)
        {
            const double median = percentile (times[w], 0.5);
            for (double time : times[w])
                interrupted[w].push_back (time > median + interruptionNanoseconds);
        }
        return interrupted;
    }

    /** Whether work w's block in host block h ran in an interruption or came right after one: the
        system ran between it and the work's block before, which on this kind of machine takes
        the translations and much of the caches that the block finds warm otherwise. */
    bool followsInterruption (const std::vector<std::vector<bool>>& interrupted, std::size_t h, std::size_t w)
    {
        for (std::size_t other = 0; other < interrupted.size(); ++other)
        {
            const bool since = other <= w ? interrupted[other][h] : h > 0 && interrupted[other][h - 1];
            if (since)
                return true;
        }
        return false;
    }

    /** Evenness, as a host sees it: host blocks one after the other, in each of which every contender
        and then the control process one block, so that between two blocks of any of them all the
        others run, as other plug-ins do. Every block counts but a first period's worth. The control
        is even work as long as the first contender's median block here, over as much data as it
        touches per block, so its spread is what the machine and the others' use of the caches add
        to any block; the slowest position's median in a contender's period shows what unevenness
        its own work has. Beside the spread, which counts every block, the share of blocks that ran
        in or right after an interruption and the spread of the others show how much of it the
        system's interruptions make. */
    void measureAsHost (const std::vector<Contender>& contenders, int blockSize, std::vector<Timing>& timings)
    {
        constexpr int hostBlocks = 6144, calibrationBlocks = 512;
        BlockFeeder feeder (contenders, blockSize);

        std::vector<double> firstBlocks;
        for (int h = 0; h < calibrationBlocks; ++h)
        {
            for (std::size_t c = 0; c < contenders.size(); ++c)
            {
                const double time = feeder.timeBlock (c);
                if (c == 0)
                    firstBlocks.push_back (time);
            }
        }
        ControlWork control (contenders[0].bytesPerBlock, percentile (firstBlocks, 0.5));

        int skipped = 1;
        for (const auto& contender : contenders)
            skipped = std::max (skipped, contender.period);

        std::vector<std::vector<double>> blocks (contenders.size());
        std::vector<std::vector<std::vector<double>>> phases (contenders.size());
        for (std::size_t c = 0; c < contenders.size(); ++c)
            phases[c].resize (static_cast<std::size_t> (contenders[c].period));
        std::vector<double> controlTimes;

        for (int h = 0; h < skipped + hostBlocks; ++h)
        {
            for (std::size_t c = 0; c < contenders.size(); ++c)
            {
                const auto phase = feeder.phaseOf (c);
                const double time = feeder.timeBlock (c);
                if (h >= skipped)
                {
                    blocks[c].push_back (time);
                    phases[c][phase].push_back (time);
                }
            }

            const auto start = Clock::now();
            control.run();
            if (h >= skipped)
                controlTimes.push_back (nanosecondsSince (start));
        }

        blocks.push_back (controlTimes);
        const auto interrupted = interruptionsOf (blocks);
        for (std::size_t c = 0; c < contenders.size(); ++c)
        {
            const double median = percentile (blocks[c], 0.5);
            const auto medians = mediansOf (phases[c]);
            timings[c].medianBlock = median;
            timings[c].slowBlock = percentile (blocks[c], 0.99);
            timings[c].worstPhase = *std::max_element (medians.begin(), medians.end()) / median;
            timings[c].positions = std::move (phases[c]);
            timings[c].nextPosition = static_cast<int> (feeder.phaseOf (c));

            std::vector<double> rest;
            for (std::size_t h = 0; h < blocks[c].size(); ++h)
                if (! followsInterruption (interrupted, h, c))
                    rest.push_back (blocks[c][h]);
            timings[c].interruptedShare = 1.0 - static_cast<double> (rest.size()) / static_cast<double> (blocks[c].size());
            timings[c].restSpread = rest.empty() ? 0.0 : percentile (rest, 0.99) / percentile (rest, 0.5);
        }
        timings[0].controlSpread = percentile (controlTimes, 0.99) / percentile (controlTimes, 0.5);
    }

    /** A contender's median block right after a system call over its median block, both alone: a
        kernel entry here empties the translation buffers (page-table isolation without process
        tags), so this is what each interruption costs the block after it, whatever the machine's
        rate of interruptions. */
    double afterKernelEntry (const Contender& contender, int blockSize)
    {
        constexpr int pairs = 2048;
        const std::vector<Contender> alone { contender };
        BlockFeeder feeder (alone, blockSize);
        std::vector<double> warm, entered;
        for (int pair = 0; pair < pairs; ++pair)
        {
            warm.push_back (feeder.timeBlock (0));
            benchmark::DoNotOptimize (getppid());
            entered.push_back (feeder.timeBlock (0));
        }
        return percentile (entered, 0.5) / percentile (warm, 0.5);
    }

    /** Speed from turns, evenness as a host sees it. */
    std::vector<Timing> measure (const std::vector<Contender>& contenders, int blockSize)
    {
        auto timings = nanosecondsPerSampleInTurns (contenders, blockSize);
        measureAsHost (contenders, blockSize, timings);
        return timings;
    }

    // ---- the arithmetic floor of the uniform scheme ----

    /** Two real FFTs of 2B (2.5 n log2 n flops each) and ceil(N/B) (B + 1) complex multiply-adds
        (8 flops each) per block, at the peak rate: ns per output sample. */
    double floorPerSample (int length, int blockSize, double peakFlops)
    {
        const double n = 2.0 * blockSize;
        const double transforms = 2 * 2.5 * n * std::log2 (n);
        const double products = std::ceil (static_cast<double> (length) / blockSize) * (blockSize + 1) * 8.0;
        return (transforms + products) / peakFlops / blockSize;
    }

    // ---- the cold-cache row ----

    /** Block times when 8 MB of other data pass through the caches between blocks. */
    std::vector<Timing> measureColdBlocks (const std::vector<Contender>& contenders, int blockSize)
    {
        constexpr int rounds = 600;
        std::vector<unsigned char> otherData (otherPluginsData, 1);
        const auto input = makeNoise (1 << 16, 2);
        std::vector<float> output (static_cast<std::size_t> (blockSize));
        std::vector<std::vector<double>> times (contenders.size());

        for (int round = 0; round < rounds; ++round)
        {
            const auto offset = static_cast<std::size_t> (round * blockSize) % (input.size() - static_cast<std::size_t> (blockSize));
            for (std::size_t c = 0; c < contenders.size(); ++c)
            {
                for (std::size_t i = 0; i < otherData.size(); i += 64)
                    otherData[i] = static_cast<unsigned char> (otherData[i] + 1);
                benchmark::DoNotOptimize (otherData.data());

                const auto start = Clock::now();
                contenders[c].processBlock (input.data() + offset, output.data());
                benchmark::DoNotOptimize (output.data());
                times[c].push_back (nanosecondsSince (start));
            }
        }

        std::vector<Timing> timings;
        for (auto& t : times)
        {
            Timing timing;
            timing.nanosecondsPerSample = percentile (t, 0.5) / blockSize;
            timing.medianBlock = percentile (t, 0.5);
            timing.slowBlock = percentile (t, 0.99);
            timings.push_back (timing);
        }
        return timings;
    }

    // ---- the report ----

    struct Verdict
    {
        bool wrongOutput = false;
        int targetMisses = 0;
    };

    void checkOutputs (Cell& cell, const CheckSignal& check, Verdict& verdict)
    {
        for (const auto& contender : cell.contenders())
        {
            const double error = relativeError (contender, check, cell.blockSize);
            if (! (error <= largestRelativeError))
            {
                std::printf ("WRONG OUTPUT: %s at N = %d, B = %d is off the direct convolution by %.3g of the peak\n",
                             contender.name.c_str(), cell.length, cell.blockSize, error);
                verdict.wrongOutput = true;
            }
        }
    }

    /** The convolver's own two transforms of 2B per block and nothing else, as a contender: what
        the FFT library alone costs against the floor. */
    struct TransformsAlone
    {
        OouraFFTProcessor processor;
        AlignedArray<float> samples;
        SplitComplexBuffer spectrum;

        explicit TransformsAlone (int blockSize)
            : processor (2 * static_cast<std::size_t> (blockSize)), samples (allocateAligned<float> (2 * static_cast<std::size_t> (blockSize)))
        {
            spectrum.resize (blockSize + 1);
        }

        void process()
        {
            processor.forwardSplit (samples.get(), spectrum.real(), spectrum.imaginary());
            processor.inverseSplit (samples.get(), spectrum.real(), spectrum.imaginary());
        }
    };

    std::string describePartitioning (const FFTConvolver<float>& convolver)
    {
        std::string text = convolver.getDirectHeadLength() > 0 ? std::to_string (convolver.getDirectHeadLength()) + " direct + " : std::string();
        text += std::to_string (convolver.getHeadPartitionCount()) + "x" + std::to_string (convolver.getPartitionSize());
        for (int t = 0; t < convolver.getTailCount(); ++t)
            text += " + " + std::to_string (convolver.getTail (t).getPartitionCount()) + "x" + std::to_string (convolver.getTail (t).getSize());
        return text;
    }

    /** What the cost model expected of the plan it chose, in ns per sample, or "-" where it
        considered only the uniform plan. */
    std::string predictionFor (int length, int blockSize)
    {
        const double predicted = PartitionPlan::choose (length, blockSize, PartitionPlan::Choice::automatic).nanosecondsPerSample;
        char text[16] = "-";
        if (predicted > 0)
            std::snprintf (text, sizeof text, "%.2f", predicted);
        return text;
    }

    void printTable (Verdict& verdict)
    {
        const double peakFlops = PeakFlopRate::peakFlopsPerNanosecond();

        std::printf ("\nPeak FMA rate of this core: %.1f single-precision flops per ns\n", peakFlops);
        std::printf ("ns per output sample: CPU time over the whole run of 24 interleaved turns of 257 blocks each;\n"
                     "ratios of velto to each; vmed, m/avx2: velto's ns per sample and its ratio to avx2 by the second\n"
                     "figure, the mean over the positions of each contender's period of the median block there, from\n"
                     "turns of 257 blocks timed one by one beside the others;\n"
                     "floor = the uniform scheme's arithmetic at the peak rate; fft/floor = the convolver's two transforms\n"
                     "alone (timed in the same turns) over the whole floor; spread = 99th percentile over median block\n"
                     "time of velto from 6144 host blocks, in each of which every contender and then the control process\n"
                     "one block, as plug-ins do in a host; control = the same for fixed work as long as velto's median\n"
                     "block there; fft = the same for the transforms alone, even work with a library's code footprint;\n"
                     "phase = the slowest position in velto's period (median there over the median) in those blocks;\n"
                     "intr = %% of velto's blocks there that ran in or right after an interruption (some block of the host\n"
                     "block running 5 us over its median: the system took the processor), rest = the spread of the others;\n"
                     "pred = velto's ns per output sample as its cost model expected when it chose the plan shown.\n"
                     "Targets: v/avx2 <= 0.6 where N/B >= 32, else <= 0.8; v/floor <= 2.5; v/zita <= 0.5; spread <= 1.5\n\n");
        std::printf ("%6s %5s %5s | %8s %8s %8s %8s | %6s %6s %6s %7s %7s | %6s %6s | %6s %7s %5s %5s %5s %5s | %6s %-22s | %s\n", "N", "B", "N/B",
                     "velto", "avx2", "base", "zita", "v/avx2", "v/base", "v/zita", "v/floor", "fft/fl", "vmed", "m/avx2", "spread", "control", "fft",
                     "phase", "intr", "rest", "pred", "plan", "misses");

        for (int length : responseLengths)
        {
            const CheckSignal check (makeResponse (length));
            for (int blockSize : blockSizes)
            {
                Cell cell (length, blockSize);
                checkOutputs (cell, check, verdict);

                TransformsAlone transforms (blockSize);
                auto contenders = cell.contenders();
                const bool hasZita = contenders.size() > 3;
                contenders.push_back ({ "transforms", [&transforms] (const float*, float*) { transforms.process(); } });

                const auto t = measure (contenders, blockSize);
                const double floor = floorPerSample (length, blockSize, peakFlops);
                const double toAvx2 = t[0].cpuNanosecondsPerSample / t[1].cpuNanosecondsPerSample;
                const double toBaseline = t[0].cpuNanosecondsPerSample / t[2].cpuNanosecondsPerSample;
                const double toZita = hasZita ? t[0].cpuNanosecondsPerSample / t[3].cpuNanosecondsPerSample : 0.0;
                const double toFloor = t[0].cpuNanosecondsPerSample / floor;
                const double transformsToFloor = t.back().cpuNanosecondsPerSample / floor;
                const double mediansToAvx2 = t[0].nanosecondsPerSample / t[1].nanosecondsPerSample;
                const double spread = t[0].slowBlock / t[0].medianBlock;

                std::string misses;
                if (toAvx2 > (length / blockSize >= 32 ? 0.6 : 0.8))
                    misses += " avx2";
                if (toFloor > 2.5)
                    misses += " floor";
                if (hasZita && toZita > 0.5)
                    misses += " zita";
                if (spread > 1.5)
                    misses += " spread";
                verdict.targetMisses += misses.empty() ? 0 : 1;

                char zitaTime[16] = "-", zitaRatio[16] = "-";
                if (hasZita)
                {
                    std::snprintf (zitaTime, sizeof zitaTime, "%.2f", t[3].cpuNanosecondsPerSample);
                    std::snprintf (zitaRatio, sizeof zitaRatio, "%.2f", toZita);
                }

                std::printf ("%6d %5d %5d | %8.2f %8.2f %8.2f %8s | %6.2f %6.2f %6s %7.2f %7.2f | %6.2f %6.2f | %6.2f %7.2f %5.2f %5.2f %5.1f %5.2f | %6s %-22s |%s\n",
                             length, blockSize, length / blockSize, t[0].cpuNanosecondsPerSample, t[1].cpuNanosecondsPerSample,
                             t[2].cpuNanosecondsPerSample, zitaTime, toAvx2, toBaseline, zitaRatio, toFloor, transformsToFloor,
                             t[0].nanosecondsPerSample, mediansToAvx2,
                             spread, t[0].controlSpread, t.back().slowBlock / t.back().medianBlock, t[0].worstPhase,
                             100.0 * t[0].interruptedShare, t[0].restSpread,
                             predictionFor (length, blockSize).c_str(), describePartitioning (cell.velto).c_str(), misses.c_str());
                std::fflush (stdout);
            }
        }
    }

    void printColdCacheRow (Verdict& verdict)
    {
        Cell cell (coldCacheLength, coldCacheBlockSize);
        const auto contenders = cell.contenders();
        const auto t = measureColdBlocks (contenders, coldCacheBlockSize);

        std::printf ("\nCold caches: %zu MB of other data touched before every block, N = %d, B = %d;\n"
                     "median and 99th percentile block time in ns (target: velto's median no worse than avx2's)\n",
                     otherPluginsData >> 20, coldCacheLength, coldCacheBlockSize);
        for (std::size_t c = 0; c < contenders.size(); ++c)
            std::printf ("%10s %9.0f %9.0f\n", contenders[c].name.c_str(), t[c].medianBlock, t[c].slowBlock);

        const bool missed = t[0].medianBlock > t[1].medianBlock;
        std::printf ("velto / avx2: %.2f%s\n", t[0].medianBlock / t[1].medianBlock, missed ? "  (missed)" : "");
        verdict.targetMisses += missed ? 1 : 0;
    }

    // ---- the non-uniform plan against the uniform one ----

    /** Where velto's slow blocks come from: the spread left once each position's median is taken
        out, then per position of its period the median and 99th percentile there over the overall
        median, how many of the slowest 1 % of all blocks fell there, and the work its largest tail
        planned for it (units of its chain and free ones, and their estimated ns). */
    void printPositions (const FFTConvolver<float>& convolver, const Timing& timing)
    {
        std::vector<double> all;
        for (const auto& times : timing.positions)
            all.insert (all.end(), times.begin(), times.end());
        const double median = percentile (all, 0.5), slow = percentile (all, 0.99);

        const TailSegment* tail = nullptr;
        for (int t = 0; t < convolver.getTailCount(); ++t)
            if (tail == nullptr || convolver.getTail (t).getStepCount() > tail->getStepCount())
                tail = &convolver.getTail (t);

        // Each block over its position's median: the spread the positions' unevenness leaves out.
        std::vector<double> evened;
        for (const auto& times : timing.positions)
        {
            const double there = percentile (times, 0.5);
            for (double time : times)
                evened.push_back (time / there);
        }
        std::printf ("  spread with each position's median taken out: %.2f\n", percentile (evened, 0.99));

        const int period = static_cast<int> (timing.positions.size());
        std::printf ("  pos tail | median    p99 slowest | chain free     ns\n");
        for (int p = 0; p < period; ++p)
        {
            const auto& times = timing.positions[static_cast<std::size_t> (p)];
            const auto slowest = std::count_if (times.begin(), times.end(), [slow] (double time) { return time > slow; });
            std::printf ("  %3d", p);
            if (tail != nullptr)
            {
                const int steps = tail->getStepCount();
                const int position = ((tail->getNextPosition() + p - timing.nextPosition) % steps + steps) % steps;
                const auto planned = tail->getPosition (position);
                std::printf (" %4d | %6.3f %6.3f %7ld | %5d %4d %6.0f\n", position, percentile (times, 0.5) / median, percentile (times, 0.99) / median,
                             static_cast<long> (slowest), planned.chainUnits, planned.freeUnits, planned.nanoseconds);
            }
            else
                std::printf ("    - | %6.3f %6.3f %7ld |\n", percentile (times, 0.5) / median, percentile (times, 0.99) / median, static_cast<long> (slowest));
        }
    }

    void printNonUniformRows (Verdict& verdict, bool positions)
    {
        std::printf ("\nLong responses at small blocks: velto as chosen by its cost model against its own uniform plan and\n"
                     "the AVX2 reference; ns per output sample in CPU time over interleaved turns (m/avx2, m/unif: the\n"
                     "ratios by the means of the positions' median blocks) and block-time spread (99th\n"
                     "percentile / median) of velto and of its uniform plan from host blocks, with the control of fixed\n"
                     "work, the slowest phase of velto's period and the interruptions as in the table above; entry = velto's\n"
                     "median block right after a system call over its median block, both alone: what an interruption's\n"
                     "loss of the translation buffers and caches costs it.\n"
                     "Targets: N = 20000: <= 0.3 of avx2 at B = 32, <= 0.5 at B = 64; N = 8192, B = 32: <= 0.5;\n"
                     "never slower than uniform; spread <= 1.5\n\n");
        std::printf ("%6s %5s | %8s %8s %8s | %6s %6s | %6s %6s | %6s %6s %7s %5s %5s %5s %5s | %-40s | %s\n", "N", "B", "velto", "uniform", "avx2",
                     "v/avx2", "v/unif", "m/avx2", "m/unif", "spread", "unif", "control", "phase", "intr", "rest", "entry", "partitions (count x size)", "misses");

        // Where no stricter target is set, the uniform table's one for N/B >= 32 holds.
        const double targets[] = { 0.3, 0.5, 0.6, 0.5, 0.6, 0.6 };
        int row = 0;
        for (int length : { 20000, 8192 })
        {
            const CheckSignal check (makeResponse (length));
            for (int blockSize : { 32, 64, 128 })
            {
                const double target = targets[row++];
                const auto response = makeResponse (length);
                FFTConvolver<float> velto (response.data(), length, blockSize, 0.0f);
                FFTConvolver<float> uniform (response.data(), length, blockSize, 0.0f, PartitionPlan::Choice::uniform);
                const auto avx2 = makeAvx2UniformFftwReference (response, blockSize);
                const std::vector<Contender> contenders {
                    veltoContender ("velto", velto),
                    veltoContender ("velto uniform", uniform),
                    { "FFTW avx2", [&] (const float* in, float* out) { avx2->process (in, out); } },
                };

                for (const auto& contender : contenders)
                {
                    const double error = relativeError (contender, check, blockSize);
                    if (! (error <= largestRelativeError))
                    {
                        std::printf ("WRONG OUTPUT: %s at N = %d, B = %d is off by %.3g of the peak\n", contender.name.c_str(), length, blockSize, error);
                        verdict.wrongOutput = true;
                    }
                }

                const auto t = measure (contenders, blockSize);
                const double toAvx2 = t[0].cpuNanosecondsPerSample / t[2].cpuNanosecondsPerSample;
                const double toUniform = t[0].cpuNanosecondsPerSample / t[1].cpuNanosecondsPerSample;
                const double spread = t[0].slowBlock / t[0].medianBlock;

                std::string misses;
                if (toAvx2 > target)
                    misses += " avx2";
                if (velto.getTailCount() > 0 && toUniform > 1.0)
                    misses += " uniform";
                if (spread > 1.5)
                    misses += " spread";
                verdict.targetMisses += misses.empty() ? 0 : 1;

                std::printf ("%6d %5d | %8.2f %8.2f %8.2f | %6.2f %6.2f | %6.2f %6.2f | %6.2f %6.2f %7.2f %5.2f %5.1f %5.2f %5.2f | %-40s |%s\n", length, blockSize,
                             t[0].cpuNanosecondsPerSample, t[1].cpuNanosecondsPerSample, t[2].cpuNanosecondsPerSample, toAvx2, toUniform,
                             t[0].nanosecondsPerSample / t[2].nanosecondsPerSample, t[0].nanosecondsPerSample / t[1].nanosecondsPerSample,
                             spread, t[1].slowBlock / t[1].medianBlock, t[0].controlSpread, t[0].worstPhase,
                             100.0 * t[0].interruptedShare, t[0].restSpread, afterKernelEntry (contenders[0], blockSize),
                             describePartitioning (velto).c_str(), misses.c_str());
                if (positions)
                    printPositions (velto, t[0]);
                std::fflush (stdout);
            }
        }
    }

    // ---- Google Benchmark cells ----

    template <typename Process>
    void runBlocks (benchmark::State& state, int blockSize, Process&& process)
    {
        const auto input = makeNoise (1 << 16, 2);
        std::vector<float> output (static_cast<std::size_t> (blockSize));
        std::size_t position = 0;

        for (auto _ : state)
        {
            process (input.data() + position, output.data());
            benchmark::DoNotOptimize (output.data());
            position = (position + static_cast<std::size_t> (blockSize)) % (input.size() - static_cast<std::size_t> (blockSize));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void benchmarkContender (benchmark::State& state, int length, int blockSize, std::size_t which)
    {
        Cell cell (length, blockSize);
        const auto contenders = cell.contenders();
        if (which >= contenders.size())
        {
            state.SkipWithError ("not available at this block size");
            return;
        }
        runBlocks (state, blockSize, contenders[which].processBlock);
    }

    void registerBenchmarks()
    {
        const char* names[] = { "velto", "fftwAvx2", "fftwBaseline", "zita" };
        for (int length : responseLengths)
            for (int blockSize : blockSizes)
                for (std::size_t which = 0; which < 4; ++which)
                    if (which < 3 || ZitaReference::supportsBlockSize (blockSize))
                        benchmark::RegisterBenchmark ((std::string (names[which]) + "/N:" + std::to_string (length) + "/B:" + std::to_string (blockSize)).c_str(),
                                                      benchmarkContender, length, blockSize, which);
    }
}

int main (int argc, char** argv)
{
    // As in the plug-in's processing: denormals flushed, for every contender alike.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    const bool onlyNonUniformRows = takeBenchmarkOption (argc, argv, "--only-non-uniform-rows");
    const bool positions = takeBenchmarkOption (argc, argv, "--positions");
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;
    // The rows are judged against the AVX2 reference, whose code this processor would not run.
    if (! ProcessorPaths::canRun (ProcessorPath::avx2Fma))
    {
        std::printf ("This processor runs no AVX2 with FMA, which the reference is built for: nothing measured.\n");
        return 0;
    }

    Verdict verdict;
    // The yardstick's multiply-accumulate against a plain double-precision loop, both builds.
    for (const auto& [name, check] : { std::pair { "AVX2", &checkAvx2UniformFftwMultiplyAccumulate },
                                       std::pair { "baseline", &checkBaselineUniformFftwMultiplyAccumulate } })
    {
        const double error = check();
        std::printf ("%s reference multiply-accumulate against a plain loop: largest error %.3g of the largest sum\n", name, error);
        if (! (error <= largestRelativeError))
        {
            std::printf ("WRONG OUTPUT: the %s reference's multiply-accumulate\n", name);
            verdict.wrongOutput = true;
        }
    }

    if (! onlyNonUniformRows)
    {
        registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
        printTable (verdict);
        printColdCacheRow (verdict);
    }
    benchmark::Shutdown();
    printNonUniformRows (verdict, positions);

    return finishBenchmark (! verdict.wrongOutput, verdict.targetMisses, "rows missed their targets", commandLine);
}
