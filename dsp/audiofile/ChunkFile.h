#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

/** A C stdio file opened for one read, write or append of an audio file, closed when it goes out
    of scope. Knows the two byte orders of WAV and AIFF and how to walk their chunk lists.

    Every position and size is 64-bit: a chunk size of 0xFFFFFFFF padded to even must not wrap.
*/
class ChunkFile
{
public:
    /** Opens with fopen's mode; a null or empty path opens nothing, and reading ("rb") opens
        regular files only. */
    ChunkFile (const char* path, const char* mode);
    ~ChunkFile();

    ChunkFile (const ChunkFile&) = delete;
    ChunkFile& operator= (const ChunkFile&) = delete;

    bool isOpen() const { return handle != nullptr; }

    /** Closes the file now; true when everything written reached it. */
    bool close();

    /** The file's length in bytes when it was opened. */
    int64_t length() const { return lengthAtOpen; }

    int64_t position();
    bool seek (int64_t offset);

    /** True only when all of the bytes arrived. */
    bool readBytes (void* destination, size_t count);
    /** The number of whole items that arrived. */
    size_t readItems (void* destination, size_t itemSize, size_t count);
    bool readUInt16 (uint16_t& value, bool bigEndian);
    bool readUInt32 (uint32_t& value, bool bigEndian);

    bool writeBytes (const void* source, size_t count);
    /** The number of whole items written. */
    size_t writeItems (const void* source, size_t itemSize, size_t count);
    bool writeUInt16LE (uint16_t value);
    bool writeUInt32LE (uint32_t value);

    /** Searches the chunk list from byte 12 for the chunk with this identifier, skipping others by
        their size padded to even. On success the file stands at the chunk's body.
        Fails when the list ends, or a skip would go past the end of the file, before it is found.
    */
    bool findChunk (const char identifier[4], bool bigEndian, uint32_t& size);

private:
    FILE* handle = nullptr;
    int64_t lengthAtOpen = 0;
};
