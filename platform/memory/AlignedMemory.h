#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

/**
    Zeroed storage aligned to a cache line, for buffers that vector code and the FFT library read
    many values at a time. The size is rounded up to whole cache lines and the extra values are
    zero too, so vector loops may run over them.

    @code
        AlignedArray<float> samples = allocateAligned<float> (256);
    @endcode
*/
constexpr std::size_t alignedMemoryAlignment = 64;

struct AlignedMemoryDeleter
{
    void operator() (void* memory) const noexcept { std::free (memory); }
};

template <typename T>
using AlignedArray = std::unique_ptr<T[], AlignedMemoryDeleter>;

/** Values of T that fill count rounded up to whole cache lines. */
template <typename T>
constexpr std::size_t alignedCapacity (std::size_t count) noexcept
{
    const auto bytes = (count * sizeof (T) + alignedMemoryAlignment - 1) / alignedMemoryAlignment * alignedMemoryAlignment;
    return bytes / sizeof (T);
}

/** count zeroed values of a trivial type T; null when count is 0 or memory runs out. */
template <typename T>
AlignedArray<T> allocateAligned (std::size_t count)
{
    if (count == 0)
        return {};

    const auto bytes = alignedCapacity<T> (count) * sizeof (T);
    auto* memory = static_cast<T*> (std::aligned_alloc (alignedMemoryAlignment, bytes));
    if (memory != nullptr)
        std::memset (static_cast<void*> (memory), 0, bytes);

    return AlignedArray<T> (memory);
}
