/*
 * Reads entries of a single-disk ZIP archive from a file. The constructor finds the
 * end-of-central-directory record and loads the whole central directory into memory. It records
 * where each entry's record starts, plus a list of local header offsets sorted together with their
 * entry indices. getDetails, isDirectory and locate read only those in-memory records. extract
 * reads the local header to find the data, checks that the entry's bytes belong to it alone,
 * copies or inflates them into the caller's buffer, and verifies the CRC-32.
 */
#include "foundation/zip/ZipArchiveReader.h"

#include "foundation/zip/ZipFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

using namespace ZipFormat;

namespace
{
    constexpr uint32_t needs64BitSize = 0xFFFFFFFF;
    // Deflated input is read in pieces of at most this many bytes.
    constexpr uint64_t readChunk = 65536;
    constexpr uint16_t encryptedFlag = 1;
}

ZipArchiveReader::ZipArchiveReader (const char* path)
{
    if (path == nullptr)
        return;

    file = std::fopen (path, "rb");
    // A failed open, or a directory that does not parse, leaves file null; in the second case the
    // file is closed first.
    if (file != nullptr && ! readCentralDirectory())
    {
        std::fclose (file);
        file = nullptr;
        centralDirectory.clear();
        recordOffsets.clear();
    }
}

ZipArchiveReader::~ZipArchiveReader()
{
    if (file != nullptr)
        std::fclose (file);
}

bool ZipArchiveReader::readAt (uint64_t offset, void* destination, uint64_t count)
{
    // Written as two comparisons so that offset + count cannot overflow; any read past the file's
    // end fails before seeking.
    if (offset > fileSize || count > fileSize - offset)
        return false;
    if (fseeko (file, static_cast<off_t> (offset), SEEK_SET) != 0)
        return false;
    return std::fread (destination, 1, count, file) == count;
}

