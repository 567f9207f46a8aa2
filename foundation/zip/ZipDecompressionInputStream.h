#pragma once

#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "foundation/files/InputStream.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

/**
    Inflates zlib-format data (as ZipCompressionOutputStream writes it) read from another stream,
    which it owns.

        ZipDecompressionInputStream input (std::make_unique<FileInputStream> (file));
        int64_t got = input.read (block, sizeof (block));

    Corrupt data or an early end of the source ends the stream: reads then return what was
    inflated before, and getStatus() tells such an end from the end of good data (a missing or
    wrong checksum and foreign framing count as damage). Moving back rewinds the source to where the compressed data began, so that
    needs a source that can seek; moving forward inflates and drops the bytes in between.
    Compressed input waits in one fixed 32768-byte buffer.
*/
class ZipDecompressionInputStream : public InputStream, private Uncopyable
{
public:
    /** Takes the source over; the compressed data begins at its current position. */
    explicit ZipDecompressionInputStream (std::unique_ptr<InputStream> source);

    ~ZipDecompressionInputStream() override;

    /** Inflated bytes, at most count; 0 once the data has ended or without a decompressor. */
    int64_t read (void* destination, int64_t count) override;

    /** Inflated bytes delivered so far. */
    int64_t getPosition() override                  { return position; }

    /** False when a rewind is needed and the source cannot go back. */
    bool setPosition (int64_t newPosition) override;

    bool isExhausted() override                     { return finished; }

    /** The inflated length is not known: -1. */
    int64_t getTotalLength() override               { return -1; }

    /** "OK" while the data reads well and after its proper end; a failure saying why once the
        data turned out damaged or cut short, or no decompressor could be made. A failure stays. */
    const Result& getStatus() const noexcept        { return status; }

private:
    static constexpr int bufferSize = 32768;

    void resetInflater();
    void endInflater();

    /** Ends the stream and records why, unless a failure is recorded already. */
    void fail (const char* why);

    std::unique_ptr<InputStream> source;
    z_stream inflater {};
    bool hasInflater = false;
    unsigned char buffer[bufferSize];
    bool finished = false;
    int64_t position = 0;
    int64_t sourceStart = 0;
    int64_t fill = 0;
    Result status { Result::ok };
};
