#include "dsp/convolution/PlanTimer.h"

#include "dsp/convolution/SpectrumMemoryPool.h"
#include "dsp/convolution/TailSegment.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

namespace
{
    constexpr int fewestBlocksPerRun = 32;

    // Silence, which a threshold of 0 keeps whole: the products cost the same whatever it holds.
    // From the pool, whose kept blocks spare each timer new pages.
    SpectrumMemoryPool::Block silentResponse (int length)
    {
        auto silence = SpectrumMemoryPool::take (static_cast<std::size_t> (length));
        if (silence == nullptr)
            throw std::bad_alloc();
        return silence;
    }
}

PlanTimer::PlanTimer (const PartitionPlan& plan, int length, int newBlockSize)
    : blockSize (newBlockSize)
{
    // Only a whole period's time counts here: the tails' work is grouped by its arithmetic, and
    // only the plan chosen has its units timed, when its convolver is built.
    convolver.build (silentResponse (length).get(), length, newBlockSize, plan, false);
    for (int t = 0; t < convolver.getTailCount(); ++t)
        period = std::max (period, convolver.getTail (t).getSize() / blockSize);

    const auto samples = static_cast<std::size_t> (blockSize);
    block = allocateAligned<float> (samples);
    output = allocateAligned<float> (samples);

    // Some input that is not silence.
    for (int i = 0; i < blockSize; ++i)
        block[static_cast<std::size_t> (i)] = static_cast<float> ((i * 7919) % 64 - 32) / 64.0f;
}

double PlanTimer::timeRun() noexcept
{
    const int blocks = (fewestBlocksPerRun + period - 1) / period * period;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
        convolver.process (block.get(), output.get(), blockSize);
    const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    return elapsed / (static_cast<double> (blocks) * blockSize);
}

std::vector<double> PlanTimer::nanosecondsPerSample (const std::vector<PlanTimer*>& timers, int runs)
{
    for (int run = 0; run <= runs; ++run)
    {
        for (auto* timer : timers)
        {
            const double time = timer->timeRun();
            if (run > 0)   // the first one warms the caches
                timer->times.push_back (time);
        }
    }

    // The lower quartile: a busy machine only ever adds time, and can do so for whole stretches.
    std::vector<double> quartiles;
    for (auto* timer : timers)
    {
        auto sorted = timer->times;
        const auto quartile = sorted.begin() + static_cast<std::ptrdiff_t> (sorted.size() / 4);
        std::nth_element (sorted.begin(), quartile, sorted.end());
        quartiles.push_back (*quartile);
    }
    return quartiles;
}

double PlanTimer::headWithNearestTails (const PartitionPlan& plan, int blockSize)
{
    PartitionPlan headAlone;
    headAlone.headPartitions = plan.headPartitions;
    PlanTimer head (headAlone, plan.headPartitions * blockSize, blockSize);

    constexpr int nearest = TailSegment::nearestPartitions;
    auto tails = std::make_unique<TailSegment[]> (static_cast<std::size_t> (plan.tailCount));
    for (int t = 0; t < plan.tailCount; ++t)
    {
        const int size = plan.tails[t].size, length = (2 + nearest) * size;
        tails[t].prepare (silentResponse (length).get(), length, 2 * size, size, std::min (nearest, plan.tails[t].partitions), blockSize,
                          nullptr, false);
        head.period = std::max (head.period, size / blockSize);
    }

    // The fastest run: what is left out only adds time.
    const int blocks = (fewestBlocksPerRun + head.period - 1) / head.period * head.period;
    double fastest = 0;
    for (int run = 0; run <= estimating; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            head.convolver.process (head.block.get(), head.output.get(), blockSize);
            for (int t = 0; t < plan.tailCount; ++t)
            {
                tails[t].addOutput (head.output.get(), 0, blockSize);
                tails[t].blockDone (head.block.get());
            }
        }
        const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        if (run == 1 || (run > 1 && elapsed < fastest))   // the first one warms the caches
            fastest = elapsed;
    }
    return fastest / (static_cast<double> (blocks) * blockSize);
}
