#include "dsp/convolution/TailSegment.h"

#include "dsp/convolution/SampleArrays.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/UnitGrouping.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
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

    // About two slices per B-block over the L/B blocks of a period.
    dft.setSize (2 * static_cast<std::size_t> (size), std::max (1, steps / 4));
    spectrum.resize (size + 1);
    sum.resize (size + 1);
    // Partition p covers response samples 2L + p L onwards, where the output of an L-block of
    // input lands. A segment that starts later skips the whole partitions before its offset in
    // its sums (they only delay its input) and leaves out the samples before its offset, which
    // belong to the head or to earlier segments.
    const int end = offset + partitions * size;
    skippedPartitions = (offset - 2 * size) / size;
    ringPartitions = (end - 2 * size + size - 1) / size;
    responseSpectra.resize (ringPartitions, size);
    inputSpectra.resize (ringPartitions, size);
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
    }

    // Units of about one transform slice each; a sum unit takes as many chunks as come near that.
    const int slices = dft.getSliceCount();
    double sliceCosts = 0;
    for (int slice = 0; slice < slices; ++slice)
        sliceCosts += dft.getSliceCost (slice);
    const double chunkCost = PartitionedSpectra::chunkBins * 8.0 * (ringPartitions - skippedPartitions);
    chunksPerUnit = std::max (1, static_cast<int> (sliceCosts / slices / chunkCost));
    const int sumUnits = (responseSpectra.getChunkCount() + chunksPerUnit - 1) / chunksPerUnit;
    const int overlapUnits = (size + overlapAddSpan - 1) / overlapAddSpan;

    units = std::make_unique<Unit[]> (static_cast<std::size_t> (2 * slices + sumUnits + overlapUnits + 2));
    unitCount = 0;
    addUnits (Step::forward, 0, slices);
    addUnits (Step::store, 0, 1);
    addUnits (Step::sum, 0, sumUnits);
    addUnits (Step::unpack, 0, 1);
    addUnits (Step::inverse, 0, slices);
    addUnits (Step::overlapAdd, 0, overlapUnits);

    scheduleUnits();
    reset();
}

void TailSegment::addUnits (Step kind, int firstIndex, int count)
{
    for (int i = 0; i < count; ++i)
        units[unitCount++] = { kind, firstIndex + i };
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
}

void TailSegment::timeUnit (int u) noexcept
{
    const auto start = std::chrono::steady_clock::now();
    run (units[u]);
    const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    auto& runs = unitRuns[static_cast<std::size_t> (u)];
    unitTimes[static_cast<std::size_t> (u) * timedRuns + static_cast<std::size_t> (runs % timedRuns)] = elapsed;
    ++runs;
}

void TailSegment::scheduleFromTiming()
{
    if (unitsDoneBy == nullptr)
        unitsDoneBy = std::make_unique<int[]> (static_cast<std::size_t> (steps));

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
        UnitGrouping::groupEvenly (costs.data(), unitCount, steps, unitsDoneBy.get());

    unitTimes = {};
    unitRuns = {};
}

void TailSegment::reset() noexcept
{
    inputSpectra.clear();
    clearSamples (inputs.get(), 4 * size);
    clearSamples (outputs.get(), 2 * size);
    clearSamples (overlap.get(), size);
    step = 0;
    gathering = 0;
    reading = 0;
    current = 0;
    nextUnit = unitCount;   // nothing to work on yet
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
        // An L-block is in: its work starts, the output moves on to the slot written last.
        step = 0;
        gathering ^= 1;
        reading ^= 1;
        nextUnit = 0;
    }

    // By the end of the last B-block of the next L-block, all of the work is done.
    for (; nextUnit < unitsDoneBy[step]; ++nextUnit)
    {
        if (unitTimes.empty())
            run (units[nextUnit]);
        else
            timeUnit (nextUnit);
    }
}

void TailSegment::run (const Unit& unit) noexcept
{
    switch (unit.step)
    {
        case Step::forward:
            dft.forwardSlice (unit.index, inputs.get() + (gathering ^ 1) * 2 * size, spectrum.real(), spectrum.imaginary());
            break;

        case Step::store:
            SpectrumMultiplyAccumulate::pack (spectrum, size);
            inputSpectra.store (current, spectrum.real(), spectrum.imaginary());
            break;

        case Step::sum:
            SpectrumMultiplyAccumulate::sumPartitionChunks (sum, responseSpectra, inputSpectra, current, skippedPartitions, unit.index * chunksPerUnit,
                                                            std::min ((unit.index + 1) * chunksPerUnit, responseSpectra.getChunkCount()));
            break;

        case Step::unpack:
            SpectrumMultiplyAccumulate::unpack (sum, size);
            current = (current == 0 ? ringPartitions : current) - 1;   // the next L-block takes the oldest slot
            break;

        case Step::inverse:
            dft.inverseSlice (unit.index, sum.real(), sum.imaginary(), transformed.get(), 1.0f / static_cast<float> (2 * size));
            break;

        case Step::overlapAdd:
        {
            float* written = outputs.get() + (reading ^ 1) * size;
            const int first = unit.index * overlapAddSpan;
            const int end = std::min (first + overlapAddSpan, size);
            SampleArrays::add (transformed.get() + first, overlap.get() + first, written + first, end - first);
            copySamples (overlap.get() + first, transformed.get() + size + first, end - first);
            break;
        }
    }
}
