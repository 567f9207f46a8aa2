#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__linux__)
    #include <sys/mman.h>
#endif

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

/** Maps the whole pages of a large block in one call where the system can, rather than one fault
    per page as each is first touched: loading a long response allocates megabytes of new memory,
    whose faults would otherwise be a good part of the load. */
inline void mapPagesAtOnce (void* memory, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::size_t page = 4096, fewestPages = 16;
    const auto first = (reinterpret_cast<std::uintptr_t> (memory) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t> (memory) + bytes) / page * page;
    if (end >= first + fewestPages * page)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE);   // older kernels refuse: the pages then fault
#else
    (void) memory;
    (void) bytes;
#endif
}

/** Writes a byte of each page of a block, as its first user would: a virtual machine may back a
    page that the system mapped as zeroes only when it is first written, which then takes as long
    as a fault. For blocks whose zeroes the allocator gave (calloc), which the compiler knows and
    would not write again. */
inline void writeEachPage (void* memory, std::size_t bytes) noexcept
{
    constexpr std::size_t page = 4096;
    auto* values = static_cast<volatile unsigned char*> (memory);
    for (std::size_t at = 0; at < bytes; at += page)
        values[at] = 0;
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
    {
        mapPagesAtOnce (memory, bytes);
        std::memset (static_cast<void*> (memory), 0, bytes);
    }

    return AlignedArray<T> (memory);
}
