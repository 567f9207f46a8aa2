/*
 * Appends one entry to a zip archive by writing it where the old central directory began, then
 * writing that directory back after it, followed by one new record and a fresh end record. An
 * existing archive is first read through ZipArchiveReader, which supplies the directory's offset,
 * bytes, comment and entry count; a missing archive starts at offset 0 with none. Every size and
 * offset is checked against the 32-bit limit before the file is opened, so a refused entry leaves
 * the file as it was.
 */
#include "foundation/zip/ZipArchiveWriter.h"

#include "foundation/zip/ZipArchiveReader.h"
#include "foundation/zip/ZipFormat.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace ZipFormat;

namespace
{
    // Every size and offset written must stay at or below this; both the entry's end and the whole
    // directory's end are checked against it.
    constexpr uint32_t largestSize = 0xFFFFFFFE;     // 0xFFFFFFFF would announce 64-bit fields
    constexpr uint16_t versionNeeded = 20;           // 2.0: deflate and folders
    constexpr uint16_t versionMadeBy = 20;           // MS-DOS attributes, format 2.0
    constexpr uint16_t utf8NamesFlag = 0x0800;       // general purpose bit 11

    // Compresses the whole input in one call. The output is sized by deflateBound, zlib's worst
    // case, so Z_FINISH must reach the stream end at once, and any other outcome is a failure.
    bool deflateRaw (const void* data, uint64_t length, int level, std::vector<uint8_t>& compressed)
    {
        z_stream deflater {};
        // Negative window bits give raw deflate data with no zlib header or Adler-32 trailer,
        // which is how zip entries hold it.
        if (deflateInit2 (&deflater, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;

        compressed.resize (deflateBound (&deflater, static_cast<uLong> (length)));
        deflater.next_in = static_cast<Bytef*> (const_cast<void*> (data));
        deflater.avail_in = static_cast<uInt> (length);
        deflater.next_out = compressed.data();
        deflater.avail_out = static_cast<uInt> (compressed.size());

        const bool ended = deflate (&deflater, Z_FINISH) == Z_STREAM_END;
        compressed.resize (deflater.total_out);
        deflateEnd (&deflater);
        return ended;
    }

    bool writeAll (std::FILE* file, const void* data, size_t count)
    {
        // Empty blocks, such as a new archive's old directory, succeed without touching the file.
        return count == 0 || std::fwrite (data, 1, count, file) == count;
    }
}

bool ZipArchiveWriter::isValidName (const std::string& name)
{
    // The 16-bit name length field caps names at 65535 bytes.
    if (name.empty() || name.size() > 0xFFFF || name.front() == '/')
        return false;
    return name.find ('\\') == std::string::npos && name.find (':') == std::string::npos;
}

bool ZipArchiveWriter::addEntry (const char* archivePath, const std::string& name, const void* data, uint64_t length,
                                 const std::string& comment, int level)
{
    const bool isFolder = ! name.empty() && name.back() == '/';
    if (archivePath == nullptr || ! isValidName (name) || comment.size() > 0xFFFF
        || level < 0 || level > 9 || length > largestSize || (length > 0 && data == nullptr)
        || (isFolder && length > 0))
        return false;

    uint64_t entryOffset = 0;
    std::vector<uint8_t> directory;
    std::string archiveComment;
    uint32_t entryCount = 0;

    struct stat existing {};
    const bool exists = ::stat (archivePath, &existing) == 0;
    if (exists)
    {
        const ZipArchiveReader reader (archivePath);
        // With 0xFFFF entries already present, the new count would not fit the end record's 16-bit
        // fields. An unreadable file also returns here, before anything is opened for writing.
        if (! reader.isOpen() || reader.getNumEntries() >= 0xFFFF)
            return false;
        // The new entry starts where the old directory starts and overwrites it; the directory
        // bytes are kept in memory and rewritten after the entry.
        entryOffset = reader.getCentralDirectoryOffset();
        directory = reader.getCentralDirectory();
        archiveComment = reader.getArchiveComment();
        entryCount = reader.getNumEntries();
    }

    // Level 0 and inputs of 0 to 3 bytes are stored as they are.
    const bool deflated = level > 0 && length > 3;
    std::vector<uint8_t> compressed;
    if (deflated && ! deflateRaw (data, length, level, compressed))
        return false;

    const void* stored = deflated ? compressed.data() : data;
    const uint64_t storedSize = deflated ? compressed.size() : length;
    // The CRC-32 covers the uncompressed data, whatever the method; length fits uInt because it
    // was already checked against largestSize.
    const auto crc = static_cast<uint32_t> (crc32 (crc32 (0L, Z_NULL, 0), static_cast<const Bytef*> (data), static_cast<uInt> (length)));
    const uint32_t dosStamp = dosFromTime (std::time (nullptr));
    const uint16_t method = deflated ? methodDeflated : methodStored;

    if (entryOffset + localHeaderSize + name.size() + storedSize > largestSize)
        return false;

    // Names beyond ASCII are marked as UTF-8, so that other tools read the same names back.
    const bool plainAscii = std::all_of (name.begin(), name.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x80; })
                         && std::all_of (comment.begin(), comment.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x80; });
    const uint16_t flags = plainAscii ? 0 : utf8NamesFlag;

