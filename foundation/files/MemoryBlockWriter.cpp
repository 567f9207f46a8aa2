/*
 * Grows the caller's block on demand and copies each write at a fixed position.
 */
#include "foundation/files/MemoryBlockWriter.h"

#include <cstring>

bool MemoryBlockWriter::write (const void* data, int64_t count)
{
    if (count <= 0)
        return count == 0;

    if (block->capacity < position + count)
        block->resize (position + count);

    std::memcpy (block->data + position, data, static_cast<size_t> (count));
    return true;
}

bool MemoryBlockWriter::setPosition (int64_t newPosition) noexcept
{
    if (newPosition < 0)
        return false;

    position = newPosition;
    return true;
}
