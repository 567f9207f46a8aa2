#include "dsp/convolution/TailSegment.h"

#include "dsp/convolution/SampleArrays.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/UnitGrouping.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
    void copySamples (float* destination, const float* source, int count) noexcept
    {
        std::memcpy (destination, source, static_cast<std::size_t> (count) * sizeof (float));
    }

    void clearSamples (float* values, int count) noexcept
    {
        std::memset (values, 0, static_cast<std::size_t> (count) * sizeof (float));
    }
}

void TailSegment::prepare (const float* response, int length, int offset, int newSize, int newPartitions, int newBlockSize)
{
    size = newSize;
    partitions = newPartitions;
    blockSize = newBlockSize;
    steps = size / blockSize;

    // About four transform slices per B-block over the L/B blocks of a period, two of each direction.
    dft.setSize (2 * static_cast<std::size_t> (size), std::max (1, steps / 2));
    spectrum.resize (size + 1);
    sum.resize (size + 1);
    for (auto& farSum : farSums)
        farSum.resize (size + 1);

    // Partition p covers response samples 2L + p L onwards, where the output of an L-block of
    // input lands. A segment that starts later skips the whole partitions before its offset in
    // its sums (they only delay its input) and leaves out the samples before its offset, which
    // belong to the head or to earlier segments.
    const int end = offset + partitions * size;
    skippedPartitions = (offset - 2 * size) / size;
    ringPartitions = (end - 2 * size + size - 1) / size;
    nearPartitions = std::min (nearestPartitions, ringPartitions);
    farFirst = std::max (skippedPartitions, nearestPartitions);
    responseSpectra.resize (ringPartitions, size);
    inputSpectra.resize (ringPartitions, size);
    nearResponses.resize (nearPartitions, size);
    nearInputs.resize (nearPartitions, size);
    inputs = allocateAligned<float> (4 * static_cast<std::size_t> (size));
    transformed = allocateAligned<float> (2 * static_cast<std::size_t> (size));
    outputs = allocateAligned<float> (2 * static_cast<std::size_t> (size));
    overlap = allocateAligned<float> (static_cast<std::size_t> (size));

    for (int p = skippedPartitions; p < ringPartitions; ++p)
    {
        const int start = std::max (2 * size + p * size, offset);
        const int skipped = start - (2 * size + p * size);
        const int count = std::clamp (std::min (length, end) - start, 0, size - skipped);
        clearSamples (transformed.get(), 2 * size);
        if (count > 0)
            copySamples (transformed.get() + skipped, response + start, count);

        for (int slice = 0; slice < dft.getSliceCount(); ++slice)
            dft.forwardSlice (slice, transformed.get(), spectrum.real(), spectrum.imaginary());
        SpectrumMultiplyAccumulate::pack (spectrum, size);
        responseSpectra.store (p, spectrum.real(), spectrum.imaginary());
        if (p < nearPartitions)
            nearResponses.store (p, spectrum.real(), spectrum.imaginary());
    }

    // Units of about one transform slice each; a sum unit takes as many chunks as come near that.
    const int slices = dft.getSliceCount();
    const int quarter = slices / 4;
    double sliceCosts = 0;
    for (int slice = 0; slice < slices; ++slice)
        sliceCosts += dft.getSliceCost (slice);
    const double chunkFlops = PartitionedSpectra::chunkBins * 8.0;
    const int chunks = responseSpectra.getChunkCount();
    const int nearCount = std::max (0, nearPartitions - skippedPartitions), farCount = std::max (0, ringPartitions - farFirst);
    nearChunks = nearCount > 0 ? std::clamp (static_cast<int> (sliceCosts / slices / (chunkFlops * nearCount)), 1, chunks) : chunks;
    farChunks = farCount > 0 ? std::clamp (static_cast<int> (sliceCosts / slices / (chunkFlops * farCount)), 1, chunks) : chunks;
    const int nearUnits = nearCount > 0 ? (chunks + nearChunks - 1) / nearChunks : 0;
    const int farUnits = farCount > 0 ? (chunks + farChunks - 1) / farChunks : 0;
    const int overlapUnits = (size + overlapAddSpan - 1) / overlapAddSpan;

    units = std::make_unique<Unit[]> (static_cast<std::size_t> (2 * slices + nearUnits + overlapUnits + 2 + farUnits));
    unitCount = 0;
    for (int slice = 0; slice < slices; ++slice)
        addUnits (Step::forward, 1, dft.getSliceCost (slice));
    addUnits (Step::store, 1, 4.0 * size);
    addUnits (Step::near, nearUnits, chunkFlops * nearChunks * nearCount);
    addUnits (Step::finish, 1, 2.0 * size);
    // The inverse runs the forward's steps backwards: its first quarter costs as the forward's last.
    for (int slice = 0; slice < slices; ++slice)
    {
        const int part = slice / quarter, mirrored = part == 0 ? 3 : part == 3 ? 0 : part;
        addUnits (Step::inverse, 1, dft.getSliceCost (mirrored * quarter + slice % quarter));
    }
    addUnits (Step::overlapAdd, overlapUnits, 2.0 * overlapAddSpan);
    chainCount = unitCount;
    addUnits (Step::far, farUnits, chunkFlops * farChunks * farCount);

    chainDoneBy = std::make_unique<int[]> (static_cast<std::size_t> (steps));
    freeDoneBy = std::make_unique<int[]> (static_cast<std::size_t> (steps));
    scheduleUnits();
    reset();
}

