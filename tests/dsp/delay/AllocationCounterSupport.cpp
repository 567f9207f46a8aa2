/*
 * Counts the heap allocations the calling thread makes while a piece of code runs. A thread_local
 * flag and count keep other threads' allocations out, and countDuring zeroes the count and raises
 * the flag only around the call. The C allocation functions are caught by __wrap_ forwarders that
 * note the call and pass it to the __real_ functions; operator new and new[] are replaced so that
 * they go through malloc or aligned_alloc and so reach those forwarders. Frees and deletes are not
 * counted.
 */
#include "AllocationCounterSupport.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void noteAllocation()
{
    if (counting)
        ++allocations;
}
}

long AllocationCounter::countDuring(const std::function<void()>& code)
{
    // Zeroed on entry, so counts do not carry from one call to the next and calls cannot nest.
    allocations = 0;
    counting = true;
    code();
    counting = false;
    return allocations;
}

extern "C"
{
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* storage, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);

void* __wrap_malloc(std::size_t size)
{
    noteAllocation();
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* storage, std::size_t size)
{
    noteAllocation();
    return __real_realloc(storage, size);
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_aligned_alloc(alignment, size);
}
}

// Routed to malloc, which the wrap counts.
void* operator new(std::size_t size)
{
    // malloc may return null for a zero size, which would throw here; asking for one byte keeps a
    // zero-size new working.
    if (void* storage = std::malloc(size > 0 ? size : 1))
        return storage;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* storage) noexcept
{
    // Every delete frees with free, which releases storage from malloc and aligned_alloc alike.
    std::free(storage);
}

void operator delete[](void* storage) noexcept
{
    std::free(storage);
}

void operator delete(void* storage, std::size_t) noexcept
{
    std::free(storage);
}

void operator delete[](void* storage, std::size_t) noexcept
{
    std::free(storage);
}

// Over-aligned types: routed to aligned_alloc, which the wrap counts, in whole alignment units.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    const auto unit = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a whole multiple of the alignment: at an alignment of
    // 128, 100 rounds to 128 and 0 gives 128.
    const std::size_t rounded = (size > 0 ? size + unit - 1 : unit) / unit * unit;
    if (void* storage = std::aligned_alloc(unit, rounded))
        return storage;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void operator delete(void* storage, std::align_val_t) noexcept
{
    std::free(storage);
}

void operator delete[](void* storage, std::align_val_t) noexcept
{
    std::free(storage);
}

void operator delete(void* storage, std::size_t, std::align_val_t) noexcept
{
    std::free(storage);
}

void operator delete[](void* storage, std::size_t, std::align_val_t) noexcept
{
    std::free(storage);
}
