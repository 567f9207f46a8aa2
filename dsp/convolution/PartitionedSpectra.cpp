#include "dsp/convolution/PartitionedSpectra.h"

#include <algorithm>
#include <cstring>

std::size_t PartitionedSpectra::valueCount() const noexcept
{
    return layout == Layout::slots ? static_cast<std::size_t> (partitions) * partitionStride
                                   : static_cast<std::size_t> (chunks) * chunkStride;
}

void PartitionedSpectra::resize (int newPartitions, int newBins, Layout newLayout)
{
    layout = newLayout;
    partitions = std::max (newPartitions, 0);
    bins = std::max (newBins, 0);
    chunks = (bins + chunkBins - 1) / chunkBins;

    if (layout == Layout::chunkMajor)
    {
        imaginaryOffset = chunkBins;
        partitionStride = chunkValues;
        chunkStride = static_cast<std::size_t> (partitions) * chunkValues;
    }
    else
    {
        // Whole chunks plus one more, which holds bin n and keeps the two arrays of a slot, and
        // the slots, from sharing their low address bits at sizes of whole pages.
        imaginaryOffset = static_cast<std::size_t> (chunks + 1) * chunkBins;
        partitionStride = 2 * imaginaryOffset;
        chunkStride = chunkBins;
    }

    values = SpectrumMemoryPool::take (valueCount());
}

void PartitionedSpectra::clear() noexcept
{
    if (values != nullptr)
        std::memset (values.get(), 0, valueCount() * sizeof (float));
}

void PartitionedSpectra::store (int partition, const float* real, const float* imaginary) noexcept
{
    if (layout == Layout::slots)
    {
        std::memcpy (slotReal (partition), real, static_cast<std::size_t> (bins) * sizeof (float));
        std::memcpy (slotImaginary (partition), imaginary, static_cast<std::size_t> (bins) * sizeof (float));
        return;
    }

    // Whole chunks are copied at a fixed size, which compiles to a few vector moves instead of a call.
    constexpr std::size_t chunkBytes = chunkBins * sizeof (float);
    const int wholeChunks = bins / chunkBins;
    for (int c = 0; c < wholeChunks; ++c)
    {
        auto* destination = values.get() + offsetOf (c, partition);
        std::memcpy (destination, real + c * chunkBins, chunkBytes);
        std::memcpy (destination + chunkBins, imaginary + c * chunkBins, chunkBytes);
    }

    if (const int rest = bins - wholeChunks * chunkBins; rest > 0)
    {
        auto* destination = values.get() + offsetOf (wholeChunks, partition);
        std::memcpy (destination, real + wholeChunks * chunkBins, static_cast<std::size_t> (rest) * sizeof (float));
        std::memcpy (destination + chunkBins, imaginary + wholeChunks * chunkBins, static_cast<std::size_t> (rest) * sizeof (float));
    }
}
