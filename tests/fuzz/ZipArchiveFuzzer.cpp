/*
 * Writes each fuzz input to a per-process file path and opens it as a ZipFile. Every entry is
 * extracted into a sink that only counts bytes, and the run aborts when a successful extraction's
 * count differs from the entry's declared uncompressed size. The first entry also goes through the
 * static extract-to-memory and name lookups. The same raw bytes are then fed through
 * ZipDecompressionInputStream over an in-memory stream until a read returns nothing.
 */
#include "foundation/zip/ZipDecompressionInputStream.h"
#include "foundation/zip/ZipFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Archives arrive from outside: whatever the bytes, listing and extracting an archive must end
// with an answer, never crash, read out of bounds or expand past the entry's declared size.
// The same bytes also go through the inflating stream.

namespace
{
    /** Counts what it is given and keeps nothing. */
    class CountingOutput : public OutputStream
    {
    public:
        bool write (const void*, int64_t count) override   { total += count; return true; }
        void flush() override {}
        int64_t getPosition() override                      { return total; }
        // Refusing to seek means the extractor cannot rewind the sink, so every byte it reports is
        // counted once.
        bool setPosition (int64_t) override                 { return false; }

        int64_t total = 0;
    };

    /** Bytes in memory as a stream. */
    class BytesInput : public InputStream
    {
    public:
        BytesInput (const uint8_t* data, size_t size) : bytes (data), length (static_cast<int64_t> (size)) {}

        int64_t read (void* buffer, int64_t count) override
        {
            // Takes the smaller of the request and what remains. With length 10, position 8 and
            // count 4096 it takes 2. A negative request, or a position at the end, gives zero or
            // less, and then nothing is copied and the position stays.
            const int64_t taken = count < length - position ? count : length - position;
            if (taken > 0)
                std::memcpy (buffer, bytes + position, static_cast<size_t> (taken));
            position += taken > 0 ? taken : 0;
            return taken > 0 ? taken : 0;
        }

        int64_t getPosition() override              { return position; }
        // Any requested position is clamped into [0, length], so read never starts outside the
        // buffer.
        bool setPosition (int64_t p) override       { position = p < 0 ? 0 : (p > length ? length : p); return true; }
        bool isExhausted() override                 { return position >= length; }
        int64_t getTotalLength() override           { return length; }

    private:
        const uint8_t* bytes;
        int64_t length;
        int64_t position = 0;
    };

    const std::string& archivePath()
    {
        // The process id keeps parallel fuzzing jobs from writing over each other's archive.
        static const std::string path = "/tmp/velto-zip-fuzz-" + std::to_string (getpid()) + ".zip";
        return path;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen (archivePath().c_str(), "wb");
    // If the file cannot be created, the input is skipped rather than counted as a failure.
    if (file == nullptr)
        return 0;
    std::fwrite (data, 1, size, file);
    std::fclose (file);

    const String path (archivePath().c_str());
    ZipFile zip (path);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        CountingOutput output;
        // Only successful extractions are checked, so a refused entry may stop at any count.
        if (zip.extractEntryTo (i, output).success && output.total != zip.getEntry (i)->getUncompressedSize())
            std::abort();
        zip.getEntry (i)->isDirectory();
    }

    if (zip.getNumEntries() > 0)
    {
        uint64_t length = 0;
        // The returned buffer is released with std::free.
        std::free (ZipFile::extractToMemory (path, zip.getEntry (0)->getName(), length));
        ZipFile::getEntryNameInArchive (path, 0);
    }

    ZipDecompressionInputStream inflated (std::make_unique<BytesInput> (data, size));
    char block[4096];
    // Reads until the stream returns zero or less, so the inflater must reach an end whatever the
    // bytes.
    while (inflated.read (block, sizeof (block)) > 0)
    {
    }
    return 0;
}
