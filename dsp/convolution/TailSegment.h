#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SplitComplexBuffer.h"
#include "platform/fft/SlicedRealDFT.h"
#include "platform/memory/AlignedMemory.h"

#include <algorithm>
#include <memory>
#include <vector>

/**
    One later part of a long response, convolved in partitions of a larger block size L than the
    convolver's own block B, with its work spread evenly over the B-blocks: a large transform
    never lands on one audio callback.

    The input is gathered a B-block at a time. When L samples are in, the work on them (forward
    transform, the products with the four nearest partitions plus the far sum, inverse transform)
    is a chain of small units run in order over the next L/B B-blocks, all within the audio thread;
    its output plays over the two L-blocks after that, the second half of each inverse transform
    added to the first half of the next one as it is played. The products with the farther
    partitions use only older input, so their sums are built meanwhile, two L-blocks' sums in one
    walk over the spectra, half of it in each of the two periods before the first is needed: in
    units that fill each B-block up to an even share. The units are timed on this machine when the
    segment is prepared and grouped so that every block gets about the same mix and cost. Its
    output starts 2L samples after its input, so a segment begins at least 2L samples into the
    response; or, by up to L/2, sooner (from 1.5L on), where its output leads by as much and the
    chain of work is done by as much before the period's end, so that a head of 3 2^k blocks
    can take a segment of 2^(k+1) blocks. The parts before it belong to the head or to smaller
    segments, and one that begins later delays its input in its ring of spectra.

    prepare() allocates and belongs on the main thread; reset(), addOutput() and blockDone()
    allocate nothing, lock nothing and wait for nothing.
*/
class TailSegment : private Uncopyable
{
public:
    /** How the units are grouped into blocks, and what each was timed to cost: the same for every
        segment of the same layout in one process, whatever its response. */
    struct Schedule
    {
        std::vector<double> unitCosts;
        std::vector<int> chainDoneBy, freeDoneBy;
    };

    /** Response samples offset .. offset + partitions * size (zeros past length), in partitions of
        size, a power of two and a multiple of blockSize; offset a multiple of blockSize and at
        least 1.5 * size. The units are timed and grouped, unless a schedule of a segment of this
        layout is given or timeUnits is false: then they are grouped quickly by their arithmetic,
        which spreads the same work over the blocks less evenly, enough where only a whole
        period's time counts. */
    void prepare (const float* response, int length, int offset, int size, int partitions, int blockSize,
                  const Schedule* known = nullptr, bool timeUnits = true);

    /** The grouping in use, once the units are timed. */
    Schedule getSchedule() const;

    /** Forgets all past input; the response stays. */
    void reset() noexcept;

    /** Adds this segment's output for count samples from position within the current B-block. */
    void addOutput (float* output, int position, int count) const noexcept;

    /** Takes a finished B-block of input and does this block's share of the work. */
    void blockDone (const float* block) noexcept;

    /** Times the units as blocks run them, amid the rest of the convolver's work, until
        scheduleFromTiming() regroups them by what they took there; quickly where the grouping
        only serves to time the blocks again. Main thread only. */
    void startTiming();
    void scheduleFromTiming (bool quickly = false);

    /** The position in its period of the work that the next finished B-block runs. */
    int getNextPosition() const noexcept { return step + 1 == steps ? 0 : step + 1; }

    /** Corrects the units' timed costs by the times of whole blocks at each position (steps of
        them, in ns, the convolver's other work included) and regroups them, quickly as above.
        Main thread only. */
    void rescaleFromBlockTimes (const double* blockTimes, bool quickly = false);

    /** Partitions whose products run in the chain of every L-block, on input the far sums of a
        pair cannot wait for; the farther ones are built two L-blocks at a time. */
    static constexpr int nearestPartitions = 4;

    int getSize() const noexcept { return size; }
    int getPartitionCount() const noexcept { return partitions; }

