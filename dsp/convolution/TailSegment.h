#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SplitComplexBuffer.h"
#include "platform/fft/SlicedRealDFT.h"
#include "platform/memory/AlignedMemory.h"

#include <memory>
#include <vector>

/**
    One later part of a long response, convolved in partitions of a larger block size L than the
    convolver's own block B, with its work spread evenly over the B-blocks: a large transform
    never lands on one audio callback.

    The input is gathered a B-block at a time. When L samples are in, the work on them (forward
    transform, the sum over this segment's partitions, inverse transform, overlap-add) is cut into
    small units and run in shares of equal estimated cost at the end of each of the next L/B
    B-blocks, all within the audio thread. The units are timed on this machine when the segment
    is prepared and grouped so that the largest share is as small as the units allow. Its output
    starts 2L samples after its input, so a segment must begin at least 2L samples into the
    response; the parts before it belong to the head or to smaller segments, and one that begins
    later delays its input in its ring of spectra.

    prepare() allocates and belongs on the main thread; reset(), addOutput() and blockDone()
    allocate nothing, lock nothing and wait for nothing.
*/
class TailSegment : private Uncopyable
{
public:
    /** Response samples offset .. offset + partitions * size (zeros past length), in partitions of
        size, a power of two and a multiple of blockSize; offset at least 2 * size. */
    void prepare (const float* response, int length, int offset, int size, int partitions, int blockSize);

    /** Forgets all past input; the response stays. */
    void reset() noexcept;

    /** Adds this segment's output for count samples from position within the current B-block. */
    void addOutput (float* output, int position, int count) const noexcept;

    /** Takes a finished B-block of input and does this block's share of the work. */
    void blockDone (const float* block) noexcept;

    /** Times the units as blocks run them, amid the rest of the convolver's work, until
        scheduleFromTiming() regroups them by what they took there. Main thread only. */
    void startTiming();
    void scheduleFromTiming();

    int getSize() const noexcept { return size; }
    int getPartitionCount() const noexcept { return partitions; }

private:
    enum class Step
    {
        forward,
        store,
        sum,
        unpack,
        inverse,
        overlapAdd
    };

    struct Unit
    {
        Step step;
        int index;
    };

    void addUnits (Step step, int firstIndex, int count);
    void run (const Unit& unit) noexcept;
    void scheduleUnits();
    void timeUnit (int unit) noexcept;

    static constexpr int overlapAddSpan = 256;

    int size = 0, partitions = 0, blockSize = 0, steps = 0;
    int ringPartitions = 0;      // partitions of L from 2L on, to the segment's end
    int skippedPartitions = 0;   // those wholly before the segment's offset: zero, left out of the sums
    int step = 0;           // B-blocks received of the L-block being gathered
    int gathering = 0;      // input buffer being gathered; the other one is being worked on
    int reading = 0;        // output slot being played
    int current = 0;        // ring slot of the newest input spectrum
    int nextUnit = 0;
    int unitCount = 0;
    int chunksPerUnit = 1;

    PartitionedSpectra responseSpectra, inputSpectra;
    SlicedRealDFT dft;
    SplitComplexBuffer spectrum, sum;
    AlignedArray<float> inputs;        // two buffers of 2L, the second half of each always zero
    AlignedArray<float> transformed;   // 2L: the inverse transform of the sum
    AlignedArray<float> outputs;       // two slots of L: one played, one being written
    AlignedArray<float> overlap;       // L: second half of the last inverse transform
    std::unique_ptr<Unit[]> units;
    std::unique_ptr<int[]> unitsDoneBy;
    static constexpr std::size_t timedRuns = 5;
    std::vector<double> unitTimes;       // the last timedRuns times of each unit while timing, else empty
    std::vector<std::size_t> unitRuns;   // per step of a period: the units run once its block is in
};
