#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

/**
    Allocation policy of the storage blocks: C allocation, zero-filled when obtained.

    This is also where the system's one reaction to exhausted memory is set down. Every
    allocation that fails throws std::bad_alloc: operator new does so for the objects, entries
    and nodes the system creates, and these functions do the same when the C allocator cannot
    supply the storage or a byte count does not fit in a size_t. A failed reallocation leaves
    the old storage untouched and still owned by the caller, so nothing is lost or left
    half-updated before the exception leaves.

    Exhausted memory is not one of the expected failures that the system reports through
    results and codes, and it is the only exception the system's own code raises. The rules
    that follow from it:
    - Nothing catches it on the way, so unless a boundary below does, it ends the program
      through std::terminate, which names the exception.
    - Code whose allocation size comes from outside input (the audio file reader sizing its
      buffers from a file's header) allocates with new (std::nothrow) or catches the exception,
      and reports its error code instead.
    - No exception may leave through an entry point that a host calls: the plug-in adapters
      catch it there and report the host's failure code.
    - Other C allocation goes through these functions, or checks its result and throws
      std::bad_alloc itself, so that no code keeps working with a null pointer.
    - The audio thread allocates nothing, so it never meets this exception.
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
