#include "dsp/convolution/TailSegment.h"

#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/TailProducts.h"
#include "dsp/convolution/UnitGrouping.h"

#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
    // A chunk's complex multiply-adds: four multiplies and four additions a bin.
    constexpr double chunkFlops = PartitionedSpectra::chunkBins * 8.0;

    void copySamples (float* destination, const float* source, int count) noexcept
    {
        std::memcpy (destination, source, static_cast<std::size_t> (count) * sizeof (float));
    }

    void clearSamples (float* values, int count) noexcept
    {
        std::memset (values, 0, static_cast<std::size_t> (count) * sizeof (float));
    }

    bool isSilent (const float* samples, int count) noexcept
    {
        return std::all_of (samples, samples + std::max (count, 0), [] (float sample) { return sample == 0.0f; });
    }

    /** output[i] += a[i] + b[i]: the two halves of overlapping transforms, added as they are played. */
    void addBothTo (float* output, const float* a, const float* b, int count) noexcept
    {
        int i = 0;
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps (output + i, _mm_add_ps (_mm_loadu_ps (output + i), _mm_add_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i))));
        for (; i < count; ++i)
            output[i] += a[i] + b[i];
    }
}

void TailSegment::prepare (const float* response, int length, int offset, int newSize, int newPartitions, int newBlockSize,
                           const Schedule* known, bool timeUnits)
{
    size = newSize;
    partitions = newPartitions;
    blockSize = newBlockSize;
    steps = size / blockSize;

    spectrum.resize (size + 1);
    sum.resize (size + 1);
    for (auto& farSum : farSums)
        farSum.resize (size);

    // Partition p covers response samples 2L - lead + p L onwards, where the output of an L-block
    // of input lands. A segment that starts later skips the whole partitions before its offset in
    // its sums (they only delay its input) and leaves out the samples before its offset, which
    // belong to the head or to earlier segments.
    lead = std::clamp (2 * size - offset, 0, size / 2);
    const int firstLanding = 2 * size - lead;
    const int end = offset + partitions * size;
    skippedPartitions = (offset - firstLanding) / size;
    ringPartitions = (end - firstLanding + size - 1) / size;
    nearPartitions = std::min (nearestPartitions, ringPartitions);
    farFirst = std::max (skippedPartitions, nearestPartitions);
    responseSpectra.resize (ringPartitions, size);
    inputSpectra.resize (ringPartitions, size);
    sliceTransforms();
    inputs = SpectrumMemoryPool::take (4 * static_cast<std::size_t> (size));
    transformed = SpectrumMemoryPool::take (transforms * 2 * static_cast<std::size_t> (size));

    for (int p = skippedPartitions; p < ringPartitions; ++p)
    {
        const int start = std::max (firstLanding + p * size, offset);
        const int skipped = start - (firstLanding + p * size);
        const int count = std::clamp (std::min (length, end) - start, 0, size - skipped);
        if (isSilent (response + start, count))
            continue;   // the spectra start as zeros: a plan timer's silent response leaves them so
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
    const double sliceCosts = transformFlops();
    const int chunks = responseSpectra.getChunkCount(), halfChunks = chunks / 2;
    const int nearCount = getNearCount(), farCount = getFarCount();
    // The nearest products stream their spectra from the outer caches: they take about twice as
    // long per flop as the transform's slices, so their units take half the flops.
    nearChunks = std::clamp (static_cast<int> (sliceCosts / slices / (2.0 * (chunkFlops * nearCount + 2.0 * PartitionedSpectra::chunkBins))), 1, chunks);
    // Where one chunk of the far walk would take more than half a block's even share of the work,
    // the walk is also cut into ranges of partitions, each of which reads and writes the sums again.
    const double farChunkFlops = 2.0 * chunkFlops * farCount;
    const double perBlock = periodFlops() / steps;
    const int farRanges = farCount > 0 ? std::clamp (static_cast<int> (std::ceil (farChunkFlops / (0.5 * perBlock))), 1, farCount) : 1;
    farRangePartitions = (farCount + farRanges - 1) / std::max (farRanges, 1);
    farRangeCount = farCount > 0 ? (farCount + farRangePartitions - 1) / farRangePartitions : 0;
    farChunks = farCount > 0 ? std::clamp (static_cast<int> (sliceCosts / slices / (farChunkFlops / farRangeCount)), 1, halfChunks) : halfChunks;
    const int nearUnits = (chunks + nearChunks - 1) / nearChunks;
    const int farUnits = farCount > 0 ? (halfChunks + farChunks - 1) / farChunks * farRangeCount : 0;

    units = std::make_unique<Unit[]> (static_cast<std::size_t> (2 * slices + nearUnits + farUnits));
    unitCount = 0;
    for (int slice = 0; slice < slices; ++slice)
        addUnits (Step::forward, 1, dft.getSliceCost (slice));
    addUnits (Step::near, nearUnits, chunkFlops * nearChunks * nearCount + 4.0 * PartitionedSpectra::chunkBins * nearChunks);
    for (int slice = 0; slice < slices; ++slice)
        addUnits (Step::inverse, 1, dft.getSliceCost (slice, true));
    chainCount = unitCount;
    for (int u = 0; u < farUnits; ++u)
    {
        const int range = u % farRangeCount, partitionsThere = std::min (farRangePartitions, farCount - range * farRangePartitions);
        addUnits (Step::far, 1, 2.0 * chunkFlops * farChunks * partitionsThere);
        auto& unit = units[unitCount - 1];
        unit.firstPartition = farFirst + range * farRangePartitions;
        unit.endPartition = std::min (unit.firstPartition + farRangePartitions, ringPartitions);
        unit.chunkOffset = unit.index / farRangeCount * farChunks;
    }

    chainDoneBy = std::make_unique<int[]> (static_cast<std::size_t> (steps));
    freeDoneBy = std::make_unique<int[]> (static_cast<std::size_t> (steps));
    const auto positions = static_cast<std::size_t> (steps);
    if (known != nullptr && known->unitCosts.size() == static_cast<std::size_t> (unitCount)
        && known->chainDoneBy.size() == positions && known->freeDoneBy.size() == positions
        && known->chainDoneBy[static_cast<std::size_t> (getChainPositions() - 1)] == chainCount)
    {
        unitCosts = known->unitCosts;
        std::copy (known->chainDoneBy.begin(), known->chainDoneBy.end(), chainDoneBy.get());
        std::copy (known->freeDoneBy.begin(), known->freeDoneBy.end(), freeDoneBy.get());
    }
    else if (! timeUnits)
    {
        unitCosts.resize (static_cast<std::size_t> (unitCount));
        for (int u = 0; u < unitCount; ++u)
            unitCosts[static_cast<std::size_t> (u)] = units[u].flops;
        groupUnits (true);
    }
    else
    {
        reset();   // the units are timed on the new buffers, from a known state
        scheduleUnits();
    }
    reset();
}

void TailSegment::sliceTransforms()
{
    // Each slice is a unit of work, and the units' calls and passes over the data cost the more,
    // the more of them there are: so the fewest slices whose every one stays within a share of
    // a block's even share of the period's work. Slices of a whole share or more made their blocks
    // up to half as dear again as the others.
    constexpr double largestSliceShare = 0.7;
    const auto n = 2 * static_cast<std::size_t> (size);
    dft.setSize (n, steps);
    // FFTW's plans would be measured again for another count: there the finest slicing stays.
    if (! SlicedRealDFT::servesOnOwnPasses (n))
        return;

    const double transform = transformFlops(), largestSlice = largestSliceShare * periodFlops() / steps;
    int fewest = 2;
    while (fewest < dft.getSliceCount() && transform / fewest > largestSlice)
        fewest *= 2;
    if (fewest < dft.getSliceCount())
        dft.setSize (n, fewest);
}

double TailSegment::transformFlops() const noexcept
{
    double flops = 0;
    for (int slice = 0; slice < dft.getSliceCount(); ++slice)
        flops += dft.getSliceCost (slice);
    return flops;
}

double TailSegment::periodFlops() const noexcept
{
    // Both transforms, the new spectrum into the ring with the nearest products, and half of each
    // of the two far sums of a pair: the same work in every period.
    const int chunks = responseSpectra.getChunkCount();
    return 2.0 * transformFlops() + chunks * (chunkFlops * getNearCount() + 4.0 * PartitionedSpectra::chunkBins)
           + chunks / 2 * 2.0 * chunkFlops * getFarCount();
}

TailSegment::Schedule TailSegment::getSchedule() const
{
    const auto positions = static_cast<std::ptrdiff_t> (steps);
    return { unitCosts, std::vector<int> (chainDoneBy.get(), chainDoneBy.get() + positions),
             std::vector<int> (freeDoneBy.get(), freeDoneBy.get() + positions) };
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
    for (std::size_t run = 0; run < timedRuns; ++run)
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

void TailSegment::scheduleFromTiming (bool quickly)
{
    // The mean of each unit's middle runs: what it usually takes, not its luckiest run nor one
    // that the system interrupted, and finer than the clock's steps of some nanoseconds, which
    // fall anywhere within a unit. Units that never ran keep the grouping they had.
    std::vector<double> costs (static_cast<std::size_t> (unitCount));
    bool allRan = true;
    for (int u = 0; u < unitCount; ++u)
    {
        const auto runs = std::min (unitRuns[static_cast<std::size_t> (u)], timedRuns);
        allRan = allRan && runs > 0;
        auto* times = unitTimes.data() + static_cast<std::size_t> (u) * timedRuns;
        std::sort (times, times + runs);
        const auto trimmed = runs / 4;
        costs[static_cast<std::size_t> (u)] = runs > 0 ? std::accumulate (times + trimmed, times + runs - trimmed, 0.0) / static_cast<double> (runs - 2 * trimmed) : 0.0;
    }

    if (allRan)
    {
        unitCosts = std::move (costs);
        groupUnits (quickly);
    }

    unitTimes = {};
    unitRuns = {};
}

void TailSegment::groupUnits (bool quickly)
{
    // Units of one kind with the same arithmetic do the same work on other data: most of what
    // sets their times apart is the clock's and the system's noise, which would otherwise move
    // the groups from one preparation to the next. Each takes the median of its kind.
    std::vector<int> order (static_cast<std::size_t> (unitCount));
    std::iota (order.begin(), order.end(), 0);
    const auto kindOf = [this] (int u) { return std::pair (static_cast<int> (units[u].step), units[u].flops); };
    std::sort (order.begin(), order.end(), [&] (int a, int b) { return kindOf (a) < kindOf (b); });

    std::vector<double> pooled (unitCosts.size()), alike;
    for (auto first = order.begin(); first != order.end();)
    {
        const auto end = std::find_if (first, order.end(), [&] (int u) { return kindOf (u) != kindOf (*first); });
        alike.clear();
        for (auto u = first; u != end; ++u)
            alike.push_back (unitCosts[static_cast<std::size_t> (*u)]);
        const auto middle = alike.begin() + static_cast<std::ptrdiff_t> (alike.size() / 2);
        std::nth_element (alike.begin(), middle, alike.end());
        for (auto u = first; u != end; ++u)
            pooled[static_cast<std::size_t> (*u)] = *middle;
        first = end;
    }
    unitCosts = std::move (pooled);

    const double* costs = unitCosts.data();
    (quickly ? UnitGrouping::groupChainAndFreeQuickly : UnitGrouping::groupChainAndFree) (costs, chainCount, costs + chainCount, unitCount - chainCount,
                                                                                        steps, getChainPositions(), chainDoneBy.get(), freeDoneBy.get());
}

void TailSegment::rescaleFromBlockTimes (const double* blockTimes, bool quickly)
{
    if (unitCosts.empty())
        return;

    // What the rest of a block takes is the same at every position: the mean of what the block
    // times leave beside this segment's estimates. Each position's units then take the part of
    // the difference that is theirs, halfway (in ratio) so that the groups settle rather than swing.
    std::vector<double> estimated (static_cast<std::size_t> (steps), 0.0);
    for (int g = 0; g < steps; ++g)
        estimated[static_cast<std::size_t> (g)] = getPosition (g).nanoseconds;
    double rest = 0;
    for (int g = 0; g < steps; ++g)
        rest += (blockTimes[g] - estimated[static_cast<std::size_t> (g)]) / steps;

    for (int g = 0; g < steps; ++g)
    {
        const double estimate = estimated[static_cast<std::size_t> (g)];
        if (estimate <= 0)
            continue;
        const double factor = std::sqrt (std::clamp ((blockTimes[g] - rest) / estimate, 0.25, 4.0));
        const int chainStart = g > 0 ? chainDoneBy[g - 1] : 0, freeStart = g > 0 ? freeDoneBy[g - 1] : 0;
        for (int u = chainStart; u < chainDoneBy[g]; ++u)
            unitCosts[static_cast<std::size_t> (u)] *= factor;
        for (int f = freeStart; f < freeDoneBy[g]; ++f)
            unitCosts[static_cast<std::size_t> (chainCount + f)] *= factor;
    }

    groupUnits (quickly);
}

TailSegment::Position TailSegment::getPosition (int position) const noexcept
{
    Position result;
    const int chainStart = position > 0 ? chainDoneBy[position - 1] : 0, freeStart = position > 0 ? freeDoneBy[position - 1] : 0;
    result.chainUnits = chainDoneBy[position] - chainStart;
    result.freeUnits = freeDoneBy[position] - freeStart;
    const bool timed = ! unitCosts.empty();
    for (int u = chainStart; u < chainDoneBy[position]; ++u)
    {
        result.flops += units[u].flops;
        result.nanoseconds += timed ? unitCosts[static_cast<std::size_t> (u)] : 0.0;
    }
    for (int f = freeStart; f < freeDoneBy[position]; ++f)
    {
        result.flops += units[chainCount + f].flops;
        result.nanoseconds += timed ? unitCosts[static_cast<std::size_t> (chainCount + f)] : 0.0;
    }
    return result;
}

void TailSegment::reset() noexcept
{
    inputSpectra.clear();
    for (auto& farSum : farSums)
        farSum.clear();
    clearSamples (inputs.get(), 4 * size);
    clearSamples (transformed.get(), transforms * 2 * size);
    step = 0;
    gathering = 0;
    writing = 0;
    pickTransforms();
    current = 0;
    secondOfPair = true;   // the first L-block starts a pair
    building = 0;
    nextChain = chainCount;   // nothing to work on yet
    nextFree = unitCount - chainCount;
}

void TailSegment::pickTransforms() noexcept
{
    const auto transformOf = [this] (int age) { return transformed.get() + static_cast<std::size_t> ((writing + transforms - age) % transforms) * 2 * static_cast<std::size_t> (size); };
    written = transformOf (0);
    played = transformOf (1);
    overlapped = transformOf (2) + size;
}

void TailSegment::addOutput (float* output, int position, int count) const noexcept
{
    // A segment that leads plays, from L - lead into the period on, the transform written in it
    // and the first half's played one in its second half.
    const int at = step * blockSize + position + lead;
    if (at < size)
        addBothTo (output, played + at, overlapped + at, count);
    else
        addBothTo (output, written + (at - size), played + at, count);
}

void TailSegment::blockDone (const float* block) noexcept
{
    copySamples (inputs.get() + gathering * 2 * size + step * blockSize, block, blockSize);

    if (++step == steps)
    {
        // An L-block is in: its work starts in the ring's next slot, the output moves on to the
        // transform written last, and a pair of far sums built meanwhile is the one to finish with.
        step = 0;
        gathering ^= 1;
        writing = (writing + 1) % transforms;
        pickTransforms();
        current = (current == 0 ? ringPartitions : current) - 1;
        secondOfPair = ! secondOfPair;
        if (! secondOfPair)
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

void TailSegment::storeChunks (int firstChunk, int endChunk) noexcept
{
    const auto imaginary = inputSpectra.getImaginaryOffset();
    for (int c = firstChunk; c < endChunk; ++c)
    {
        float* chunk = inputSpectra.chunk (c, current);
        const int bin = c * PartitionedSpectra::chunkBins;
        copySamples (chunk, spectrum.real() + bin, PartitionedSpectra::chunkBins);
        copySamples (chunk + imaginary, spectrum.imaginary() + bin, PartitionedSpectra::chunkBins);
    }
}

void TailSegment::run (const Unit& unit) noexcept
{
    const int chunks = responseSpectra.getChunkCount();
    switch (unit.step)
    {
        case Step::forward:
            dft.forwardZeroPaddedSlice (unit.index, inputs.get() + (gathering ^ 1) * 2 * size, spectrum.real(), spectrum.imaginary());
            break;

        case Step::near:
        {
            // The new spectrum's chunks into the ring, then the nearest partitions' products there on
            // top of the far sum; the unit with bin 0 readies the sum for the inverse (the later
            // ones do not touch it). Nothing else reads the ring's current slot in this period.
            const int firstChunk = unit.index * nearChunks, endChunk = std::min (firstChunk + nearChunks, chunks);
            if (firstChunk == 0)
                SpectrumMultiplyAccumulate::pack (spectrum, size);
            storeChunks (firstChunk, endChunk);
            const auto* far = farFirst < ringPartitions ? &farSums[2 * (building ^ 1) + (secondOfPair ? 1 : 0)] : nullptr;
            TailProducts::nearSum (sum, far, responseSpectra, inputSpectra, current, skippedPartitions, nearPartitions, firstChunk, endChunk);
            if (firstChunk == 0)
                SpectrumMultiplyAccumulate::unpack (sum, size);
            break;
        }

        case Step::inverse:
            dft.inverseSlice (unit.index, sum.real(), sum.imaginary(), written, 1.0f / static_cast<float> (2 * size));
            break;

        case Step::far:
        {
            // The pair being built is for the two L-blocks after the pair in use; the first of them
            // takes the slot two before the current one in the first period, one before in the second.
            // Units run a range of chunks over each range of partitions in turn.
            const int half = chunks / 2, firstChunk = (secondOfPair ? half : 0) + unit.chunkOffset;
            const int endChunk = std::min (firstChunk + farChunks, (secondOfPair ? chunks : half));
            const int before = current - (secondOfPair ? 1 : 2);   // a ring of far sums has more than two slots
            const int newest = before < 0 ? before + ringPartitions : before;
            TailProducts::farPair (farSums[2 * building], farSums[2 * building + 1], responseSpectra, inputSpectra, newest, unit.firstPartition,
                                   unit.endPartition, unit.firstPartition > farFirst, firstChunk, endChunk);
            break;
        }
    }
}