void TailSegment::addUnits (Step kind, int count, double flops)
{
    // Units of one kind are numbered from 0 in the order they run.
    int index = 0;
    for (int u = 0; u < unitCount; ++u)
        index += units[u].step == kind ? 1 : 0;

    for (int i = 0; i < count; ++i)
        units[unitCount++] = { kind, index + i, flops };
}

void TailSegment::scheduleUnits()
{
    // A first grouping from the units timed alone.
    startTiming();
    for (int run = 0; run < 5; ++run)
        for (int u = 0; u < unitCount; ++u)
            timeUnit (u);
    scheduleFromTiming();
}

void TailSegment::startTiming()
{
    unitTimes.assign (static_cast<std::size_t> (unitCount) * timedRuns, 0.0);
    unitRuns.assign (static_cast<std::size_t> (unitCount), 0);

    // Reading the clock costs about as much as the smallest units: it is taken off every time,
    // or blocks of many small units would seem dearer than they are.
    std::vector<double> empty (63);
    for (auto& time : empty)
    {
        const auto start = std::chrono::steady_clock::now();
        time = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }
    std::nth_element (empty.begin(), empty.begin() + 31, empty.end());
    clockCost = empty[31];
}

void TailSegment::timeUnit (int u) noexcept
{
    const auto start = std::chrono::steady_clock::now();
    run (units[u]);
    const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() - clockCost;
    auto& runs = unitRuns[static_cast<std::size_t> (u)];
    unitTimes[static_cast<std::size_t> (u) * timedRuns + static_cast<std::size_t> (runs % timedRuns)] = std::max (elapsed, 0.0);
    ++runs;
}

void TailSegment::scheduleFromTiming()
{
    // The median of each unit's runs: what it usually takes, not its luckiest run nor one that
    // the system interrupted. Units that never ran keep the grouping they had.
    std::vector<double> costs (static_cast<std::size_t> (unitCount));
    bool allRan = true;
    for (int u = 0; u < unitCount; ++u)
    {
        const auto runs = std::min (unitRuns[static_cast<std::size_t> (u)], timedRuns);
        allRan = allRan && runs > 0;
        auto* times = unitTimes.data() + static_cast<std::size_t> (u) * timedRuns;
        std::nth_element (times, times + runs / 2, times + runs);
        costs[static_cast<std::size_t> (u)] = runs > 0 ? times[runs / 2] : 0.0;
    }

    if (allRan)
        groupUnits (costs.data());

    unitTimes = {};
    unitRuns = {};
}

void TailSegment::groupUnits (const double* costs)
{
    // The free units evenly over the positions, then the chain cut so that it tops every position
    // up to the same total.
    const int freeCount = unitCount - chainCount;
    UnitGrouping::groupEvenly (costs + chainCount, freeCount, steps, freeDoneBy.get());

    const double total = std::accumulate (costs, costs + unitCount, 0.0);
    std::vector<double> shares (static_cast<std::size_t> (steps));
    for (int g = 0, u = chainCount; g < steps; ++g)
    {
        double free = 0;
        for (; u < chainCount + freeDoneBy[g]; ++u)
            free += costs[u];
        shares[static_cast<std::size_t> (g)] = std::max (0.0, total / steps - free);
    }
    UnitGrouping::groupToShares (costs, chainCount, shares.data(), steps, chainDoneBy.get());
}

TailSegment::Position TailSegment::getPosition (int position) const noexcept
{
    Position result;
    const int chainStart = position > 0 ? chainDoneBy[position - 1] : 0, freeStart = position > 0 ? freeDoneBy[position - 1] : 0;
    result.chainUnits = chainDoneBy[position] - chainStart;
    result.freeUnits = freeDoneBy[position] - freeStart;
    for (int u = chainStart; u < chainDoneBy[position]; ++u)
        result.flops += units[u].flops;
    for (int f = freeStart; f < freeDoneBy[position]; ++f)
        result.flops += units[chainCount + f].flops;
    return result;
}

