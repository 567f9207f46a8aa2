#pragma once

#include "dsp/convolution/DirectHeadFilter.h"
#include "dsp/convolution/OouraFFTProcessor.h"
#include "dsp/convolution/PartitionPlan.h"
#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/SplitComplexBuffer.h"
#include "dsp/convolution/SpectrumMemoryPool.h"
#include "dsp/convolution/TailSegment.h"
#include "platform/memory/AlignedMemory.h"

#include <memory>

/**
    Convolves a stream of samples with an impulse response of any length and adds no latency:
    every call returns, for each input sample, the output of the same instant.

    The head of the response is cut into partitions of one block size B (a power of two) whose
    spectra are computed once; the input is transformed block by block with FFTs of size 2B and
    the products are overlap-added. A call that ends inside a block transforms the partly filled
    block at once, so B only trades the cost per call against the cost per block. The older
    partitions are summed once per block; each call adds the newest one. Where a long response
    meets a small B, the rest of the response goes to tail segments of larger partitions whose
    work is spread evenly over the blocks (PartitionPlan, TailSegment). At block sizes of 16
    and below, where every call's transforms and head sum would weigh most, the response's first
    32 samples run as a direct-form filter and the rest is partitioned in blocks of 32
    (DirectHeadFilter); the output is the same convolution.

    A convolver serves one thread at a time. Building, re-blocking and assignment allocate and
    belong on the main thread; process() allocates nothing. ConvolverHandOver passes finished
    convolvers to the audio thread.

    @code
        FFTConvolver<float> cabinet (response, length, 128, 1.0e-6f);
        cabinet.process (input, output, numSamples);
    @endcode
*/
template <typename Sample>
class FFTConvolver
{
public:
    /** A 64-sample unit impulse at block size 64: passes its input through. */
    FFTConvolver();

    /** A copy of the response with trailing samples below |threshold| trimmed (never below 64
        samples), at the requested block size rounded up to a power of two. An empty response
        convolves to silence. The partitioning is chosen by PartitionPlan unless one is asked for. */
    FFTConvolver (const Sample* samples, int length, int requestedBlockSize, Sample threshold,
                  PartitionPlan::Choice partitioning = PartitionPlan::Choice::automatic);

    virtual ~FFTConvolver() = default;

    /** Becomes what the constructor from a response builds, with an empty history: a convolver
        being replaced is rebuilt where it stands rather than assigned a copy, which would
        partition the response twice. */
    void build (const Sample* samples, int length, int requestedBlockSize, Sample threshold,
                PartitionPlan::Choice partitioning = PartitionPlan::Choice::automatic);

    /** As build(), but the response is only kept: the convolver may not process until
        partition() is called. For a response to be partitioned later, where it is needed. */
    void keep (const Sample* samples, int length, int requestedBlockSize, Sample threshold,
               PartitionPlan::Choice partitioning = PartitionPlan::Choice::automatic);

    /** The same, untrimmed, with a plan given for this length and B, for timing plans against
        each other; timeTails as for partition(). */
    void build (const Sample* samples, int length, int requestedBlockSize, const PartitionPlan& plan, bool timeTails);

    FFTConvolver (const FFTConvolver&) = delete;

    /** Takes the other's block size, response and partitioning choice with an empty history. */
    FFTConvolver& operator= (const FFTConvolver& other);

    /** B becomes the requested size rounded up to a power of two (1 to 2^30); clears the overlap
        and the current block. Follow with partition() unless rePartition is set. */
    void setBlockSize (int requestedSize, bool rePartition);

    /** Rebuilds the partition spectra from the response and B; clears the input spectra. */
    void partition();

    /** The same with a plan given for this length and B, for timing plans against each other:
        where timeTails is false, tails not scheduled before in this process are grouped by their
        arithmetic rather than timed, which is enough to time whole periods of the plan. */
    void partition (const PartitionPlan& plan, bool timeTails = true);

    /** Forgets all past input (overlap, the current block, the input spectra) so that nothing
        that came in before, not even a NaN, reaches later output; the response stays. Allocates
        nothing, so the audio thread may call it; costs nothing where nothing came in since the
        history was last cleared, as in a convolver just built. */
    void reset() noexcept;

    /** Convolves count samples; input and output may be the same buffer. */
    void process (const Sample* input, Sample* output, int count) noexcept;

    /** The built-in response of a default convolver: 1 followed by 63 zeros. */
    static constexpr int unitImpulseLength = 64;
    static const Sample* getUnitImpulse() noexcept;

