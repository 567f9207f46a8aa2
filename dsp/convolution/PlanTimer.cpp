#include "dsp/convolution/PlanTimer.h"

#include "dsp/convolution/SampleArrays.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
    constexpr int timedRuns = 48;
    constexpr int fewestBlocksPerRun = 32;

    // As the convolver lays out its ring: a small one takes each transform straight into its slot.
    constexpr int mostPartitionsInSlots = 8;
    constexpr int mostValuesInSlots = 2048;
}

PlanTimer::PlanTimer (const PartitionPlan& plan, int length, int newBlockSize)
    : blockSize (newBlockSize), headPartitions (plan.headPartitions), tailCount (plan.tailCount),
      processor (2 * static_cast<std::size_t> (newBlockSize))
{
    const auto samples = static_cast<std::size_t> (blockSize);
    inSlots = headPartitions <= mostPartitionsInSlots || static_cast<long long> (headPartitions) * blockSize <= mostValuesInSlots;
    responses.resize (headPartitions, blockSize);
    inputs.resize (headPartitions, blockSize, inSlots ? PartitionedSpectra::Layout::slots : PartitionedSpectra::Layout::chunkMajor);
    newest.resize (blockSize + 1);
    sum.resize (blockSize + 1);
    block = allocateAligned<float> (2 * samples);
    transformed = allocateAligned<float> (2 * samples);
    overlap = allocateAligned<float> (samples);
    output = allocateAligned<float> (samples);

    // Some input that is not silence; the products cost the same whatever the response holds.
    for (int i = 0; i < blockSize; ++i)
        block[static_cast<std::size_t> (i)] = static_cast<float> ((i * 7919) % 64 - 32) / 64.0f;

    int end = headPartitions * blockSize;
    for (int t = 0; t < tailCount; ++t)
        end = std::max (end, plan.tails[t].offset + plan.tails[t].size * plan.tails[t].partitions);
    const auto response = allocateAligned<float> (static_cast<std::size_t> (std::max (end, length)));

    tails = std::make_unique<TailSegment[]> (static_cast<std::size_t> (tailCount));
    for (int t = 0; t < tailCount; ++t)
    {
        const auto& tail = plan.tails[t];
        tails[t].prepare (response.get(), length, tail.offset, tail.size, tail.partitions, blockSize);
        period = std::max (period, tail.size / blockSize);
    }
}

void PlanTimer::runBlock() noexcept
{
    float* real = inSlots ? inputs.slotReal (current) : newest.real();
    float* imaginary = inSlots ? inputs.slotImaginary (current) : newest.imaginary();
    processor.forwardSplitZeroPadded (block.get(), real, imaginary);
    SpectrumMultiplyAccumulate::pack (real, imaginary, blockSize);
    if (! inSlots)
        inputs.store (current, real, imaginary);
    SpectrumMultiplyAccumulate::sumPartitions (sum, responses, inputs, current, 0);
    SpectrumMultiplyAccumulate::unpack (sum, blockSize);
    processor.inverseSplit (transformed.get(), sum.real(), sum.imaginary());
    SampleArrays::add (transformed.get(), overlap.get(), output.get(), blockSize);

    for (int t = 0; t < tailCount; ++t)
        tails[t].addOutput (output.get(), 0, blockSize);
    for (int t = 0; t < tailCount; ++t)
        tails[t].blockDone (block.get());

    current = (current == 0 ? headPartitions : current) - 1;
}

double PlanTimer::timeRun() noexcept
{
    const int blocks = (fewestBlocksPerRun + period - 1) / period * period;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
        runBlock();
    const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    return elapsed / (static_cast<double> (blocks) * blockSize);
}

std::vector<double> PlanTimer::nanosecondsPerSample (const std::vector<PlanTimer*>& timers)
{
    std::vector<std::vector<double>> runs (timers.size());
    for (int run = 0; run <= timedRuns; ++run)
    {
        for (std::size_t t = 0; t < timers.size(); ++t)
        {
            const double time = timers[t]->timeRun();
            if (run > 0)   // the first one warms the caches
                runs[t].push_back (time);
        }
    }

    // The lower quartile: a busy machine only ever adds time, and can do so for whole stretches.
    std::vector<double> quartiles;
    for (auto& times : runs)
    {
        const auto quartile = times.begin() + static_cast<std::ptrdiff_t> (times.size() / 4);
        std::nth_element (times.begin(), quartile, times.end());
        quartiles.push_back (*quartile);
    }
    return quartiles;
}
