#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

/** Removes a flag of our own from the command line before Google Benchmark reads it; true when it was given. */
inline bool takeBenchmarkOption (int& argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], option) == 0)
        {
            std::memmove (argv + i, argv + i + 1, static_cast<std::size_t> (argc - i - 1) * sizeof (char*));
            --argc;
            return true;
        }
    }
    return false;
}

/** Removes "--name=value" of our own from the command line before Google Benchmark reads it: the
    value, or empty when the option was not given. */
inline std::string takeBenchmarkValue (int& argc, char** argv, const char* option)
{
    const std::size_t length = std::strlen (option);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], option, length) == 0 && argv[i][length] == '=')
        {
            std::string value = argv[i] + length + 1;
            std::memmove (argv + i, argv + i + 1, static_cast<std::size_t> (argc - i - 1) * sizeof (char*));
            --argc;
            return value;
        }
    }
    return {};
}

/** This thread's CPU time: what a timed run took, whatever else the machine ran meanwhile. */
inline double threadCpuNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1.0e9 + static_cast<double> (now.tv_nsec);
}

/** Uniform noise in [-amplitude, amplitude), the same for the same seed. */
inline std::vector<float> makeNoise (std::size_t count, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> values (count);
    for (auto& value : values)
        value = distribution (generator);
    return values;
}

/** Zeroed samples on a cache line of their own, as hosts hand audio buffers to plug-ins. */
class AlignedSamples
{
public:
    explicit AlignedSamples (std::size_t count)
        : samples (static_cast<float*> (std::aligned_alloc (64, (count * sizeof (float) + 63) / 64 * 64)), std::free), size (count)
    {
        std::memset (samples.get(), 0, count * sizeof (float));
    }

    AlignedSamples (const std::vector<float>& values) : AlignedSamples (values.size())
    {
        std::memcpy (samples.get(), values.data(), values.size() * sizeof (float));
    }

    float* data() const noexcept { return samples.get(); }
    std::size_t count() const noexcept { return size; }

private:
    std::unique_ptr<float, decltype (&std::free)> samples;
    std::size_t size;
};

/** Google Benchmark's flags plus our own --report-target-misses, which turns missed targets into a
    report for machines too busy to hold a measurement still. */
struct BenchmarkCommandLine
{
    bool valid = false;
    bool reportTargetMisses = false;
};

inline BenchmarkCommandLine readBenchmarkCommandLine (int& argc, char** argv)
{
    BenchmarkCommandLine line;
    line.reportTargetMisses = takeBenchmarkOption (argc, argv, "--report-target-misses");
    benchmark::Initialize (&argc, argv);
    line.valid = ! benchmark::ReportUnrecognizedArguments (argc, argv);
    return line;
}

/** Prints the verdict and gives the exit code: a wrong output always fails, missed targets fail
    unless they are only to be reported. */
inline int finishBenchmark (bool outputIsRight, int misses, const char* missesText, const BenchmarkCommandLine& line)
{
    if (! outputIsRight)
    {
        std::printf ("\nFAILED: wrong output\n");
        return 1;
    }
    if (misses > 0)
    {
        std::printf ("\n%d %s%s\n", misses, missesText, line.reportTargetMisses ? " (reported only)" : "");
        return line.reportTargetMisses ? 0 : 1;
    }
    std::printf ("\nAll targets met\n");
    return 0;
}

/** Prints every run as the console reporter does and keeps its real and CPU time per iteration, in
    the benchmark's own time unit, so that a program can compare runs after they have all finished. */
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times, cpuTimes;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns (runs);
    }
};

/** The times per program of one size of bank, one per turn, with its program and byte count. */
struct BankSizeTimes
{
    int programs;
    long long bytes;
    std::vector<double> nanosecondsPerProgram;
};

/** Prints each size's median time per program against the first size's; answers how many sizes
    took more than limit times as long per program. */
inline int printMediansPerProgram (std::vector<BankSizeTimes> sizes, const char* timeHeading, double limit)
{
    std::printf ("\n%-10s %12s %16s %10s\n", "programs", "state bytes", timeHeading, "x smallest");
    double smallest = 0.0;
    int misses = 0;
    for (size_t s = 0; s < sizes.size(); ++s)
    {
        std::vector<double>& times = sizes[s].nanosecondsPerProgram;
        std::nth_element (times.begin(), times.begin() + static_cast<long> (times.size() / 2), times.end());
        const double median = times[times.size() / 2];
        smallest = s == 0 ? median : smallest;
        misses += median > limit * smallest ? 1 : 0;
        std::printf ("%-10d %12lld %16.1f %10.2f\n", sizes[s].programs, sizes[s].bytes, median, median / smallest);
    }
    return misses;
}
