#include "dsp/convolution/FFTConvolver.h"

#include "dsp/convolution/SampleArrays.h"
#include "dsp/convolution/SlotRingSum.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/TailSchedules.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace
{
    constexpr int shortestTrimmedLength = 64;
    constexpr int largestBlockSize = 1 << 30;
    constexpr int correctionRounds = 4;   // of timing whole blocks and regrouping the tails' units

    // Periods of the longest tail timed per grouping when scheduling the tails: as many as fit in
    // this many blocks, within these bounds. A long period (a long response at a high rate, or a
    // small block) gives each position fewer times but has more positions to group, and its
    // groupings came out as even with eight periods as with sixteen, which took a quarter of a first
    // load at 192 kHz.
    constexpr int blocksTimedPerGrouping = 512;
    constexpr int fewestTimedPeriods = 8, mostTimedPeriods = 16;

    // A ring in slots takes each transform in place, but the sum then reads two streams per
    // partition, more than the prefetchers follow once the ring has left the first-level cache:
    // beyond these sizes the ring stays chunk-major, takes a copy of each block's spectrum and is
    // read once for several blocks. Chunk-major, seven or eight partitions of 512 or 1024 bins ran
    // 5-10 % faster, six or fewer 5-7 % slower.
    constexpr int mostPartitionsInSlots = 6;
    constexpr int mostValuesInSlots = 2048;   // partitions times bins: 16 KB of spectra

    // A whole block runs its transforms and the newest product in one call where no long sum of
    // the older partitions has to come first: with one or two partitions (the pass makes the next
    // block's sum of two itself; 0.80-0.93 of the steps' time), and with up to eight from this
    // block size on, where the transforms' passes go over memory (0.90-0.94). Smaller blocks with
    // three to eight partitions ran 0.93-1.13 of the steps fused, 16-64 partitions 1.00-1.10:
    // the forward transform then no longer runs beside the sum.
    constexpr int mostPartitionsFused = 8;
    constexpr int smallestBlockFusedAfterSum = 256;

    // Rings in slots of a few chunks are summed partition by partition from this many partitions
    // on: three to eight partitions of 32-64 bins ran 0.88-0.95 of the time with the general sum's
    // kernels unrolled for their count, of 128 bins level.
    constexpr int fewestPartitionsSummedBySlot = 3;

    // Blocks this small run the response's first samples as a direct-form filter and partition
    // the rest in blocks of that length: their own partitions would cost every call two
    // transforms and a head of many partitions or tails of many periods. A longer filter, with
    // the rest in larger blocks, ran a little faster at 16 samples a call but put all of a larger
    // block's work into every fourth call; at 32 samples a call the filter saved nothing.
    constexpr int largestBlockWithDirectHead = 16;
    constexpr int directHeadLength = 32;

    template <typename Sample>
    void clear (Sample* values, int count) noexcept
    {
        std::memset (values, 0, static_cast<std::size_t> (count) * sizeof (Sample));
    }

    template <typename Sample>
    void copy (Sample* destination, const Sample* source, int count) noexcept
    {
        std::memcpy (destination, source, static_cast<std::size_t> (count) * sizeof (Sample));
    }
}

template <typename Sample>
const Sample* FFTConvolver<Sample>::getUnitImpulse() noexcept
{
    static const Sample unitImpulse[unitImpulseLength] = { 1 };
    return unitImpulse;
}

template <typename Sample>
FFTConvolver<Sample>::FFTConvolver()
{
    setBlockSize (unitImpulseLength, false);
    copyResponse (getUnitImpulse(), unitImpulseLength);
    partition();
}

template <typename Sample>
FFTConvolver<Sample>::FFTConvolver (const Sample* samples, int sampleCount, int requestedBlockSize, Sample threshold,
                                    PartitionPlan::Choice choice)
{
    build (samples, sampleCount, requestedBlockSize, threshold, choice);
}

