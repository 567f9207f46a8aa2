// Restoring a saved state of 1,000, 10,000 and 100,000 programs into the product core, as a host
// does with a project: the text is parsed, read into a copy of the core's bank (which held as many
// programs from the round before), taken over by assignment and its default program applied.
// The programs are as small as a project file can make them (a name and one value), so the
// time is that of the bank, not of the text. Reading must stay linear in the programs: after
// the usual benchmark lines it prints each size's time per program against the smallest one
// (the target is 2x at most), measured in turns so that load from other programs falls on all
// alike. Every restore is checked: a wrong bank exits non-zero, and so does a missed target
// unless --report-target-misses is given.

#include "engine/VeltoApplicationCore.h"

#include "bench/BenchmarkSupport.h"
#include "bench/LargeStateText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int programCounts[] = { 1000, 10000, 100000 };
    constexpr double perProgramLimit = 2.0;

    using ByteBlock = AudioApplicationCore::ByteBlock;

    struct Size
    {
        explicit Size (int count)
            : programs (count)
        {
            const std::string text = LargeState::text (count);
            state.resize (static_cast<int64_t> (text.size()));
            std::memcpy (state.data, text.data(), text.size());
        }

        int programs;
        ByteBlock state { 0 };
    };

    std::vector<std::unique_ptr<Size>> sizes;
    bool allRight = true;

    bool bankIsRight (const VeltoApplicationCore& core, int count)
    {
        const ProgramBank& bank = core.getProgramBank();
        const Program& current = core.getCurrentProgram();
        const Program* last = bank.getProgram (count - 1);
        return bank.getProgramCount() == count && core.getCurrentProgramIndex() == count / 2
            && current.getName() == String (LargeState::programName (count / 2).c_str())
            && current.getParameterValue (VeltoApplicationCore::balance) == LargeState::balanceOf (count / 2)
            && last != nullptr && last->getName() == String (LargeState::programName (count - 1).c_str())
            && last->getParameterValue (VeltoApplicationCore::balance) == LargeState::balanceOf (count - 1);
    }

    void restore (VeltoApplicationCore& core, const Size& size)
    {
        if (! core.setState (size.state, false).success || ! bankIsRight (core, size.programs))
            allRight = false;
    }

    void restoreState (benchmark::State& state, VeltoApplicationCore* core, const Size* size)
    {
        // The bank restored over holds as many programs, as when a host reloads a project.
        restore (*core, *size);
        for (auto _ : state)
        {
            if (! core->setState (size->state, false).success)
            {
                allRight = false;
                state.SkipWithError ("the state was refused");
                break;
            }
        }
        if (! bankIsRight (*core, size->programs))
        {
            allRight = false;
            state.SkipWithError ("the bank read back wrong");
        }
        state.SetItemsProcessed (state.iterations() * size->programs);
    }

    /** The median time per program of each size, restored in turns, against the smallest; answers
        how many sizes took more than perProgramLimit times as long per program. */
    int printTimesPerProgram (VeltoApplicationCore& core)
    {
        constexpr int rounds = 7;
        std::vector<BankSizeTimes> times;
        for (const auto& size : sizes)
            times.push_back ({ size->programs, static_cast<long long> (size->state.capacity), {} });

        for (int round = 0; round < rounds; ++round)
        {
            for (size_t s = 0; s < sizes.size(); ++s)
            {
                restore (core, *sizes[s]); // from a bank of the same size
                const auto start = std::chrono::steady_clock::now();
                restore (core, *sizes[s]);
                const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                times[s].nanosecondsPerProgram.push_back (seconds * 1e9 / sizes[s]->programs);
            }
        }
        return printMediansPerProgram (times, "ns per program", perProgramLimit);
    }
}

int main (int argc, char** argv)
{
    const BenchmarkCommandLine commandLine = readBenchmarkCommandLine (argc, argv);
    if (! commandLine.valid)
        return 1;

    for (const int count : programCounts)
        sizes.push_back (std::make_unique<Size> (count));

    VeltoApplicationCore core;
    for (const auto& size : sizes)
        benchmark::RegisterBenchmark (("RestoreState/" + std::to_string (size->programs)).c_str(), restoreState, &core, size.get())
            ->Unit (benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int misses = printTimesPerProgram (core);
    return finishBenchmark (allRight, misses, "sizes took more than 2x the smallest per program", commandLine);
}
