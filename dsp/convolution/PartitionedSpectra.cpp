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
    for (int c = 0; c < chunks; ++c)
    {
        auto* destination = values.get() + offsetOf (c, partition);
        const int count = std::min (chunkBins, bins - c * chunkBins);
        std::memcpy (destination, real + c * chunkBins, static_cast<std::size_t> (count) * sizeof (float));
        std::memcpy (destination + chunkBins, imaginary + c * chunkBins, static_cast<std::size_t> (count) * sizeof (float));
    }
}