template <typename Sample>
void FFTConvolver<Sample>::build (const Sample* samples, int sampleCount, int requestedBlockSize, Sample threshold,
                                  PartitionPlan::Choice choice)
{
    keep (samples, sampleCount, requestedBlockSize, threshold, choice);
    partition();
    historyClear = true;   // new buffers, and the spectra partition() made
}

template <typename Sample>
void FFTConvolver<Sample>::keep (const Sample* samples, int sampleCount, int requestedBlockSize, Sample threshold,
                                 PartitionPlan::Choice choice)
{
    partitioning = choice;
    setBlockSize (requestedBlockSize, false);
    copyTrimmed (samples, sampleCount, threshold);
}

template <typename Sample>
void FFTConvolver<Sample>::copyTrimmed (const Sample* samples, int sampleCount, Sample threshold)
{
    if (samples == nullptr || sampleCount <= 0)
    {
        // Nothing to convolve with: a single zero sample keeps one partition and gives silence.
        const Sample silence[1] = {};
        copyResponse (silence, 1);
        return;
    }

    int kept = sampleCount;
    const Sample limit = std::abs (threshold);
    while (kept > shortestTrimmedLength && std::abs (samples[kept - 1]) < limit)
        --kept;
    copyResponse (samples, kept);
}

template <typename Sample>
void FFTConvolver<Sample>::build (const Sample* samples, int sampleCount, int requestedBlockSize, const PartitionPlan& plan, bool timeTails)
{
    partitioning = PartitionPlan::Choice::automatic;
    setBlockSize (requestedBlockSize, false);
    copyResponse (samples, sampleCount);
    partition (plan, timeTails);
    historyClear = true;
}

template <typename Sample>
FFTConvolver<Sample>& FFTConvolver<Sample>::operator= (const FFTConvolver& other)
{
    if (this != &other)
    {
        setBlockSize (other.callBlockSize, false);
        partitioning = other.partitioning;
        copyResponse (other.response.get(), other.length);
        partition();
        clear (overlap(), blockSize);
        historyClear = true;
    }

    return *this;
}

template <typename Sample>
int FFTConvolver<Sample>::getLastSoundingIndex() const noexcept
{
    int index = length - 1;
    while (index > 0 && response[static_cast<std::size_t> (index)] == Sample (0))
        --index;
    return std::max (index, 0);
}

template <typename Sample>
void FFTConvolver<Sample>::copyResponse (const Sample* samples, int count)
{
    // The samples may be this convolver's own response, rebuilt at another block size.
    auto copied = SpectrumMemoryPool::take (static_cast<std::size_t> (count));
    if (copied == nullptr)
        throw std::bad_alloc();
    copy (copied.get(), samples, count);
    response = std::move (copied);
    length = count;
}

template <typename Sample>
void FFTConvolver<Sample>::setBlockSize (int requestedSize, bool rePartition)
{
    const auto requested = static_cast<unsigned> (std::clamp (requestedSize, 1, largestBlockSize));
    callBlockSize = static_cast<int> (std::bit_ceil (requested));
    setPartitionSize (callBlockSize);
    historyClear = false;   // the spectra still hold what came in at the old size, until partition()

    // The spectra of a direct head's rest would play without the head: silence until partition().
    if (directLength > 0)
    {
        directLength = 0;
        fftSize = 0;
    }

    if (rePartition)
        partition();
}

template <typename Sample>
void FFTConvolver<Sample>::setPartitionSize (int size)
{
    blockSize = size;
    lastTransform = allocateAligned<Sample> (2 * static_cast<std::size_t> (blockSize));
    inputBuffer = allocateAligned<Sample> (2 * static_cast<std::size_t> (blockSize));
    fill = 0;
}

template <typename Sample>
void FFTConvolver<Sample>::partition()
{
    const bool direct = partitioning == PartitionPlan::Choice::automatic && callBlockSize <= largestBlockWithDirectHead
                     && length > directHeadLength;
    directLength = direct ? directHeadLength : 0;
    const int partitionSize = direct ? directHeadLength : callBlockSize;
    if (blockSize != partitionSize)
        setPartitionSize (partitionSize);
    if (direct)
    {
        directHead.prepare (response.get(), length, directLength);
        restOutput = allocateAligned<Sample> (static_cast<std::size_t> (directLength));
        directFill = 0;
    }
    partitionRest (PartitionPlan::choose (length - directLength, blockSize, partitioning), true);
}

