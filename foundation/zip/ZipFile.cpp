/*
 * Lists a zip archive's entries once, through a ZipArchiveReader, when a ZipFile is built, and
 * extracts an entry by expanding it whole into a malloc'd block, then writing that block below an
 * output folder or into a stream. extractEntry and extractAll first check the folder with
 * prepareOutputDirectory. They then hand each entry to writeEntry, which takes the bytes from
 * extractIntoMemory, refuses names that leave the folder, and makes a folder or writes a file.
 * Static members open their own reader or writer on each call and share no state with an instance.
 */
#include "foundation/zip/ZipFile.h"

#include "foundation/files/FileOutputStream.h"
#include "foundation/zip/ZipArchiveReader.h"
#include "foundation/zip/ZipArchiveWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// A null pointer, so a caller can test findEntry's answer against null or against this constant.
ZipFile::Entry* const ZipFile::noEntry = nullptr;

namespace
{
    // Buffer size given to each FileOutputStream that writeEntry opens.
    constexpr int64_t extractionBufferSize = 16384;

    // Built on the first call rather than during static initialisation, then shared by
    // extractEntry and extractAll.
    const String& outputDirectoryNotValid()
    {
        static const String text ("Output directory not valid");
        return text;
    }

    std::string bytesOf (const String& text)
    {
        // A null String gives an empty byte string.
        return text.isNull() ? std::string() : std::string (text.toCString(), static_cast<size_t> (text.getSizeInBytes (false)));
    }

    /** A name that stays inside the folder it is extracted into. Checked on the stored bytes: a
        search by characters would let a stray lead byte swallow the ".." after it. */
    bool staysInside (const String& name)
    {
        const std::string bytes = bytesOf (name);
        const bool endsWithParent = bytes.size() >= 2 && bytes.compare (bytes.size() - 2, 2, "..") == 0;
        // For example "docs/a.txt" and "a..b" pass, while "/etc", "x/../y" and "x/.." fail.
        return ! bytes.starts_with ('/') && bytes.find ("../") == std::string::npos && ! endsWithParent;
    }

    String textOf (const std::string& bytes)
    {
        return String::fromBytes (bytes.data(), bytes.data() + bytes.size());
    }

    /** A block for size bytes from the C allocator; empty entries get a block too. */
    char* allocateBlock (uint64_t size)
    {
        // Asking for at least one byte means malloc(0), which may return null, cannot look like a
        // failed allocation. Callers cap the size at maximumEntrySize first, so the cast to size_t
        // keeps the whole value.
        return static_cast<char*> (std::malloc (static_cast<size_t> (std::max<uint64_t> (size, 1))));
    }
}

//==============================================================================
bool ZipFile::Entry::isDirectory() const
{
    // Asks the reader by the stored archive index, not by the list position.
    return owner->archive != nullptr && owner->archive->isDirectory (static_cast<uint32_t> (index));
}

//==============================================================================
ZipFile::ZipFile (const File& archiveFile)
    : path (archiveFile)
{
    // An unreadable archive leaves the entry list empty, but the instance stays usable.
    load();
}

ZipFile::ZipFile (const String& archivePath)
    : ZipFile (archivePath.isNull() ? File() : File (archivePath))
{
}

// Defined here, where ZipArchiveReader is a complete type, so the unique_ptr can delete it.
ZipFile::~ZipFile() = default;

void ZipFile::load()
{
    // The reader is kept and reused by later extractions, so archive is non-null after
    // construction even when the file did not open.
    archive = std::make_unique<ZipArchiveReader> (path.getFullPathName().toCString());
    if (! archive->isOpen())
        return;

    // An entry whose details cannot be read is skipped, so any later entry's list position falls
    // below its archive index.
    for (uint32_t i = 0; i < archive->getNumEntries(); ++i)
    {
        ZipArchiveReader::EntryDetails details;
        if (! archive->getDetails (i, details))
            continue;

        auto* entry = new Entry();
        // Entries point back at this ZipFile, which cannot be copied.
        entry->owner = this;
        entry->index = static_cast<int32_t> (i);
        entry->name = textOf (details.name);
        entry->comment = textOf (details.comment);
        entry->uncompressedSize = static_cast<int64_t> (details.uncompressedSize);
        entry->compressedSize = static_cast<int64_t> (details.compressedSize);
        entry->crc = details.crc;
        entry->method = details.method;
        entry->time = details.time;
        entries.add (entry);
    }
}