bool ZipArchiveReader::readCentralDirectory()
{
    if (fseeko (file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello (file);
    if (end < static_cast<off_t> (endOfDirectorySize))
        return false;
    fileSize = static_cast<uint64_t> (end);

    // The end record sits in the last 22 bytes plus at most a 65535-byte archive comment.
    const uint64_t tailSize = std::min<uint64_t> (fileSize, endOfDirectorySize + 0xFFFF);
    const uint64_t tailStart = fileSize - tailSize;
    std::vector<uint8_t> tail (tailSize);
    if (! readAt (tailStart, tail.data(), tailSize))
        return false;

    int64_t found = -1;
    // Scanning backwards from the latest possible start finds the signature nearest the end of the
    // file.
    for (int64_t at = static_cast<int64_t> (tailSize - endOfDirectorySize); at >= 0; --at)
    {
        if (read32 (tail.data() + at) == endOfDirectorySignature)
        {
            found = at;
            break;
        }
    }
    if (found < 0)
        return false;

    const uint8_t* endRecord = tail.data() + found;
    const uint16_t diskNumber = read16 (endRecord + 4);
    const uint16_t directoryDisk = read16 (endRecord + 6);
    const uint16_t entriesOnDisk = read16 (endRecord + 8);
    const uint16_t totalEntries = read16 (endRecord + 10);
    const uint32_t directorySize = read32 (endRecord + 12);
    const uint32_t directoryOffset = read32 (endRecord + 16);
    const uint16_t commentLength = read16 (endRecord + 20);

    // Archives split over several disks are refused.
    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != totalEntries)
        return false;

    const uint64_t endRecordOffset = tailStart + static_cast<uint64_t> (found);
    // The directory must lie wholly before the end record. The sum is taken in 64 bits, so it
    // cannot wrap.
    if (static_cast<uint64_t> (directoryOffset) + directorySize > endRecordOffset)
        return false;

    const uint64_t commentStart = static_cast<uint64_t> (found) + endOfDirectorySize;
    // The declared comment length is clipped to the bytes actually present after the record.
    const uint64_t commentBytes = std::min<uint64_t> (commentLength, tailSize - commentStart);
    archiveComment.assign (reinterpret_cast<const char*> (tail.data() + commentStart), commentBytes);

    centralDirectoryOffset = directoryOffset;
    centralDirectory.resize (directorySize);
    if (directorySize > 0 && ! readAt (directoryOffset, centralDirectory.data(), directorySize))
        return false;

    size_t at = 0;
    // Each of the totalEntries records must begin with the central signature and fit, with its
    // name, extra field and comment, inside the bytes read. Any shortfall fails the whole
    // directory.
    for (uint32_t i = 0; i < totalEntries; ++i)
    {
        if (centralDirectory.size() - at < centralHeaderSize)
            return false;

        const uint8_t* header = centralDirectory.data() + at;
        if (read32 (header) != centralHeaderSignature)
            return false;

        const size_t recordSize = centralHeaderSize + read16 (header + Central::nameLength)
                                + read16 (header + Central::extraLength) + read16 (header + Central::commentLength);
        if (centralDirectory.size() - at < recordSize)
            return false;

        recordOffsets.push_back (at);
        // Pairs of local header offset and entry index. Sorting them orders entries by where their
        // data sits in the file, with ties broken by index, for ownsItsBytes.
        entriesInFileOrder.emplace_back (read32 (header + Central::localHeaderOffset), i);
        at += recordSize;
    }

    std::sort (entriesInFileOrder.begin(), entriesInFileOrder.end());
    return true;
}

bool ZipArchiveReader::findDataOffset (const EntryDetails& details, uint64_t& dataOffset)
{
    uint8_t local[localHeaderSize];
    if (! readAt (details.localHeaderOffset, local, localHeaderSize) || read32 (local) != localHeaderSignature)
        return false;

    // The data follows the local header's own name and extra field, whose lengths are read from
    // the local header rather than from the central record.
    dataOffset = details.localHeaderOffset + localHeaderSize + read16 (local + 26) + read16 (local + 28);
    return true;
}

bool ZipArchiveReader::ownsItsBytes (uint64_t start, uint64_t end)
{
    // An entry must end at or before the start of the central directory.
    if (start > end || end > centralDirectoryOffset)
        return false;

    // first and after bound the run of entries whose local header starts exactly at start. For
    // example, with headers at 0 and 100, an entry at 0 whose data ends at 120 is refused, while
    // one ending at 100 is accepted.
    const auto first = std::lower_bound (entriesInFileOrder.begin(), entriesInFileOrder.end(), std::make_pair (start, uint32_t { 0 }));
    const auto after = std::upper_bound (first, entriesInFileOrder.end(), std::make_pair (start, UINT32_MAX));

    // Another record for the same header, or a header inside this entry's bytes. Checked for
    // every entry, this keeps the bytes of any two extracted entries apart; an entry whose own
    // bytes are intact stays readable when a damaged one before it claims them.
    return after - first == 1 && (after == entriesInFileOrder.end() || after->first >= end);
}

bool ZipArchiveReader::getDetails (uint32_t index, EntryDetails& details) const
{
    if (index >= getNumEntries())
        return false;

    const uint8_t* header = record (index);
    const uint32_t compressedSize = read32 (header + Central::compressedSize);
    const uint32_t uncompressedSize = read32 (header + Central::uncompressedSize);
    const uint32_t localHeaderOffset = read32 (header + Central::localHeaderOffset);

    // These mark sizes kept in a 64-bit extension, which this reader does not read.
    if (compressedSize == needs64BitSize || uncompressedSize == needs64BitSize
        || localHeaderOffset == needs64BitSize || read16 (header + Central::diskNumber) == 0xFFFF)
        return false;

    const uint16_t nameLength = read16 (header + Central::nameLength);
    const uint16_t extraLength = read16 (header + Central::extraLength);
    const uint16_t commentLength = read16 (header + Central::commentLength);
    // Name, extra field and comment follow the fixed part of the record in that order, so the
    // comment starts after both.
    const auto* text = reinterpret_cast<const char*> (header + centralHeaderSize);

    details.index = index;
    details.method = read16 (header + Central::method);
    details.time = timeFromDos (read16 (header + Central::time), read16 (header + Central::date));
    details.crc = read32 (header + Central::crc);
    details.compressedSize = compressedSize;
    details.uncompressedSize = uncompressedSize;
    details.externalAttributes = read32 (header + Central::externalAttributes);
    details.localHeaderOffset = localHeaderOffset;
    // Names and comments are kept as raw bytes, with no character-set conversion.
    details.name.assign (text, nameLength);
    details.comment.assign (text + nameLength + extraLength, commentLength);
    return true;
}

bool ZipArchiveReader::isDirectory (uint32_t index) const
{
    if (index >= getNumEntries())
        return false;

    const uint8_t* header = record (index);
    const uint16_t nameLength = read16 (header + Central::nameLength);
    // Either a name ending in '/' or the MS-DOS directory attribute marks a directory.
    if (nameLength > 0 && header[centralHeaderSize + nameLength - 1] == '/')
        return true;

    return (read32 (header + Central::externalAttributes) & msDosDirectoryAttribute) != 0;
}

int64_t ZipArchiveReader::locate (const std::string& name) const
{
    // Names compare byte for byte, ignoring letter case through std::tolower. The first match in
    // directory order wins, and -1 means no match.
    const auto sameLetter = [] (char a, char b)
    {
        return std::tolower (static_cast<unsigned char> (a)) == std::tolower (static_cast<unsigned char> (b));
    };

    for (uint32_t i = 0; i < getNumEntries(); ++i)
    {
        const uint8_t* header = record (i);
        const uint16_t nameLength = read16 (header + Central::nameLength);
        const auto* stored = reinterpret_cast<const char*> (header + centralHeaderSize);
        if (nameLength == name.size() && std::equal (name.begin(), name.end(), stored, sameLetter))
            return i;
    }
    return -1;
}

bool ZipArchiveReader::extract (uint32_t index, void* destination, uint64_t capacity)
{
    EntryDetails details;
    // The caller's buffer must hold the whole declared uncompressed size.
    if (! isOpen() || ! getDetails (index, details) || details.uncompressedSize > capacity)
        return false;

    const uint8_t* header = record (index);
    if ((read16 (header + 8) & encryptedFlag) != 0)
        return false;

    uint64_t dataOffset = 0;
    // The data must lie before the central directory and must not overlap another entry's header.
    if (! findDataOffset (details, dataOffset)
        || dataOffset > centralDirectoryOffset || details.compressedSize > centralDirectoryOffset - dataOffset
        || ! ownsItsBytes (details.localHeaderOffset, dataOffset + details.compressedSize))
        return false;

    auto* output = static_cast<uint8_t*> (destination);

    if (details.method == methodStored)
    {
        // Stored data is copied straight into the output, and its two sizes must be equal.
        if (details.compressedSize != details.uncompressedSize
            || ! readAt (dataOffset, output, details.uncompressedSize))
            return false;
    }
    else if (details.method == methodDeflated)
    {
        z_stream inflater {};
        // Negative window bits make zlib inflate raw deflate data, with no zlib header, which is
        // how ZIP stores it.
        if (inflateInit2 (&inflater, -MAX_WBITS) != Z_OK)
            return false;

        // The input buffer holds up to readChunk bytes but at least one, so a zero compressedSize
        // still gets a valid buffer.
        std::vector<uint8_t> input (static_cast<size_t> (std::min<uint64_t> (readChunk, std::max<uint64_t> (details.compressedSize, 1))));
        uint64_t inputLeft = details.compressedSize;
        uint64_t inputAt = dataOffset;
        uint8_t overflow = 0;
        bool ended = false;
        bool failed = false;

        inflater.next_out = output;
        inflater.avail_out = static_cast<uInt> (details.uncompressedSize);

        while (! ended && ! failed)
        {
            // Input is refilled only once zlib has used all of the last piece.
            if (inflater.avail_in == 0 && inputLeft > 0)
            {
                const uint64_t count = std::min<uint64_t> (inputLeft, input.size());
                if (! readAt (inputAt, input.data(), count))
                {
                    failed = true;
                    break;
                }
                inputAt += count;
                inputLeft -= count;
                inflater.next_in = input.data();
                inflater.avail_in = static_cast<uInt> (count);
            }

            // Once the declared size is filled, one more byte of output proves the entry larger.
            if (inflater.avail_out == 0)
            {
                inflater.next_out = &overflow;
                inflater.avail_out = 1;
                const int outcome = inflate (&inflater, Z_NO_FLUSH);
                // Success here means the stream ended without writing the spare byte; writing it,
                // or any error, fails the entry. avail_out is reset to 0 so the spare byte is not
                // counted.
                ended = outcome == Z_STREAM_END && inflater.avail_out == 1;
                failed = ! ended && (inflater.avail_out == 0 || (outcome != Z_OK));
                inflater.avail_out = 0;
                continue;
            }

            // Z_BUF_ERROR, which comes when input runs out before the stream ends, counts as
            // failure along with any other error.
            const int outcome = inflate (&inflater, Z_NO_FLUSH);
            if (outcome == Z_STREAM_END)
                ended = true;
            else if (outcome != Z_OK)
                failed = true;
        }

        // The entry must end exactly at its declared size; a shorter stream leaves avail_out above
        // 0 and fails.
        const uint64_t produced = details.uncompressedSize - (inflater.avail_out == 0 ? 0 : inflater.avail_out);
        inflateEnd (&inflater);
        if (failed || produced != details.uncompressedSize)
            return false;
    }
    else
    {
        // Methods other than stored and deflated are not extracted.
        return false;
    }

    uLong crc = crc32 (0L, Z_NULL, 0);
    uint64_t checked = 0;
    while (checked < details.uncompressedSize)
    {
        // crc32 takes a uInt length, so the output is checksummed in pieces of at most 1 GiB.
        const auto count = static_cast<uInt> (std::min<uint64_t> (details.uncompressedSize - checked, 1u << 30));
        crc = crc32 (crc, output + checked, count);
        checked += count;
    }
    // Only a CRC-32 that matches the central record makes extraction succeed. After any failure,
    // the buffer may already hold partial data.
    return static_cast<uint32_t> (crc) == details.crc;
}