    /** The units run at each position of a period, in order: the chain's, then the free ones.
        For tests and tools that check how evenly the work is spread. */
    struct Position
    {
        int chainUnits = 0, freeUnits = 0;
        double flops = 0;         // the estimated arithmetic of those units
        double nanoseconds = 0;   // their timed cost; 0 before they are timed
    };
    Position getPosition (int step) const noexcept;
    int getStepCount() const noexcept { return steps; }

private:
    enum class Step
    {
        forward,      // chain: a slice of the forward transform of the last L-block
        near,         // chain: a range of chunks of its spectrum into the ring, and their products with the
                      // nearest partitions plus the far sum
        inverse,      // chain: a slice of the inverse transform
        far           // free: the farther partitions' products of two later L-blocks, for a range of chunks
    };

    struct Unit
    {
        Step step;
        int index;
        double flops;
        int firstPartition = 0, endPartition = 0, chunkOffset = 0;   // a far unit's range, found once rather than by divisions per run
    };

    void addUnits (Step step, int count, double flops);
    void run (const Unit& unit) noexcept;
    void scheduleUnits();
    void groupUnits (bool quickly = false);
    void timeUnit (int unit) noexcept;
    void storeChunks (int firstChunk, int endChunk) noexcept;
    void pickTransforms() noexcept;
    void sliceTransforms();
    double transformFlops() const noexcept;
    double periodFlops() const noexcept;
    int getNearCount() const noexcept { return std::max (0, nearPartitions - skippedPartitions); }
    /** Positions of the period, from its start, by whose end the chain must be done: all of them
        but those the output's lead takes. */
    int getChainPositions() const noexcept { return std::min (steps, steps - lead / blockSize + 1); }
    int getFarCount() const noexcept { return std::max (0, ringPartitions - farFirst); }

    static constexpr int transforms = 3;          // being written, played in its first half, in its second

    int size = 0, partitions = 0, blockSize = 0, steps = 0;
    int lead = 0;                // samples by which the output starts before 2L after its input: up to L/2
    int ringPartitions = 0;      // partitions of L from 2L - lead on, to the segment's end
    int skippedPartitions = 0;   // those wholly before the segment's offset: zero, left out of the sums
    int nearPartitions = 0;      // the first min(4, ring) partitions: the chain's products
    int farFirst = 0;            // the first partition of the free products; none where it is the ring's end
    int step = 0;           // B-blocks received of the L-block being gathered
    int gathering = 0;      // input buffer being gathered; the other one is being worked on
    int writing = 0;        // transform being written by the inverse
    float* written = nullptr;       // that one
    const float* played = nullptr;      // the one written last, its first half being played
    const float* overlapped = nullptr;  // the one before, its second half being played
    int current = 0;        // ring slot of the spectrum of the L-block being worked on
    bool secondOfPair = true;   // the L-block being worked on is the second of a pair of far sums
    int building = 0;       // pair of far sums being built; the other pair is being used
    int nextChain = 0, nextFree = 0;
    int chainCount = 0, unitCount = 0;
    int nearChunks = 1, farChunks = 1;   // chunks per unit
    int farRangePartitions = 1, farRangeCount = 1;   // far partitions per unit, and the ranges of them

    PartitionedSpectra responseSpectra, inputSpectra;
    SlicedRealDFT dft;
    SplitComplexBuffer spectrum, sum;
    SplitComplexBuffer farSums[4];   // two pairs: farSums[2 * pair + which]
    SpectrumMemoryPool::Block inputs;        // two buffers of 2L, the second half of each always zero
    SpectrumMemoryPool::Block transformed;   // three inverse transforms of 2L
    std::unique_ptr<Unit[]> units;                 // the chain in order, then the free units
    std::unique_ptr<int[]> chainDoneBy, freeDoneBy;   // per position: units of each kind done by its end
    static constexpr std::size_t timedRuns = 16;
    std::vector<double> unitTimes;       // the last timedRuns times of each unit while timing, else empty
    std::vector<std::size_t> unitRuns;   // how often each unit ran while timing
    std::vector<double> unitCosts;       // what each unit takes, in ns, once timed
    double clockCost = 0;   // ns that reading the clock twice adds to a unit's time
};
