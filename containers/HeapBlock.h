#pragma once

#include "containers/StandardAllocator.h"
#include "containers/Uncopyable.h"

#include <cstdint>
#include <cstring>

/**
    Raw heap storage for a run of slots of type T: a data pointer and the number of slots.

    The block never constructs, copies or destroys a T; it only obtains, resizes and releases
    memory, and every slot it obtains or adds reads as zero bytes until its owner writes it.
    When the storage moves, the slots' bytes move with it, so T must stay valid when its bytes
    are relocated. Owners read and write data and capacity directly and address slot i as
    data[i]; nothing is bounds-checked.

    @code
    HeapBlock<char> bytes(128);
    bytes.resize(256);          // bytes 128..255 read 0
    @endcode
*/
template <typename T, typename Allocator = StandardAllocator>
class HeapBlock : private Uncopyable
{
public:
    /** Obtains size zero-filled slots; a size of 0 or less obtains nothing. */
    explicit HeapBlock(std::int64_t size)
        : capacity(size)
    {
        if (size > 0)
            data = static_cast<T*>(Allocator::allocateZeroed(size, sizeof(T)));
    }

    virtual ~HeapBlock()
    {
        Allocator::release(data);
        data = nullptr;
        capacity = 0;
    }

    /**
        Changes the number of slots to exactly newCapacity, keeping the slots both sizes share
        and zero-filling the added ones; 0 releases the storage. On failure the block is unchanged.
    */
    void resize(std::int64_t newCapacity)
    {
        if (newCapacity == capacity)
            return;

        // A block built with a negative size holds no slots, so none of the new ones are old.
        const std::int64_t oldCapacity = capacity > 0 ? capacity : 0;
        if (newCapacity == 0)
        {
            Allocator::release(data);
            data = nullptr;
        }
        else
        {
            data = static_cast<T*>(Allocator::reallocate(data, newCapacity, sizeof(T)));
            if (newCapacity > oldCapacity)
                std::memset(static_cast<void*>(data + oldCapacity), 0,
                            static_cast<std::size_t>(newCapacity - oldCapacity) * sizeof(T));
        }
        capacity = newCapacity;
    }

    T* data = nullptr;
    std::int64_t capacity;
};
