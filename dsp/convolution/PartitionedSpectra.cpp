#include "dsp/convolution/PartitionedSpectra.h"

#include <algorithm>
#include <cstring>

std::size_t PartitionedSpectra::valueCount() const noexcept
{
    return static_cast<std::size_t> (chunks) * static_cast<std::size_t> (partitions) * chunkValues;
}

void PartitionedSpectra::resize (int newPartitions, int newBins)
{
    partitions = std::max (newPartitions, 0);
    bins = std::max (newBins, 0);
    chunks = (bins + chunkBins - 1) / chunkBins;
    values = allocateAligned<float> (valueCount());
}

void PartitionedSpectra::clear() noexcept
{
    if (values != nullptr)
        std::memset (values.get(), 0, valueCount() * sizeof (float));
}

void PartitionedSpectra::store (int partition, const float* real, const float* imaginary) noexcept
{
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
