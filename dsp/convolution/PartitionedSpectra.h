#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/SpectrumMemoryPool.h"
#include "platform/memory/AlignedMemory.h"

#include <cstddef>

/**
    The packed spectra of many partitions in one aligned block, laid out for the multiply-
    accumulate's walk. Bins go in chunks of 16, and the sum over partitions takes one chunk of
    each partition in turn, so a layout only says where chunk c of partition p starts, where its
    16 imaginary values lie from there, and how far apart partitions and chunks are.

    - chunk-major (the default): the chunks of one bin range lie one partition after the other,
      16 real values then 16 imaginary ones. Summing a chunk over all partitions then reads memory
      straight through, and the prefetcher keeps up even when the spectra live in the outer caches.
    - slots: each partition is a whole spectrum of split real and imaginary arrays, as a transform
      writes it, with room for bins + 1 values each. A ring of input spectra laid out so takes
      each block's transform in place, with no copy.

    Bins past the spectrum's own count up to whole chunks stay zero in the spectra stored here,
    so their products are zero.
*/
class PartitionedSpectra : private Uncopyable
{
public:
    static constexpr int chunkBins = 16;
    static constexpr int chunkValues = 2 * chunkBins;

    enum class Layout
    {
        chunkMajor,
        slots
    };

    /** Room for partitions spectra of bins packed bins each, all zero. Allocates. */
    void resize (int partitions, int bins, Layout layout = Layout::chunkMajor);

    /** Zeroes every spectrum; allocates nothing. */
    void clear() noexcept;

    /** Copies a packed spectrum of getBins() bins, as split arrays, into one partition. */
    void store (int partition, const float* real, const float* imaginary) noexcept;

    /** The 16 real values of one chunk of one partition; its imaginary ones follow at
        getImaginaryOffset(). */
    const float* chunk (int chunkIndex, int partition) const noexcept { return values.get() + offsetOf (chunkIndex, partition); }
    float* chunk (int chunkIndex, int partition) noexcept { return values.get() + offsetOf (chunkIndex, partition); }

    /** The arrays of one partition in the slot layout, getBins() + 1 values each. */
    float* slotReal (int partition) noexcept { return values.get() + offsetOf (0, partition); }
    float* slotImaginary (int partition) noexcept { return slotReal (partition) + imaginaryOffset; }

    Layout getLayout() const noexcept { return layout; }
    int getPartitionCount() const noexcept { return partitions; }
    int getBins() const noexcept { return bins; }
    int getChunkCount() const noexcept { return chunks; }

    /** Values from a chunk's real part to its imaginary part, from a partition's chunk to the
        next partition's same chunk, and from a chunk to the next chunk of its partition. */
    std::size_t getImaginaryOffset() const noexcept { return imaginaryOffset; }
    std::size_t getPartitionStride() const noexcept { return partitionStride; }
    std::size_t getChunkStride() const noexcept { return chunkStride; }

private:
    std::size_t valueCount() const noexcept;

    std::size_t offsetOf (int chunkIndex, int partition) const noexcept
    {
        return static_cast<std::size_t> (chunkIndex) * chunkStride + static_cast<std::size_t> (partition) * partitionStride;
    }

    SpectrumMemoryPool::Block values;
    int partitions = 0, bins = 0, chunks = 0;
    Layout layout = Layout::chunkMajor;
    std::size_t imaginaryOffset = chunkBins, partitionStride = chunkValues, chunkStride = 0;
};
