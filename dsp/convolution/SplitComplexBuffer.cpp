/*
 * Resizes, zeroes and exchanges the two float arrays of a split spectrum. Each size change takes
 * new blocks from SpectrumMemoryPool and copies the kept leading values into them.
 */
#include "dsp/convolution/SplitComplexBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
    SpectrumMemoryPool::Block resized (const SpectrumMemoryPool::Block& old, int keep, int newSize)
    {
        // A new block of newSize floats holds the first keep values of old; old itself is left as
        // it is.
        auto values = SpectrumMemoryPool::take (static_cast<std::size_t> (newSize));
        if (keep > 0)
            std::memcpy (values.get(), old.get(), static_cast<std::size_t> (keep) * sizeof (float));
        return values;
    }
}

void SplitComplexBuffer::resize (int newSize)
{
    newSize = std::max (newSize, 0);
    if (newSize == size)
        return;

    // Example: shrinking 100 to 40 keeps 40 values per array, and growing 40 to 100 keeps 40.
    const int keep = std::min (size, newSize);
    realValues = resized (realValues, keep, newSize);
    imaginaryValues = resized (imaginaryValues, keep, newSize);
    size = newSize;
    paddedSize = static_cast<int> (alignedCapacity<float> (static_cast<std::size_t> (newSize)));
}

void SplitComplexBuffer::clear() noexcept
{
    if (size == 0)
        return;

    // Clearing runs to paddedSize, not size, so the padding is zeroed as well.
    std::memset (realValues.get(), 0, static_cast<std::size_t> (paddedSize) * sizeof (float));
    std::memset (imaginaryValues.get(), 0, static_cast<std::size_t> (paddedSize) * sizeof (float));
}

void SplitComplexBuffer::swap (SplitComplexBuffer& other) noexcept
{
    std::swap (realValues, other.realValues);
    std::swap (imaginaryValues, other.imaginaryValues);
    std::swap (size, other.size);
    std::swap (paddedSize, other.paddedSize);
}
