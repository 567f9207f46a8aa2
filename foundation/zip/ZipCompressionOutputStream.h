#pragma once

#include "containers/Uncopyable.h"
#include "foundation/files/OutputStream.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

/**
    Deflates what is written into it, in the zlib format (two-byte header, Adler-32 trailer), and
    passes the compressed bytes on to another stream, which it owns.

        ZipCompressionOutputStream compressed (std::make_unique<FileOutputStream> (file, 16384), 9);
        compressed.write (data, size);
        compressed.flush();          // completes the compressed data: no writes after this

    flush() completes the compressed stream, so it is called once, at the end; destruction does
    it when nobody did. Compressed bytes go out through one fixed 32768-byte buffer.
*/
class ZipCompressionOutputStream : public OutputStream, private Uncopyable
{
public:
    /** Takes the destination over. A level zlib refuses leaves the status at
        "Unable to initialize deflate stream" and every write fails. */
    ZipCompressionOutputStream (std::unique_ptr<OutputStream> destination, int level);

    /** Completes the compressed data when flush() has not, then deletes the destination. */
    ~ZipCompressionOutputStream() override;

    /** False without a compressor, after the end of the compressed data, or when the
        destination refuses bytes. */
    bool write (const void* data, int64_t count) override;

    /** Writes the end of the compressed data, then flushes the destination. A compressor or a
        destination that fails here leaves its failure in the status. */
    void flush() override;

    /** Compressed bytes, as the destination counts them. */
    int64_t getPosition() override;

    /** Compressed data cannot be repositioned: always false. */
    bool setPosition (int64_t position) override;

private:
    static constexpr int bufferSize = 32768;

    void finish();

    std::unique_ptr<OutputStream> destination;
    z_stream deflater {};
    bool hasDeflater = false;
    unsigned char buffer[bufferSize];
    bool finished = false;
};