    /** The block size asked for, rounded up to a power of two. */
    int getBlockSize() const noexcept { return callBlockSize; }
    /** The head's partition size: the block size, or the direct head's length behind one. */
    int getPartitionSize() const noexcept { return blockSize; }
    /** The response's first samples run as a direct-form filter, 0 where none are. */
    int getDirectHeadLength() const noexcept { return directLength; }
    int getPartitionCount() const noexcept { return partitionCount; }
    int getLength() const noexcept { return length; }
    /** The index of the response's last sample that is not zero, 0 when none is: for how many
        samples after it an input sample is still heard. */
    int getLastSoundingIndex() const noexcept;

    /** The partitions at the partition size, then the larger tail segments of a non-uniform plan. */
    int getHeadPartitionCount() const noexcept { return headPartitions; }
    int getTailCount() const noexcept { return tailCount; }
    const TailSegment& getTail (int index) const noexcept { return tails[index]; }
    const Sample* getResponse() const noexcept { return response.get(); }

private:
    void copyResponse (const Sample* samples, int count);
    void setPartitionSize (int size);
    void partitionRest (const PartitionPlan& plan, bool timeTails);
    void processPartitioned (const Sample* input, Sample* output, int count) noexcept;
    void copyTrimmed (const Sample* samples, int count, Sample threshold);
    void scheduleTails();
    void correctTailSchedules (Sample* silence, int blocks, bool lastRound);
    void addNewestProducts (const float* newestReal, const float* newestImaginary, int piece) noexcept;
    void aheadTargets (SplitComplexBuffer** sums) noexcept;
    void finishBlockAhead (bool shareSummed) noexcept;
    void sumHead (SplitComplexBuffer& sum, int first) noexcept;
    void finishPiece (Sample* output, int piece) noexcept;

    /** The second half of the last whole block's transform, added to the next block's first half. */
    Sample* overlap() noexcept { return lastTransform.get() + blockSize; }

    SpectrumMemoryPool::Block response;   // from the pool: planners' and earlier convolvers' copies are reused
    int length = 0;
    int callBlockSize = 0;   // as asked for, rounded
    int blockSize = 0;       // of the head's partitions
    int fftSize = 0;
    int partitionCount = 0;   // ceil(length / B), of what a direct head leaves: the partitions of a uniform plan
    int headPartitions = 0;   // those the head convolves at B; the tails take the rest
    int complexSize = 0;
    int current = 0;   // ring slot of the newest input spectrum
    int fill = 0;      // samples of the current block received so far
    bool historyClear = true;   // nothing processed since the history was last cleared
    PartitionedSpectra inputSpectra;      // ring of the last P blocks' spectra
    PartitionedSpectra responseSpectra;
    bool transformsIntoRing = false;      // the ring is in slots and its newest one holds the current block as received so far
    SplitComplexBuffer newestSpectrum;    // otherwise the current block's spectrum, stored once the block is whole
    SplitComplexBuffer headResponse;      // partition 0, multiplied with every piece
    bool fusesWholeBlocks = false;        // whole blocks take the transforms and the newest product in one call
    SplitComplexBuffer secondResponse;    // partition 1 of a head of two, whose whole blocks make the next block's older sum
    bool olderSummed = false;             // the pre-summed spectrum holds the older partitions' sum of the block to come
    bool sumsBySlot = false;              // the head's sums walk its ring in slots partition by partition (SlotRingSum)

    // A chunk-major ring has left the nearest cache: each block then sums a share of the chunks of
    // the next L blocks' sums, the block s + 1 on from partition s + 1 on, reading the ring once
    // for all L, and adds to the sum made ready for it the products each share lacks.
    static constexpr int mostBlocksAhead = SpectrumMultiplyAccumulate::mostBlocksAhead;
    int blocksAhead = 0;                                        // L; 0 where the ring is summed whole every block
    int aheadPhase = 0;                                         // the current block's number modulo L
    int shareStarts[mostBlocksAhead + 1] = {};                  // the first chunk of each phase's share, then the chunk count
    SplitComplexBuffer aheadSums[mostBlocksAhead];              // the older partitions' sum of block j at j modulo L

    AlignedArray<Sample> fftBuffer;
    OouraFFTProcessor fftProcessor;
    SplitComplexBuffer preSummedSpectrum;
    SplitComplexBuffer outputSpectrum;
    AlignedArray<Sample> lastTransform;   // 2B: the last whole block's transform, kept by swapping buffers; its second half is what is read
    AlignedArray<Sample> inputBuffer;   // 2B: the current block, then B zeros, ready to transform
    PartitionPlan::Choice partitioning = PartitionPlan::Choice::automatic;
    std::unique_ptr<TailSegment[]> tails;
    int tailCount = 0;

    // The response's first directLength samples, where they run as a direct-form filter; the
    // partitions and tails above take the rest, whose output for the current block is restOutput.
    int directLength = 0;
    int directFill = 0;   // samples of the current block received so far
    DirectHeadFilter directHead;
    AlignedArray<Sample> restOutput;
};

extern template class FFTConvolver<float>;
