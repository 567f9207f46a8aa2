// Saving a state of 1,000, 10,000 and 100,000 programs from the product core, as a host does on
// every project save and autosave: the whole bank becomes JSON text. The bank is the one
// bench_BankReadingBenchmark restores (programs of a name and one value, which read over the
// core's template hold all 21 parameters). Writing must stay linear in the programs and take
// memory about the size of its text: after the usual benchmark lines it prints each size's CPU
// time per program against the smallest one (the target is 2x at most), measured in turns so
// that load from other programs falls on all alike, and the memory the process took on top while
// the largest state was written (the target is under 4x the text). Every state written is
// checked: read back into a second core it must write the same text. A wrong state exits
// non-zero, and so does a missed target unless --report-target-misses is given. The usual lines
// write one size back to back: there the smallest text stays in the caches and in memory the
// allocator keeps, while the largest takes fresh pages from the system each time, as a host's
// every save does.

#include "engine/VeltoApplicationCore.h"

#include "bench/BenchmarkSupport.h"
#include "bench/LargeStateText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int programCounts[] = { 1000, 10000, 100000 };
    constexpr double perProgramLimit = 2.0;
    constexpr double memoryLimit = 4.0;   // times the text's bytes

    using ByteBlock = AudioApplicationCore::ByteBlock;

    std::string textOf (const ByteBlock& block)
    {
        return std::string (reinterpret_cast<const char*> (block.data), static_cast<size_t> (std::max<int64_t> (block.capacity, 0)));
    }

    /** A core that holds the bank of one size. */
    struct Size
    {
        explicit Size (int count)
            : programs (count)
        {
            const std::string text = LargeState::text (count);
            ByteBlock state (static_cast<int64_t> (text.size()));
            std::memcpy (state.data, text.data(), text.size());
            restored = core.setState (state, false).success && core.getProgramCount() == count;
        }

        int programs;
        VeltoApplicationCore core;
        bool restored = false;
        ByteBlock written { 0 };
    };

    std::vector<std::unique_ptr<Size>> sizes;
    bool allRight = true;

    /** Whether the text read back into another core writes itself again, and holds every program. */
    bool writtenRight (const Size& size)
    {
        VeltoApplicationCore reader;
        if (! size.restored || ! reader.setState (size.written, false).success || reader.getProgramCount() != size.programs)
            return false;
        ByteBlock again (0);
        reader.getState (again, false);
        return textOf (again) == textOf (size.written);
    }

    void writeState (benchmark::State& state, Size* size)
    {
        for (auto _ : state)
            size->core.getState (size->written, false);
        if (! writtenRight (*size))
        {
            allRight = false;
            state.SkipWithError ("the state written reads back wrong");
        }
        state.SetItemsProcessed (state.iterations() * size->programs);
        state.counters["text MB"] = static_cast<double> (size->written.capacity) / 1e6;
    }

    /** This thread's CPU time: on a machine shared with other work the clock would also count the
        time the system gave others. */
    double threadCpuMicroseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) * 1e6 + static_cast<double> (now.tv_nsec) * 1e-3;
    }

    /** The median CPU time per program of each size, written in turns, against the smallest;
        answers how many sizes took more than perProgramLimit times as long per program. */
    int printTimesPerProgram()
    {
        constexpr int rounds = 7;
        std::vector<BankSizeTimes> times;
        for (const auto& size : sizes)
            times.push_back ({ size->programs, 0, {} });

        for (int round = 0; round < rounds; ++round)
        {
            for (size_t s = 0; s < sizes.size(); ++s)
            {
                const double start = threadCpuMicroseconds();
                sizes[s]->core.getState (sizes[s]->written, false);
                times[s].nanosecondsPerProgram.push_back ((threadCpuMicroseconds() - start) * 1e3 / sizes[s]->programs);
                times[s].bytes = static_cast<long long> (sizes[s]->written.capacity);
            }
        }
        return printMediansPerProgram (times, "CPU ns/program", perProgramLimit);
    }

    /** A line of /proc/self/status, in kB. */
    long statusKilobytes (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        const size_t length = std::strlen (field);
        while (std::getline (status, line))
            if (line.compare (0, length, field) == 0)
                return std::atol (line.c_str() + length);
        return -1;
    }

    /** The resident memory the process took on top while the largest state was written, against
        the text's size; answers 1 when it took memoryLimit times the text or more. The peak is
        reset (clear_refs 5) after memory freed before has gone back to the system. */
    int printPeakMemory()
    {
        Size& largest = *sizes.back();
        ByteBlock written (0);
        malloc_trim (0);
        std::ofstream ("/proc/self/clear_refs") << "5";
        const long before = statusKilobytes ("VmRSS:");
        largest.core.getState (written, false);
        const long peak = statusKilobytes ("VmHWM:");
        if (before < 0 || peak < 0)
        {
            std::printf ("\nno memory figures in /proc/self/status\n");
            return 1;
        }
        const double taken = static_cast<double> (peak - before) * 1024.0;
        const double ratio = taken / static_cast<double> (written.capacity);
        std::printf ("\n%d programs: %.1f MB of text, %.1f MB taken on top while writing it (%.2fx the text)\n",
                     largest.programs, static_cast<double> (written.capacity) / 1e6, taken / 1e6, ratio);
        return ratio < memoryLimit ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    for (const int count : programCounts)
    {
        sizes.push_back (std::make_unique<Size> (count));
        allRight = allRight && sizes.back()->restored;
    }

    for (const auto& size : sizes)
        benchmark::RegisterBenchmark (("WriteState/" + std::to_string (size->programs)).c_str(), writeState, size.get())
            ->Unit (benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int slowSizes = printTimesPerProgram();
    const int memoryMisses = printPeakMemory();
    if (memoryMisses > 0)
        std::printf ("the largest state took %.0fx its text or more\n", memoryLimit);
    return finishBenchmark (allRight, slowSizes + memoryMisses, "targets missed", commandLine);
}
