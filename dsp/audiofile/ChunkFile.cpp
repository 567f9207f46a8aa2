/*
 * Wraps a stdio FILE for reading and writing WAV and AIFF files. The constructor opens the file
 * and records its length once. The read and write helpers move bytes and fixed-width integers in
 * either byte order, and findChunk walks the chunk list with that recorded length as its bound.
 * Reading opens through a descriptor that is checked to be a regular file before stdio takes it
 * over; other modes go straight to fopen. Every method but close() assumes the file is open, so
 * callers test isOpen() first.
 */
#include "dsp/audiofile/ChunkFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
    /** Opens without waiting (a FIFO would block until a writer came) and keeps only a regular
        file, tested on the open descriptor so that the path cannot change in between. */
    FILE* openRegularFileForReading (const char* path)
    {
        // O_NONBLOCK only keeps the open itself from waiting; it is cleared below once the
        // descriptor proves to be a regular file, so later reads block normally.
        const int descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return nullptr;

        struct stat status;
        const int flags = ::fcntl (descriptor, F_GETFL);
        // The flags are fetched before the test, so a failed F_GETFL (flags < 0) is refused along
        // with files that are not regular. Each failure closes the descriptor, because nothing
        // else owns it yet.
        if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode) || flags < 0
            || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        {
            ::close (descriptor);
            return nullptr;
        }

        // On success the FILE owns the descriptor and the fclose in close() releases it; only a
        // failed fdopen leaves it to be closed here.
        FILE* handle = ::fdopen (descriptor, "rb");
        if (handle == nullptr)
            ::close (descriptor);
        return handle;
    }
}

ChunkFile::ChunkFile (const char* path, const char* mode)
{
    if (path == nullptr || *path == '\0')
        return;

    // Only the exact mode "rb" takes the regular-file path; "r", or any write or append mode, goes
    // to fopen unchecked.
    handle = std::strcmp (mode, "rb") == 0 ? openRegularFileForReading (path) : std::fopen (path, mode);
    if (handle == nullptr)
        return;

    // The length is measured once by seeking to the end. A failed seek or a negative position
    // leaves it 0, which makes findChunk refuse every skip. The seek back to 0 puts the file at
    // its start for the first read or write.
    if (fseeko (handle, 0, SEEK_END) == 0)
    {
        const off_t end = ftello (handle);
        lengthAtOpen = end > 0 ? static_cast<int64_t> (end) : 0;
    }
    fseeko (handle, 0, SEEK_SET);
}

ChunkFile::~ChunkFile()
{
    close();
}

bool ChunkFile::close()
{
    if (handle == nullptr)
        return true;

    // handle is cleared whatever fclose returns, so the destructor's later call finds nothing to
    // close and returns true.
    const bool flushed = std::fclose (handle) == 0;
    handle = nullptr;
    return flushed;
}

int64_t ChunkFile::position()
{
    // ftello reports failure as -1, which passes through unchanged.
    return static_cast<int64_t> (ftello (handle));
}

bool ChunkFile::seek (int64_t offset)
{
    // Negative offsets are refused before they reach fseeko.
    return offset >= 0 && fseeko (handle, static_cast<off_t> (offset), SEEK_SET) == 0;
}

bool ChunkFile::readBytes (void* destination, size_t count)
{
    return std::fread (destination, 1, count, handle) == count;
}

size_t ChunkFile::readItems (void* destination, size_t itemSize, size_t count)
{
    return std::fread (destination, itemSize, count, handle);
}

bool ChunkFile::readUInt16 (uint16_t& value, bool bigEndian)
{
    // Assembled from single bytes so the host's byte order never matters: bytes 0x12 0x34 give
    // 0x1234 big-endian and 0x3412 little-endian. value is left untouched when the read comes up
    // short.
    unsigned char b[2];
    if (! readBytes (b, sizeof (b)))
        return false;

    value = bigEndian ? static_cast<uint16_t> ((b[0] << 8) | b[1])
                      : static_cast<uint16_t> ((b[1] << 8) | b[0]);
    return true;
}

bool ChunkFile::readUInt32 (uint32_t& value, bool bigEndian)
{
    unsigned char b[4];
    if (! readBytes (b, sizeof (b)))
        return false;

    if (bigEndian)
        value = (uint32_t (b[0]) << 24) | (uint32_t (b[1]) << 16) | (uint32_t (b[2]) << 8) | b[3];
    else
        value = (uint32_t (b[3]) << 24) | (uint32_t (b[2]) << 16) | (uint32_t (b[1]) << 8) | b[0];
    return true;
}

bool ChunkFile::writeBytes (const void* source, size_t count)
{
    return std::fwrite (source, 1, count, handle) == count;
}

size_t ChunkFile::writeItems (const void* source, size_t itemSize, size_t count)
{
    return std::fwrite (source, itemSize, count, handle);
}

bool ChunkFile::writeUInt16LE (uint16_t value)
{
    const unsigned char b[2] = { static_cast<unsigned char> (value), static_cast<unsigned char> (value >> 8) };
    return writeBytes (b, sizeof (b));
}

bool ChunkFile::writeUInt32LE (uint32_t value)
{
    const unsigned char b[4] = { static_cast<unsigned char> (value), static_cast<unsigned char> (value >> 8),
                                 static_cast<unsigned char> (value >> 16), static_cast<unsigned char> (value >> 24) };
    return writeBytes (b, sizeof (b));
}

bool ChunkFile::findChunk (const char identifier[4], bool bigEndian, uint32_t& size)
{
    // Byte 12 is just past the 4-byte form tag, the 4-byte size and the 4-byte type that open a
    // RIFF or FORM file.
    if (! seek (12))
        return false;

    // Every step moves forward by at least the 8 header bytes and never past the end, so the
    // search ends on any input.
    for (;;)
    {
        char id[4];
        if (! readBytes (id, sizeof (id)) || ! readUInt32 (size, bigEndian))
            return false;

        if (std::memcmp (id, identifier, sizeof (id)) == 0)
            return true;

        // A body of odd size carries one pad byte: a chunk of size 17 whose body starts at 20 is
        // followed by the next header at 20 + 17 + 1 = 38. A next position equal to the length
        // passes this test, but the following header read then fails.
        const int64_t next = position() + int64_t (size) + int64_t (size & 1u);
        if (next > lengthAtOpen || ! seek (next))
            return false;
    }
}