ZipFile::Entry* ZipFile::findEntry (const String& name) const
{
    if (name.isNull())
        return noEntry;

    // A linear scan with exact String equality; when several entries share a name, the first one
    // wins.
    for (int i = 0; i < entries.getCount(); ++i)
        if (entries[i]->name == name)
            return entries[i];

    return noEntry;
}

//==============================================================================
bool ZipFile::prepareOutputDirectory (const File& outputDirectory)
{
    // An empty path would put every entry below the root folder.
    if (outputDirectory.getFullPathName().isNullOrEmpty())
        return false;

    // An existing path is accepted only when it is a folder, so a plain file at that path fails.
    if (outputDirectory.exists())
        return outputDirectory.isDirectory();

    // The outcome of createDirectory is not checked, and true is returned either way.
    outputDirectory.createDirectory();
    return true;
}

char* ZipFile::extractIntoMemory (const Entry& entry)
{
    // The declared size is checked before allocating, so an entry claiming more than 1 GiB is
    // refused without touching memory.
    if (archive == nullptr || ! archive->isOpen() || static_cast<uint64_t> (entry.uncompressedSize) > maximumEntrySize)
        return nullptr;

    char* block = allocateBlock (static_cast<uint64_t> (entry.uncompressedSize));
    // A failed allocation returns the null block; a failed extraction frees the block first.
    if (block != nullptr && ! archive->extract (static_cast<uint32_t> (entry.index), block, static_cast<uint64_t> (entry.uncompressedSize)))
    {
        std::free (block);
        return nullptr;
    }
    return block;
}

Result ZipFile::writeEntry (const Entry& entry, const File& outputDirectory, bool skipExistingFolder)
{
    // Expansion runs first, so an unreadable entry fails even when it is a folder or has a refused
    // name.
    char* const block = extractIntoMemory (entry);
    if (block == nullptr)
        return Result::ko;

    if (! staysInside (entry.name))
    {
        std::free (block);
        return Result::ko;
    }

    // The stored name is joined to the folder as it stands, so "a/b/c.txt" lands in a/b below
    // outputDirectory.
    const File target (outputDirectory.getFullPathName() + File::separator + entry.name);

    // A folder entry needs no bytes, so the block is freed before the folder is made.
    if (entry.isDirectory())
    {
        std::free (block);
        // extractAll passes true, so an existing folder counts as success there; extractEntry
        // passes false and gets createDirectory's own outcome.
        if (skipExistingFolder && target.exists())
            return Result::ok;
        return target.createDirectory();
    }

    const File folder = target.getParentDirectory();
    // Makes the parent folder for a nested name whose folder entry is missing or comes later in
    // the archive.
    if (! folder.isDirectory())
        folder.createDirectory();

    FileOutputStream output (target, extractionBufferSize);
    // A new file is created, and an existing one is emptied through the stream, so no old bytes
    // remain past the new ones.
    if (! target.exists())
        target.create();
    else
        output.clear();

    output.write (block, entry.uncompressedSize);
    std::free (block);

    // Closing here writes the last buffered bytes, so their failure is reported too.
    output.close();
    return output.getStatus();
}

Result ZipFile::extractEntry (int index, const File& outputDirectory)
{
    if (index < 0 || index >= entries.getCount())
        return Result (false, "Entry index out of bound");

    if (! prepareOutputDirectory (outputDirectory))
        return Result (false, outputDirectoryNotValid());

    return writeEntry (*entries[index], outputDirectory, false);
}

Result ZipFile::extractAll (const File& outputDirectory)
{
    // An archive without a readable directory is no archive with nothing in it.
    if (archive == nullptr || ! archive->isOpen())
        return Result::ko;

    if (! prepareOutputDirectory (outputDirectory))
        return Result (false, outputDirectoryNotValid());

    bool ok = true;
    // Only written entries add to this total. An entry is written only when it fits, so written
    // never exceeds maximumExtractedTotal and the subtraction below cannot wrap.
    uint64_t written = 0;

    for (int i = 0; i < entries.getCount(); ++i)
    {
        const auto size = static_cast<uint64_t> (entries[i]->uncompressedSize);

        // With 3.5 GiB already written, a 1 GiB entry is skipped (1 > 0.5) and the result turns
        // false, yet a later 100 MiB entry still fits and is written.
        if (size > maximumExtractedTotal - written)
        {
            ok = false;
            continue;
        }

        // A failed entry adds nothing to the total and does not stop the loop.
        const bool entryWritten = writeEntry (*entries[i], outputDirectory, true).success;
        written += entryWritten ? size : 0;
        ok = entryWritten && ok;
    }

    // The message is the null String whether or not every entry was written.
    return Result (ok, String::nullString);
}