void TailSegment::reset() noexcept
{
    inputSpectra.clear();
    nearInputs.clear();
    for (auto& farSum : farSums)
        farSum.clear();
    clearSamples (inputs.get(), 4 * size);
    clearSamples (outputs.get(), 2 * size);
    clearSamples (overlap.get(), size);
    step = 0;
    gathering = 0;
    reading = 0;
    current = 0;
    nearCurrent = 0;
    building = 0;
    nextChain = chainCount;   // nothing to work on yet
    nextFree = unitCount - chainCount;
}

void TailSegment::addOutput (float* output, int position, int count) const noexcept
{
    SampleArrays::addTo (output, outputs.get() + reading * size + step * blockSize + position, count);
}

void TailSegment::blockDone (const float* block) noexcept
{
    copySamples (inputs.get() + gathering * 2 * size + step * blockSize, block, blockSize);

    if (++step == steps)
    {
        // An L-block is in: its work starts in the rings' next slots, the output moves on to the
        // slot written last, and the far sum built meanwhile is the one to finish.
        step = 0;
        gathering ^= 1;
        reading ^= 1;
        current = (current == 0 ? ringPartitions : current) - 1;
        nearCurrent = (nearCurrent == 0 ? nearPartitions : nearCurrent) - 1;
        building ^= 1;
        nextChain = 0;
        nextFree = 0;
    }

    // By the end of the last B-block of the next L-block, all of the work is done.
    const bool timing = ! unitTimes.empty();
    for (; nextChain < chainDoneBy[step]; ++nextChain)
    {
        if (timing)
            timeUnit (nextChain);
        else
            run (units[nextChain]);
    }
    for (; nextFree < freeDoneBy[step]; ++nextFree)
    {
        if (timing)
            timeUnit (chainCount + nextFree);
        else
            run (units[chainCount + nextFree]);
    }
}

void TailSegment::run (const Unit& unit) noexcept
{
    const int chunks = responseSpectra.getChunkCount();
    switch (unit.step)
    {
        case Step::forward:
            dft.forwardSlice (unit.index, inputs.get() + (gathering ^ 1) * 2 * size, spectrum.real(), spectrum.imaginary());
            break;

        case Step::store:
            SpectrumMultiplyAccumulate::pack (spectrum, size);
            inputSpectra.store (current, spectrum.real(), spectrum.imaginary());
            if (nearPartitions > 0)
                nearInputs.store (nearCurrent, spectrum.real(), spectrum.imaginary());
            break;

        case Step::near:
            SpectrumMultiplyAccumulate::sumPartitionChunks (sum, nearResponses, nearInputs, nearCurrent, skippedPartitions, unit.index * nearChunks,
                                                            std::min ((unit.index + 1) * nearChunks, chunks));
            break;

        case Step::finish:
        {
            const auto& far = farSums[building ^ 1];
            if (skippedPartitions >= nearPartitions)
            {
                copySamples (sum.real(), far.real(), size);
                copySamples (sum.imaginary(), far.imaginary(), size);
            }
            else if (farFirst < ringPartitions)
            {
                SampleArrays::add (sum.real(), far.real(), sum.real(), size);
                SampleArrays::add (sum.imaginary(), far.imaginary(), sum.imaginary(), size);
            }
            SpectrumMultiplyAccumulate::unpack (sum, size);
            break;
        }

        case Step::inverse:
            dft.inverseSlice (unit.index, sum.real(), sum.imaginary(), transformed.get(), 1.0f / static_cast<float> (2 * size));
            break;

        case Step::overlapAdd:
        {
            float* written = outputs.get() + (reading ^ 1) * size;
            const int first = unit.index * overlapAddSpan;
            const int last = std::min (first + overlapAddSpan, size);
            SampleArrays::add (transformed.get() + first, overlap.get() + first, written + first, last - first);
            copySamples (overlap.get() + first, transformed.get() + size + first, last - first);
            break;
        }

        case Step::far:
        {
            // The next L-block's input will take the slot before the current one.
            const int next = (current == 0 ? ringPartitions : current) - 1;
            SpectrumMultiplyAccumulate::sumPartitionChunks (farSums[building], responseSpectra, inputSpectra, next, farFirst, unit.index * farChunks,
                                                            std::min ((unit.index + 1) * farChunks, chunks));
            break;
        }
    }
}