template <typename Sample>
void FFTConvolver<Sample>::partition (const PartitionPlan& plan, bool timeTails)
{
    directLength = 0;
    if (blockSize != callBlockSize)
        setPartitionSize (callBlockSize);
    partitionRest (plan, timeTails);
}

template <typename Sample>
void FFTConvolver<Sample>::partitionRest (const PartitionPlan& plan, bool timeTails)
{
    // A direct head runs the response's first samples itself: the spectra and tails take the rest.
    const Sample* const rest = response.get() + directLength;
    const int restLength = length - directLength;
    fftSize = 2 * blockSize;
    partitionCount = static_cast<int> ((static_cast<long long> (restLength) + blockSize - 1) / blockSize);
    complexSize = blockSize + 1;

    headPartitions = plan.headPartitions;
    transformsIntoRing = headPartitions <= mostPartitionsInSlots || static_cast<long long> (headPartitions) * blockSize <= mostValuesInSlots;
    inputSpectra.resize (headPartitions, blockSize, transformsIntoRing ? PartitionedSpectra::Layout::slots : PartitionedSpectra::Layout::chunkMajor);
    responseSpectra.resize (headPartitions, blockSize);
    newestSpectrum.resize (transformsIntoRing ? 0 : complexSize);
    headResponse.resize (complexSize);
    secondResponse.resize (headPartitions == 2 ? complexSize : 0);

    // A chunk-major ring is read once for as many blocks as the sums ahead can hold, each block
    // taking an equal share of the chunks: never more blocks ahead than chunks, nor than older
    // partitions.
    const int chunks = inputSpectra.getChunkCount();
    blocksAhead = transformsIntoRing || chunks < 2 || headPartitions <= 2 ? 0 : std::min ({ mostBlocksAhead, chunks, headPartitions - 1 });
    for (int phase = 0; phase <= mostBlocksAhead; ++phase)
        shareStarts[phase] = blocksAhead > 0 ? std::min (phase, blocksAhead) * chunks / blocksAhead : 0;
    for (int i = 0; i < mostBlocksAhead; ++i)
        aheadSums[i].resize (i < blocksAhead ? complexSize : 0);

    sumsBySlot = headPartitions >= fewestPartitionsSummedBySlot && SlotRingSum::serves (inputSpectra);

    fftProcessor.setSizeForFloats (static_cast<std::size_t> (fftSize));
    // Without the fused passes the steps' own vectorised kernels are the faster way.
    fusesWholeBlocks = fftProcessor.fusesBlockPasses() && transformsIntoRing
                    && (headPartitions <= 2 || (headPartitions <= mostPartitionsFused && blockSize >= smallestBlockFusedAfterSum));
    fftBuffer = allocateAligned<Sample> (static_cast<std::size_t> (fftSize));

    // Every spectrum passes through the head's own, so partition 0 goes last and stays there.
    for (int j = headPartitions - 1; j >= 0; --j)
    {
        const int start = j * blockSize;
        const int count = std::min (blockSize, restLength - start);
        if (j > 1 && std::all_of (rest + start, rest + start + count, [] (Sample sample) { return sample == Sample (0); }))
            continue;   // the spectra start as zeros: a plan timer's silent response leaves them so
        copy (fftBuffer.get(), rest + start, count);
        clear (fftBuffer.get() + count, fftSize - count);

        fftProcessor.forwardSplit (fftBuffer.get(), headResponse.real(), headResponse.imaginary());
        SpectrumMultiplyAccumulate::pack (headResponse, blockSize);
        responseSpectra.store (j, headResponse.real(), headResponse.imaginary());
        if (j == 1 && headPartitions == 2)
        {
            copy (secondResponse.real(), headResponse.real(), complexSize);
            copy (secondResponse.imaginary(), headResponse.imaginary(), complexSize);
        }
    }

    // Tails of a layout timed before in this process take its schedules as they are; the others
    // start from their arithmetic, as their units are then timed where they run.
    tailCount = plan.tailCount;
    tails = std::make_unique<TailSegment[]> (static_cast<std::size_t> (tailCount));
    const auto known = tailCount > 0 ? TailSchedules::find (plan, blockSize) : std::vector<TailSegment::Schedule> {};
    for (int t = 0; t < tailCount; ++t)
    {
        tails[t].prepare (rest, restLength, plan.tails[t].offset, plan.tails[t].size, plan.tails[t].partitions, blockSize,
                          known.empty() ? nullptr : &known[static_cast<std::size_t> (t)], false);
    }

    preSummedSpectrum.resize (complexSize);
    preSummedSpectrum.clear();   // a head of one partition adds its product to it without summing into it
    olderSummed = false;
    outputSpectrum.resize (complexSize);
    for (auto& sum : aheadSums)
        sum.clear();
    aheadPhase = 0;
    current = 0;
    fill = 0;

    if (tailCount > 0 && known.empty() && timeTails)
    {
        scheduleTails();
        std::vector<TailSegment::Schedule> schedules;
        for (int t = 0; t < tailCount; ++t)
            schedules.push_back (tails[t].getSchedule());
        TailSchedules::keep (plan, blockSize, std::move (schedules));
    }
    historyClear = false;   // the overlap and the current block are kept
}

