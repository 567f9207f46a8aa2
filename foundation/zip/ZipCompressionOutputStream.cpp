/*
 * Compresses written bytes with zlib and passes each batch of output on to the owned destination.
 * write feeds input through deflate with no flush, and each deflate call's output goes from one
 * fixed buffer to the destination. finish drives Z_FINISH until the stream ends and sets finished,
 * after which writes fail. flush and the destructor both call finish, which does nothing once
 * finished is set.
 */
#include "foundation/zip/ZipCompressionOutputStream.h"

#include <algorithm>
#include <climits>

ZipCompressionOutputStream::ZipCompressionOutputStream (std::unique_ptr<OutputStream> destinationStream, int level)
    : destination (std::move (destinationStream))
{
    // Window bits 15 select the zlib format with its header and Adler-32 trailer; memory level 9
    // is zlib's largest.
    hasDeflater = deflateInit2 (&deflater, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    if (! hasDeflater)
        setStatus (Result (false, "Unable to initialize deflate stream"));
}

ZipCompressionOutputStream::~ZipCompressionOutputStream()
{
    finish();
    destination->flush();
    if (hasDeflater)
        deflateEnd (&deflater);
}

bool ZipCompressionOutputStream::write (const void* data, int64_t count)
{
    if (count < 1)
        return true;
    if (! hasDeflater || finished)
        return false;

    auto* input = static_cast<const unsigned char*> (data);
    int64_t remaining = count;

    // Each pass gives deflate a fresh empty buffer. When that buffer fills before all the input is
    // taken, the loop sends it on and feeds in the rest. Example: 100000 bytes may all be taken in
    // one pass while little output appears, and write then returns true.
    for (;;)
    {
        // zlib counts input in 32-bit units: hand over at most that much at a time.
        const auto handed = static_cast<uInt> (std::min<int64_t> (remaining, UINT_MAX));
        deflater.next_in = const_cast<unsigned char*> (input);
        deflater.avail_in = handed;
        deflater.next_out = buffer;
        deflater.avail_out = bufferSize;

        const int outcome = deflate (&deflater, Z_NO_FLUSH);
        if (outcome != Z_OK && outcome != Z_STREAM_END)
            return false;
        if (outcome == Z_STREAM_END)
            finished = true;

        const auto produced = static_cast<int64_t> (bufferSize - deflater.avail_out);
        if (produced > 0 && ! destination->write (buffer, produced))
            return false;

        const auto taken = static_cast<int64_t> (handed - deflater.avail_in);
        input += taken;
        remaining -= taken;
        if (remaining == 0)
            return true;
        if (finished)
            return false;
    }
}

void ZipCompressionOutputStream::finish()
{
    if (! hasDeflater)
        return;

    while (! finished)
    {
        // Z_OK here means the buffer filled with more output to come, so the loop calls deflate
        // again with a fresh buffer.
        deflater.next_in = nullptr;
        deflater.avail_in = 0;
        deflater.next_out = buffer;
        deflater.avail_out = bufferSize;

        const int outcome = deflate (&deflater, Z_FINISH);
        if (outcome == Z_STREAM_END)
            finished = true;
        else if (outcome != Z_OK)
        {
            // Without this the loop would never end; the data is incomplete, so say so.
            setStatus (Result (false, "Unable to finish deflate stream"));
            finished = true;
        }

        const auto produced = static_cast<int64_t> (bufferSize - deflater.avail_out);
        if (produced > 0 && ! destination->write (buffer, produced))
            setStatus (destination->getStatus().success ? Result::ko : destination->getStatus());
    }
}

void ZipCompressionOutputStream::flush()
{
    finish();
    destination->flush();
}

int64_t ZipCompressionOutputStream::getPosition()
{
    return destination->getPosition();
}

bool ZipCompressionOutputStream::setPosition (int64_t)
{
    return false;
}
