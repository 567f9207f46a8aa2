/*
 * Inflates zlib-format data from the owned source into the caller's memory. Compressed bytes that
 * inflate has not yet taken stay at the front of a fixed buffer between reads. Every failure goes
 * through fail, which ends the stream and keeps the first reason. Going back resets the inflater,
 * seeks the source to where it stood at construction, then moves forward again.
 */
#include "foundation/zip/ZipDecompressionInputStream.h"

#include <algorithm>
#include <cstring>

ZipDecompressionInputStream::ZipDecompressionInputStream (std::unique_ptr<InputStream> sourceStream)
    : source (std::move (sourceStream))
{
    sourceStart = source->getPosition();
    resetInflater();
}

ZipDecompressionInputStream::~ZipDecompressionInputStream()
{
    endInflater();
}

void ZipDecompressionInputStream::endInflater()
{
    if (hasInflater)
        inflateEnd (&inflater);
    hasInflater = false;
}

void ZipDecompressionInputStream::resetInflater()
{
    endInflater();
    // Zeroing leaves zalloc, zfree and opaque null, so inflateInit uses zlib's default allocators.
    inflater = z_stream {};
    hasInflater = inflateInit (&inflater) == Z_OK;

    if (! hasInflater)
        fail ("Unable to initialize inflate stream");
}

void ZipDecompressionInputStream::fail (const char* why)
{
    finished = true;

    if (status.success)
        status = Result (false, why);
}

int64_t ZipDecompressionInputStream::read (void* destination, int64_t count)
{
    if (! hasInflater)
        return 0;

    auto* output = static_cast<unsigned char*> (destination);
    int64_t wanted = count;
    int64_t produced = 0;

    while (wanted > 0 && ! finished)
    {
        const int64_t chunk = std::min<int64_t> (wanted, bufferSize);
        // No more compressed bytes are read than output bytes are wanted, within the buffer's free
        // room: asking for 10 bytes with nothing buffered reads at most 10.
        const int64_t room = std::min<int64_t> (chunk, bufferSize - fill);
        if (room > 0)
            fill += std::max<int64_t> (0, source->read (buffer + fill, room));

        inflater.next_in = buffer;
        inflater.avail_in = static_cast<uInt> (fill);
        inflater.next_out = output;
        inflater.avail_out = static_cast<uInt> (chunk);

        const int outcome = inflate (&inflater, Z_SYNC_FLUSH);
        if (outcome == Z_STREAM_END)
            finished = true;
        else if (outcome == Z_BUF_ERROR)
        {
            // No progress with all the source has left: the data stops before its end.
            fail ("Compressed data ends early");
            break;
        }
        else if (outcome != Z_OK)
        {
            fail ("Compressed data is damaged");
            break;
        }

        const auto left = static_cast<int64_t> (inflater.avail_in);
        // Unconsumed input moves to the buffer's front; the two regions can overlap, hence
        // memmove.
        std::memmove (buffer, buffer + (fill - left), static_cast<size_t> (left));
        fill = left;

        const auto step = chunk - static_cast<int64_t> (inflater.avail_out);
        output += step;
        wanted -= step;
        produced += step;
    }

    position += produced;
    return produced;
}

bool ZipDecompressionInputStream::setPosition (int64_t newPosition)
{
    if (newPosition < position)
    {
        // Position returns to zero so that the forward skip below counts from the start of the
        // data.
        finished = false;
        position = 0;
        fill = 0;
        resetInflater();
        if (! source->setPosition (sourceStart))
            return false;
    }

    if (position < newPosition)
        skipNextBytes (newPosition - position);

    return true;
}