    // The extra-field length at offset 28 stays zero, so the data follows the name directly.
    uint8_t local[localHeaderSize] {};
    write32 (local, localHeaderSignature);
    write16 (local + 4, versionNeeded);
    write16 (local + 6, flags);
    write16 (local + 8, method);
    write32 (local + 10, dosStamp);
    write32 (local + 14, crc);
    write32 (local + 18, static_cast<uint32_t> (storedSize));
    write32 (local + 22, static_cast<uint32_t> (length));
    write16 (local + 26, static_cast<uint32_t> (name.size()));

    std::vector<uint8_t> central (centralHeaderSize);
    write32 (central.data(), centralHeaderSignature);
    write16 (central.data() + 4, versionMadeBy);
    write16 (central.data() + 6, versionNeeded);
    write16 (central.data() + 8, flags);
    write16 (central.data() + Central::method, method);
    write32 (central.data() + Central::time, dosStamp);
    write32 (central.data() + Central::crc, crc);
    write32 (central.data() + Central::compressedSize, static_cast<uint32_t> (storedSize));
    write32 (central.data() + Central::uncompressedSize, static_cast<uint32_t> (length));
    write16 (central.data() + Central::nameLength, static_cast<uint32_t> (name.size()));
    write16 (central.data() + Central::commentLength, static_cast<uint32_t> (comment.size()));
    write32 (central.data() + Central::externalAttributes, isFolder ? msDosDirectoryAttribute : 0);
    write32 (central.data() + Central::localHeaderOffset, static_cast<uint32_t> (entryOffset));
    central.insert (central.end(), name.begin(), name.end());
    central.insert (central.end(), comment.begin(), comment.end());

    // Example: an entry at offset 1000 with an 8-byte name and 500 stored bytes places the
    // directory at 1508 plus the local header size.
    const uint64_t directoryOffset = entryOffset + localHeaderSize + name.size() + storedSize;
    const uint64_t directorySize = directory.size() + central.size();
    if (directoryOffset + directorySize > largestSize)
        return false;

    uint8_t endRecord[endOfDirectorySize] {};
    write32 (endRecord, endOfDirectorySignature);
    // The disk-number fields at 4 and 6 stay zero. Both entry counts include the new entry, so
    // 0xFFFE existing entries give 0xFFFF.
    write16 (endRecord + 8, entryCount + 1);
    write16 (endRecord + 10, entryCount + 1);
    write32 (endRecord + 12, static_cast<uint32_t> (directorySize));
    write32 (endRecord + 16, static_cast<uint32_t> (directoryOffset));
    write16 (endRecord + 20, static_cast<uint32_t> (archiveComment.size()));

    // An existing archive is opened without truncation, so that the entries before entryOffset
    // survive the rewrite.
    std::FILE* file = std::fopen (archivePath, exists ? "r+b" : "wb");
    if (file == nullptr)
        return false;

    // The new entry takes the old directory's place; the directory follows it again.
    const off_t end = static_cast<off_t> (directoryOffset + directorySize + endOfDirectorySize + archiveComment.size());
    // The order is local header, name, data, old directory records, new record, end record and
    // archive comment. fflush comes first so that buffered bytes reach the file before ftruncate
    // cuts it at the new end, dropping any bytes beyond it.
    bool written = fseeko (file, static_cast<off_t> (entryOffset), SEEK_SET) == 0
                && writeAll (file, local, sizeof (local))
                && writeAll (file, name.data(), name.size())
                && writeAll (file, stored, storedSize)
                && writeAll (file, directory.data(), directory.size())
                && writeAll (file, central.data(), central.size())
                && writeAll (file, endRecord, sizeof (endRecord))
                && writeAll (file, archiveComment.data(), archiveComment.size())
                && std::fflush (file) == 0
                && ftruncate (fileno (file), end) == 0;

    // fclose runs even when a write failed, so the file is always closed; a failing fclose also
    // makes the result false.
    written = std::fclose (file) == 0 && written;
    return written;
}
