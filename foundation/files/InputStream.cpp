/*
 * Builds string reading and skipping on the subclasses' read, getPosition and getTotalLength.
 */
#include "foundation/files/InputStream.h"

#include "containers/HeapBlock.h"

#include <algorithm>

int64_t InputStream::getNumBytesRemaining()
{
    const int64_t total = getTotalLength();
    // A length of 100 at position 30 leaves 70; an unknown length comes back unchanged.
    return total < 0 ? total : total - getPosition();
}

String InputStream::readIntoString (int64_t count)
{
    if (count < 0)
        return String::emptyString;

    // One byte more than count holds the terminating zero.
    HeapBlock<char> bytes (count + 1);
    read (bytes.data, count);
    bytes.data[count] = 0;
    return String (bytes.data);
}

String InputStream::readIntoString()
{
    return readIntoString (getNumBytesRemaining());
}

bool InputStream::skipNextBytes (int64_t count)
{
    if (count <= 0)
        return true;

    constexpr int64_t largestChunk = 16384;
    const int64_t chunk = std::min (count, largestChunk);
    HeapBlock<char> scratch (chunk);

    for (int64_t remaining = count; remaining > 0;)
    {
        // Skipping 40000 bytes reads 16384, 16384, then 7232 through one scratch block; a read of
        // 0 or less ends the loop.
        const int64_t numRead = read (scratch.data, std::min (remaining, chunk));
        if (numRead <= 0)
            break;

        remaining -= numRead;
    }

    return true;
}