Result ZipFile::extractEntryTo (int index, OutputStream& destination)
{
    if (index < 0 || index >= entries.getCount())
        return Result::ko;

    char* const block = extractIntoMemory (*entries[index]);
    if (block == nullptr)
        return Result::ko;

    const bool written = destination.write (block, entries[index]->uncompressedSize);
    std::free (block);

    // A destination that refuses bytes without recording why still fails here.
    if (! written && destination.getStatus().success)
        return Result::ko;
    return destination.getStatus();
}

//==============================================================================
uint64_t ZipFile::compressBound (uint64_t length) noexcept
{
    // (length * 110) / 100 written so that it cannot overflow: length + length / 10.
    return std::max (length + (length / 31744) * 5 + 133, length + length / 10 + 128);
}

int ZipFile::compress (void* destination, uint64_t capacity, const void* source, uint64_t length)
{
    // zlib reads the capacity from destinationLength and overwrites it with the compressed length,
    // which is then dropped.
    uLongf destinationLength = capacity;
    // Z_DEFAULT_COMPRESSION lets zlib pick its level, and zlib's status comes back unchanged, for
    // example Z_BUF_ERROR when capacity is too small.
    return ::compress2 (static_cast<Bytef*> (destination), &destinationLength, static_cast<const Bytef*> (source),
                        static_cast<uLong> (length), Z_DEFAULT_COMPRESSION);
}

int ZipFile::uncompress (void* destination, uint64_t capacity, const void* source, uint64_t length)
{
    uLongf destinationLength = capacity;
    return ::uncompress (static_cast<Bytef*> (destination), &destinationLength, static_cast<const Bytef*> (source),
                         static_cast<uLong> (length));
}

//==============================================================================
uint32_t ZipFile::getNumEntriesInArchive (const String& archivePath)
{
    // Each static call opens its own reader, so naming n entries with these helpers opens the
    // archive n times.
    const ZipArchiveReader reader (archivePath.toCString());
    return reader.getNumEntries();
}

bool ZipFile::isDirectoryInArchive (const String& archivePath, uint32_t index)
{
    const ZipArchiveReader reader (archivePath.toCString());
    return reader.isDirectory (index);
}

String ZipFile::getEntryNameInArchive (const String& archivePath, int index)
{
    const ZipArchiveReader reader (archivePath.toCString());
    ZipArchiveReader::EntryDetails details;
    // A negative index is refused before the cast, where -1 would become 4294967295.
    if (index < 0 || ! reader.getDetails (static_cast<uint32_t> (index), details))
        return String::nullString;
    return textOf (details.name);
}

char* ZipFile::extractToMemory (const String& archivePath, const String& entryName, uint64_t& size)
{
    // Cleared first, so every early return leaves size at 0.
    size = 0;
    ZipArchiveReader reader (archivePath.toCString());
    // A null name skips the lookup, and a negative answer from locate counts as no match.
    const int64_t index = entryName.isNull() ? -1 : reader.locate (bytesOf (entryName));

    ZipArchiveReader::EntryDetails details;
    if (index < 0 || ! reader.getDetails (static_cast<uint32_t> (index), details) || details.uncompressedSize > maximumEntrySize)
        return nullptr;

    char* block = allocateBlock (details.uncompressedSize);
    if (block == nullptr || ! reader.extract (static_cast<uint32_t> (index), block, details.uncompressedSize))
    {
        std::free (block);
        return nullptr;
    }

    size = details.uncompressedSize;
    return block;
}

bool ZipFile::addFileToArchive (const String& archivePath, const String& nameInArchive, const void* data, uint64_t length)
{
    return ZipArchiveWriter::addEntry (archivePath.toCString(), bytesOf (nameInArchive), data, length, std::string(), 9);
}

bool ZipFile::addDirectoryToArchive (const String& archivePath, const String& directoryName)
{
    if (directoryName.isNull())
        return false;

    String name = directoryName;
    // The trailing slash marks the entry as a folder: "presets" is stored as "presets/", and
    // "presets/" is stored unchanged.
    if (! name.endsWith (String ("/")))
        name = name + "/";
    return ZipArchiveWriter::addEntry (archivePath.toCString(), bytesOf (name), nullptr, 0, "no comment", 9);
}