template <typename Sample>
void FFTConvolver<Sample>::scheduleTails()
{
    // The tails' units cost more amid the head's work than alone (their data has left the nearer
    // caches): time them where they run, on silence, and group them by that. The history that
    // partitioning keeps is set aside meanwhile.
    const auto keptOverlap = allocateAligned<Sample> (static_cast<std::size_t> (blockSize));
    const auto keptInput = allocateAligned<Sample> (2 * static_cast<std::size_t> (blockSize));
    copy (keptOverlap.get(), overlap(), blockSize);
    copy (keptInput.get(), inputBuffer.get(), 2 * blockSize);

    int longestPeriod = 1;
    for (int t = 0; t < tailCount; ++t)
        longestPeriod = std::max (longestPeriod, tails[t].getSize() / blockSize);
    const int timedPeriods = std::clamp (blocksTimedPerGrouping / longestPeriod, fewestTimedPeriods, mostTimedPeriods);

    auto silence = allocateAligned<Sample> (static_cast<std::size_t> (blockSize));
    for (int t = 0; t < tailCount; ++t)
        tails[t].startTiming();
    for (int block = 0; block < (1 + timedPeriods) * longestPeriod; ++block)
    {
        clear (silence.get(), blockSize);
        processPartitioned (silence.get(), silence.get(), blockSize);
    }
    // Only the last grouping is searched for the cut nearest to even: the ones before it serve
    // to time the blocks again, which a quick cut does as well.
    for (int t = 0; t < tailCount; ++t)
        tails[t].scheduleFromTiming (true);

    for (int round = 0; round < correctionRounds; ++round)
        correctTailSchedules (silence.get(), timedPeriods * longestPeriod, round + 1 == correctionRounds);

    reset();
    copy (overlap(), keptOverlap.get(), blockSize);
    copy (inputBuffer.get(), keptInput.get(), 2 * blockSize);
}

