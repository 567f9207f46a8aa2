#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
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

/** Prints every run as the console reporter does and keeps its real time per iteration, in the
    benchmark's own time unit, so that a program can compare runs after they have all finished. */
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
};
