#pragma once

#include "containers/Uncopyable.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

/**
    Reads a zip archive on disk: its central directory once at opening, entry data on demand.

    Only what the foundation's archives need is read: stored and deflated entries of one-disk
    archives below 4 GiB. An entry that needs the 64-bit extensions has no readable details and
    cannot be extracted; the other entries stay usable. Extraction checks each entry's CRC-32
    and never produces more bytes than its declared size, and refuses an entry whose bytes overlap
    another entry's or the central directory, so that no data is extracted twice.
*/
class ZipArchiveReader : private Uncopyable
{
public:
    /** What the central directory says about one entry. */
    struct EntryDetails
    {
        uint32_t index = 0;
        uint16_t method = 0;
        int64_t time = 0;                  // seconds since 1970, read as local time
        uint32_t crc = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t externalAttributes = 0;
        uint64_t localHeaderOffset = 0;
        std::string name;
        std::string comment;
    };

    /** Opens and reads the central directory; isOpen() tells whether that worked. */
    explicit ZipArchiveReader (const char* path);
    ~ZipArchiveReader();

    bool isOpen() const noexcept                { return file != nullptr; }

    /** 0 when the archive is not open. */
    uint32_t getNumEntries() const noexcept     { return static_cast<uint32_t> (recordOffsets.size()); }

    /** False for an index out of range or an entry whose details cannot be read. */
    bool getDetails (uint32_t index, EntryDetails& details) const;

    /** The name ends with "/" or the MS-DOS directory attribute (0x10) is set. */
    bool isDirectory (uint32_t index) const;

    /** The index of the first entry whose name matches, ignoring ASCII case; -1 when none. */
    int64_t locate (const std::string& name) const;

    /** Inflates the entry into destination, which holds capacity bytes. True only when the entry
        is exactly its declared size, that size fits, and its CRC-32 matches. */
    bool extract (uint32_t index, void* destination, uint64_t capacity);

    /** Where the central directory begins, and the archive comment: what an appender keeps. */
    uint64_t getCentralDirectoryOffset() const noexcept       { return centralDirectoryOffset; }
    const std::vector<uint8_t>& getCentralDirectory() const noexcept { return centralDirectory; }
    const std::string& getArchiveComment() const noexcept     { return archiveComment; }

private:
    bool readCentralDirectory();

    /** Where the entry's data begins, from its local header; false when that cannot be read. */
    bool findDataOffset (const EntryDetails& details, uint64_t& dataOffset);

    /** True when the entry's header and data, from start to end, hold no other entry's header
        nor the central directory, and no other record names the same header. */
    bool ownsItsBytes (uint64_t start, uint64_t end);
    bool readAt (uint64_t offset, void* destination, uint64_t count);
    const uint8_t* record (uint32_t index) const  { return centralDirectory.data() + recordOffsets[index]; }

    std::FILE* file = nullptr;
    uint64_t fileSize = 0;
    uint64_t centralDirectoryOffset = 0;
    std::vector<uint8_t> centralDirectory;
    std::vector<size_t> recordOffsets;
    std::vector<std::pair<uint64_t, uint32_t>> entriesInFileOrder;   // local header offset, index
    std::string archiveComment;
};