template <typename Sample>
void FFTConvolver<Sample>::correctTailSchedules (Sample* silence, int blocks, bool lastRound)
{
    // Timing a unit disturbs it and the units around it: whole blocks, timed at each position of
    // each tail's period, correct what the units' times got wrong.
    std::vector<std::vector<std::vector<double>>> times (static_cast<std::size_t> (tailCount));
    for (int t = 0; t < tailCount; ++t)
        times[static_cast<std::size_t> (t)].resize (static_cast<std::size_t> (tails[t].getStepCount()));

    std::vector<int> positions (static_cast<std::size_t> (tailCount));
    for (int block = 0; block < blocks; ++block)
    {
        for (int t = 0; t < tailCount; ++t)
            positions[static_cast<std::size_t> (t)] = tails[t].getNextPosition();

        clear (silence, blockSize);
        const auto start = std::chrono::steady_clock::now();
        processPartitioned (silence, silence, blockSize);
        const double elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        for (int t = 0; t < tailCount; ++t)
            times[static_cast<std::size_t> (t)][static_cast<std::size_t> (positions[static_cast<std::size_t> (t)])].push_back (elapsed);
    }

    std::vector<double> medians;
    for (int t = 0; t < tailCount; ++t)
    {
        medians.clear();
        for (auto& position : times[static_cast<std::size_t> (t)])
        {
            const auto middle = position.begin() + static_cast<std::ptrdiff_t> (position.size() / 2);
            std::nth_element (position.begin(), middle, position.end());
            medians.push_back (position.empty() ? 0.0 : *middle);
        }
        tails[t].rescaleFromBlockTimes (medians.data(), ! lastRound);
    }
}

template <typename Sample>
void FFTConvolver<Sample>::reset() noexcept
{
    // A convolver adopted on the audio thread is reset there when its processor starts again:
    // one that never ran has nothing to clear, and clearing the rings of its tails would cost
    // several blocks' time.
    if (historyClear)
        return;

    clear (overlap(), blockSize);
    clear (inputBuffer.get(), 2 * blockSize);

    inputSpectra.clear();
    newestSpectrum.clear();
    for (auto& sum : aheadSums)
        sum.clear();
    aheadPhase = 0;
    preSummedSpectrum.clear();
    olderSummed = false;
    outputSpectrum.clear();
    for (int t = 0; t < tailCount; ++t)
        tails[t].reset();
    current = 0;
    fill = 0;
    if (directLength > 0)
    {
        directHead.reset();
        clear (restOutput.get(), directLength);
        directFill = 0;
    }
    historyClear = true;
}

template <typename Sample>
void FFTConvolver<Sample>::addNewestProducts (const float* newestReal, const float* newestImaginary, int piece) noexcept
{
    // Products of the newest input first, then of the blocks before it, nearest first. The older
    // inputs and the responses are read where they lie in the chunk-major spectra, so that no
    // copies of them are kept, nor held in the caches beside the originals.
    using Split = SpectrumMultiplyAccumulate::Split;
    const auto partitionOf = SpectrumMultiplyAccumulate::partitionOf;
    Split inputs[mostBlocksAhead], responses[mostBlocksAhead];
    inputs[0] = { newestReal, newestImaginary };
    responses[0] = partitionOf (responseSpectra, 0);
    for (int i = 1; i < blocksAhead; ++i)
    {
        inputs[i] = partitionOf (inputSpectra, current + i < headPartitions ? current + i : current + i - headPartitions);
        responses[i] = partitionOf (responseSpectra, i);
    }

    // The share of chunks summed s + 1 blocks ago holds the partitions from s + 1 on: it lacks
    // those of partitions 0 .. s.
    const auto& sum = aheadSums[aheadPhase];
    const bool wholeBlock = piece == blockSize;
    SpectrumMultiplyAccumulate::ChunkProducts ranges[mostBlocksAhead];
    for (int s = 0, phase = aheadPhase; s < blocksAhead; ++s)
    {
        phase = (phase == 0 ? blocksAhead : phase) - 1;
        ranges[s] = { shareStarts[phase], shareStarts[phase + 1], wholeBlock ? s + 1 : s };
    }

    if (wholeBlock)
    {
        // The share made L blocks ago, which lacks the most products, is this block's to sum
        // ahead: the walk that does so finishes it on the way, from the inputs and responses it
        // loads anyway.
        SpectrumMultiplyAccumulate::addProductsToChunksAndStore (outputSpectrum, sum, inputs, responses, ranges, blocksAhead - 1, inputSpectra, current);
        SplitComplexBuffer* sums[mostBlocksAhead];
        aheadTargets (sums);
        SpectrumMultiplyAccumulate::finishAndSumAhead (outputSpectrum, sum, inputs[0], sums, blocksAhead, responseSpectra, inputSpectra, current,
                                                       shareStarts[aheadPhase], shareStarts[aheadPhase + 1]);
        return;
    }

    // The older partitions do not change within a block: take them at its first piece only.
    if (fill == 0)
        SpectrumMultiplyAccumulate::addProductsToChunks (preSummedSpectrum, sum, inputs + 1, responses + 1, ranges, blocksAhead);

    SpectrumMultiplyAccumulate::addProduct (outputSpectrum, preSummedSpectrum, newestReal, newestImaginary, headResponse, blockSize);
}

