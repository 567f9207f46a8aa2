#pragma once

#include "containers/Uncopyable.h"
#include "platform/memory/AlignedMemory.h"

/**
    The packed spectra of many partitions in one aligned block, laid out for the multiply-
    accumulate's walk: bins go in chunks of 16, and the chunks of one bin range lie one partition
    after the other, 16 real values then 16 imaginary ones. Summing a chunk over all partitions
    then reads memory straight through, one cache line pair per partition, and the prefetcher
    keeps up even when the spectra live in the outer caches.

    Bins past the spectrum's own count up to whole chunks stay zero, so their products are zero.
*/
class PartitionedSpectra : private Uncopyable
{
public:
    static constexpr int chunkBins = 16;
    static constexpr int chunkValues = 2 * chunkBins;

    /** Room for partitions spectra of bins packed bins each, all zero. Allocates. */
    void resize (int partitions, int bins);

    /** Zeroes every spectrum; allocates nothing. */
    void clear() noexcept;

    /** Copies a packed spectrum of getBins() bins, as split arrays, into one partition. */
    void store (int partition, const float* real, const float* imaginary) noexcept;

    /** The 16 real then 16 imaginary values of one chunk of one partition. */
    const float* chunk (int chunkIndex, int partition) const noexcept { return values.get() + offsetOf (chunkIndex, partition); }

    int getPartitionCount() const noexcept { return partitions; }
    int getBins() const noexcept { return bins; }
    int getChunkCount() const noexcept { return chunks; }

private:
    std::size_t valueCount() const noexcept;

    std::size_t offsetOf (int chunkIndex, int partition) const noexcept
    {
        return (static_cast<std::size_t> (chunkIndex) * static_cast<std::size_t> (partitions) + static_cast<std::size_t> (partition)) * chunkValues;
    }

    AlignedArray<float> values;
    int partitions = 0, bins = 0, chunks = 0;
};
