#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

/**
    Allocation policy of the storage blocks: C allocation, zero-filled when obtained.

    It is also the system's one reaction to exhausted memory: when the C allocator cannot
    supply the storage, or a byte count does not fit in a size_t, std::bad_alloc is thrown, as
    operator new does. A failed reallocation leaves the old storage untouched and still owned by
    the caller, so nothing is lost or left half-updated before the exception leaves.
*/
struct StandardAllocator
{
    /** Returns count zero-filled slots of slotSize bytes each. */
    static void* allocateZeroed(std::int64_t count, std::size_t slotSize)
    {
        checkedByteCount(count, slotSize);
        void* storage = std::calloc(static_cast<std::size_t>(count), slotSize);
        if (storage == nullptr)
            throw std::bad_alloc();
        return storage;
    }

    /** Resizes storage (null for none) to count slots, keeping the bytes both sizes share. */
    static void* reallocate(void* storage, std::int64_t count, std::size_t slotSize)
    {
        void* resized = std::realloc(storage, checkedByteCount(count, slotSize));
        if (resized == nullptr)
            throw std::bad_alloc();
        return resized;
    }

    static void release(void* storage) noexcept { std::free(storage); }

private:
    static std::size_t checkedByteCount(std::int64_t count, std::size_t slotSize)
    {
        std::size_t bytes = 0;
        if (count < 0 || __builtin_mul_overflow(static_cast<std::uint64_t>(count), slotSize, &bytes))
            throw std::bad_alloc();
        return bytes;
    }
};