template <typename Sample>
void FFTConvolver<Sample>::aheadTargets (SplitComplexBuffer** sums) noexcept
{
    // This block's sum is used: its buffer takes the one L blocks on, and this block's share of
    // chunks goes into each of the next L.
    for (int s = 0; s < blocksAhead; ++s)
    {
        const int phase = aheadPhase + 1 + s;
        sums[s] = &aheadSums[phase < blocksAhead ? phase : phase - blocksAhead];
    }
}

template <typename Sample>
void FFTConvolver<Sample>::finishBlockAhead (bool shareSummed) noexcept
{
    if (! shareSummed)
    {
        SplitComplexBuffer* sums[mostBlocksAhead];
        aheadTargets (sums);
        SpectrumMultiplyAccumulate::sumAhead (sums, blocksAhead, responseSpectra, inputSpectra, current,
                                              shareStarts[aheadPhase], shareStarts[aheadPhase + 1]);
    }

    aheadPhase = aheadPhase + 1 < blocksAhead ? aheadPhase + 1 : 0;
}

template <typename Sample>
void FFTConvolver<Sample>::process (const Sample* input, Sample* output, int count) noexcept
{
    if (directLength == 0)
    {
        processPartitioned (input, output, count);
        return;
    }
    if (count > 0)
        historyClear = false;

    // The rest's output for a block is made once the block before it is whole.
    for (int done = 0; done < count;)
    {
        const int piece = std::min (directLength - directFill, count - done);
        directHead.process (input + done, restOutput.get() + directFill, output + done, directFill, piece);
        directFill += piece;
        done += piece;
        if (directFill == directLength)
        {
            processPartitioned (directHead.block(), restOutput.get(), directLength);
            directHead.blockDone();
            directFill = 0;
        }
    }
}

