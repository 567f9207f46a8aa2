#pragma once

#include "containers/HeapBlock.h"

#include <cstdint>

/**
    Copies bytes into a caller's growable block at a position that only setPosition moves.

        HeapBlock<char> block (0);
        MemoryBlockWriter writer (&block);
        writer.write ("RIFF", 4);       // block now holds exactly 4 bytes
*/
class MemoryBlockWriter
{
public:
    explicit MemoryBlockWriter (HeapBlock<char>* blockToWrite) noexcept
        : block (blockToWrite)
    {
    }

    /** Copies the bytes to the position, first growing the block to exactly position + count
        bytes when it is smaller. The position stays where it was. */
    bool write (const void* data, int64_t count);

    int64_t getPosition() const noexcept        { return position; }

    /** False for a negative position, which leaves the position as it was. */
    bool setPosition (int64_t newPosition) noexcept;

private:
    int64_t position = 0;
    HeapBlock<char>* block;
};