template <typename Sample>
void FFTConvolver<Sample>::processPartitioned (const Sample* input, Sample* output, int count) noexcept
{
    // A block size set without partitioning leaves the spectra sized for the old one: stay
    // silent until partition() instead of reading past them.
    if (fftSize != 2 * blockSize)
    {
        if (count > 0)
            clear (output, count);
        return;
    }
    if (count > 0)
        historyClear = false;

    for (int done = 0; done < count;)
    {
        const int piece = std::min (blockSize - fill, count - done);

        // A whole block is transformed where it lies, unless tails take it once it is done, by
        // when the output, which may be the input, has been written over it.
        const bool wholeBlockInPlace = piece == blockSize && tailCount == 0;
        if (! wholeBlockInPlace)
        {
            // A block that starts with a short piece clears what the last block left behind it.
            if (fill == 0 && piece < blockSize)
                clear (inputBuffer.get() + piece, blockSize - piece);

            copy (inputBuffer.get() + fill, input + done, piece);
        }

        // A whole block of a head of few partitions: the older partitions' sum first, then the
        // forward's last pass, the newest product and the inverse's first pass run as one, with
        // the spectrum in registers. A head of two makes the next block's older sum, its newest
        // product with partition 1, in the same pass.
        if (piece == blockSize && fusesWholeBlocks)
        {
            if (headPartitions > 1 && ! olderSummed)
                SpectrumMultiplyAccumulate::sumPartitions (preSummedSpectrum, responseSpectra, inputSpectra, current, 1);

            PackedBlockSpectra<float> spectra { inputSpectra.slotReal (current), inputSpectra.slotImaginary (current), headResponse.real(),
                                                headResponse.imaginary(), preSummedSpectrum.real(), preSummedSpectrum.imaginary() };
            olderSummed = headPartitions == 2;
            if (olderSummed)
            {
                spectra.nextResponseReal = secondResponse.real();
                spectra.nextResponseImaginary = secondResponse.imaginary();
                spectra.nextOlderReal = preSummedSpectrum.real();
                spectra.nextOlderImaginary = preSummedSpectrum.imaginary();
            }

            fftProcessor.convolveBlock (wholeBlockInPlace ? input + done : inputBuffer.get(), spectra, overlap(), output + done, fftBuffer.get() + blockSize);
            finishPiece (output + done, piece);
            done += piece;
            continue;
        }

        olderSummed = false;

        // The newest slot is no older partition's input: it may take every piece's spectrum.
        float* newestReal = transformsIntoRing ? inputSpectra.slotReal (current) : newestSpectrum.real();
        float* newestImaginary = transformsIntoRing ? inputSpectra.slotImaginary (current) : newestSpectrum.imaginary();
        fftProcessor.forwardSplitZeroPadded (wholeBlockInPlace ? input + done : inputBuffer.get(), newestReal, newestImaginary);
        SpectrumMultiplyAccumulate::pack (newestReal, newestImaginary, blockSize);

        // A whole block's spectrum goes into the ring as its products are added.
        if (! transformsIntoRing && fill + piece == blockSize && (blocksAhead == 0 || piece < blockSize))
            inputSpectra.store (current, newestReal, newestImaginary);

        if (blocksAhead > 0)
        {
            addNewestProducts (newestReal, newestImaginary, piece);
        }
        else if (piece == blockSize)
        {
            // A whole block in one piece: all partitions in one pass, nothing to keep for later pieces.
            sumHead (outputSpectrum, 0);
        }
        else
        {
            // The older partitions do not change within a block: sum them at its first piece only.
            if (fill == 0)
                sumHead (preSummedSpectrum, 1);

            SpectrumMultiplyAccumulate::addProduct (outputSpectrum, preSummedSpectrum, newestReal, newestImaginary, headResponse, blockSize);
        }

        SpectrumMultiplyAccumulate::unpack (outputSpectrum, blockSize);
        if (piece == blockSize)
        {
            // A whole block: the samples go straight to the output and to the next overlap.
            fftProcessor.inverseSplitAdding (outputSpectrum.real(), outputSpectrum.imaginary(), overlap(), output + done, fftBuffer.get() + blockSize);
        }
        else
        {
            fftProcessor.inverseSplit (fftBuffer.get(), outputSpectrum.real(), outputSpectrum.imaginary());
            SampleArrays::add (fftBuffer.get() + fill, overlap() + fill, output + done, piece);
        }

        finishPiece (output + done, piece);
        done += piece;
    }
}

template <typename Sample>
void FFTConvolver<Sample>::sumHead (SplitComplexBuffer& sum, int first) noexcept
{
    if (sumsBySlot)
        SlotRingSum::sum (sum, responseSpectra, inputSpectra, current, first);
    else
        SpectrumMultiplyAccumulate::sumPartitions (sum, responseSpectra, inputSpectra, current, first);
}

template <typename Sample>
void FFTConvolver<Sample>::finishPiece (Sample* output, int piece) noexcept
{
    for (int t = 0; t < tailCount; ++t)
        tails[t].addOutput (output, fill, piece);

    fill += piece;
    if (fill == blockSize)
    {
        fill = 0;
        std::swap (fftBuffer, lastTransform);   // its second half is the next block's overlap

        // A block in one piece summed its share ahead with its products.
        if (blocksAhead > 0)
            finishBlockAhead (piece == blockSize);

        current = (current == 0 ? headPartitions : current) - 1;   // the next block takes the oldest slot

        for (int t = 0; t < tailCount; ++t)
            tails[t].blockDone (inputBuffer.get());
    }
}

template class FFTConvolver<float>;
