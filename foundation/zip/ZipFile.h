#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/OwnedPointersArray.h"
#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "foundation/files/File.h"
#include "foundation/files/OutputStream.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <memory>

class ZipArchiveReader;

/**
    A read-only view of a zip archive on disk: its entries are listed once, at construction, and
    can be extracted into a folder or into any OutputStream. Static members work on an archive
    named by its path without a ZipFile (counting, naming, extracting into memory, adding
    entries in place) and on plain buffers (zlib compress and uncompress).

        ZipFile archive (File ("${documents}/Banks.zip"));
        for (int i = 0; i < archive.getNumEntries(); ++i)
            names.add (archive.getEntry (i)->getName());
        Result result = archive.extractAll (File ("${temp}/Banks"));

    Extraction writes only inside the output folder: names that are absolute or climb out of it
    with ".." are refused. Each entry is expanded whole in memory, at most maximumEntrySize
    bytes, and its CRC-32 is checked before anything is written; entries whose bytes overlap
    another's are refused. An archive that cannot be read extracts nothing and fails.
*/
class ZipFile : private Uncopyable
{
public:
    /** One entry of the archive, as its central directory describes it. */
    class Entry
    {
    public:
        /** The directory test through the owner's archive: a name ending in "/" or the MS-DOS
            directory attribute. False when the archive cannot be read. */
        bool isDirectory() const;

        /** The entry's position in the archive (its list position differs when an entry before
            it could not be read). */
        int32_t getIndex() const noexcept             { return index; }
        const String& getName() const noexcept        { return name; }
        const String& getComment() const noexcept     { return comment; }
        int64_t getUncompressedSize() const noexcept  { return uncompressedSize; }
        int64_t getCompressedSize() const noexcept    { return compressedSize; }
        int64_t getCrc() const noexcept               { return crc; }
        int32_t getMethod() const noexcept            { return method; }
        /** Modification time in seconds since 1970. */
        int64_t getTime() const noexcept              { return time; }

        /** The same entry object. */
        bool operator== (const Entry& other) const noexcept   { return this == &other; }
        bool operator!= (const Entry& other) const noexcept   { return this != &other; }

    private:
        friend class ZipFile;
        Entry() = default;

        const ZipFile* owner = nullptr;
        int32_t index = 0;
        String name;
        String comment;
        int64_t uncompressedSize = 0;
        int64_t compressedSize = 0;
        int64_t crc = 0;
        int32_t method = 0;
        int64_t time = 0;
    };

    /** Largest expanded entry that extraction accepts; a larger declared size is refused before
        anything is allocated. */
    static constexpr uint64_t maximumEntrySize = 1ull << 30;

    /** Most bytes that one extractAll writes in all; an entry that would go beyond it is not
        written and the extraction fails, so that a small archive cannot fill the disk. */
    static constexpr uint64_t maximumExtractedTotal = 4ull << 30;

    /** What findEntry answers when no entry matches. */
    static Entry* const noEntry;

    //==============================================================================
    /** Keeps the path as it is and lists the archive's entries; an archive that cannot be read
        lists none. */
    explicit ZipFile (const File& archive);
    explicit ZipFile (const String& archivePath);
    virtual ~ZipFile();

    const File& getFile() const noexcept                      { return path; }
    int32_t getNumEntries() const noexcept                     { return entries.getCount(); }
    /** The index must lie below getNumEntries(). */
    Entry* getEntry (int index) const noexcept                 { return entries[index]; }
    const OwnedPointersArray<Entry, ObjectAllocator>& getEntries() const noexcept { return entries; }

    /** The first entry whose name has exactly these bytes; noEntry when none (or name is null). */
    Entry* findEntry (const String& name) const;

    /** Extracts the entry at list position index into the folder (made when missing):
        "Entry index out of bound", "Output directory not valid" for an empty path or one that is
        not a folder, "KO" when the entry cannot be read or its name would leave the folder;
        otherwise the outcome of making the folder or writing the file (including its last
        bytes). */
    Result extractEntry (int index, const File& outputDirectory);

    /** Extracts every entry, going on after a failure; a failure has an empty message. Folders
        that already exist are skipped. */
    Result extractAll (const File& outputDirectory);

    /** Writes the entry at list position index into destination: its status, or "KO". */
    Result extractEntryTo (int index, OutputStream& destination);

    //==============================================================================
    /** The worst-case deflated size of length bytes. */
    static uint64_t compressBound (uint64_t length) noexcept;

    /** zlib's compress at the default level: its status, 0 on success. The compressed length
        is not handed back; inflating stops by itself at the end of the data. */
    static int compress (void* destination, uint64_t capacity, const void* source, uint64_t length);

    /** zlib's uncompress: its status, 0 on success. */
    static int uncompress (void* destination, uint64_t capacity, const void* source, uint64_t length);

    /** Entry count, or 0 when the archive cannot be read. */
    static uint32_t getNumEntriesInArchive (const String& archivePath);
    static bool isDirectoryInArchive (const String& archivePath, uint32_t index);
    /** The stored name, or the null String. */
    static String getEntryNameInArchive (const String& archivePath, int index);

    /** The entry found by name, ignoring case, expanded into a block the caller frees with
        free(); null and size 0 on any failure. */
    static char* extractToMemory (const String& archivePath, const String& entryName, uint64_t& size);

    /** Adds a file entry, deflated at the best level, creating the archive when missing. */
    static bool addFileToArchive (const String& archivePath, const String& nameInArchive, const void* data, uint64_t length);

    /** Adds a folder entry ("/" appended when missing) with the comment "no comment". */
    static bool addDirectoryToArchive (const String& archivePath, const String& directoryName);

private:
    void load();
    /** False for an empty path or one that is not a folder; a missing folder is made. */
    static bool prepareOutputDirectory (const File& outputDirectory);
    /** The entry's bytes in a block to free(), or null. */
    char* extractIntoMemory (const Entry& entry);
    Result writeEntry (const Entry& entry, const File& outputDirectory, bool skipExistingFolder);

    File path;
    OwnedPointersArray<Entry, ObjectAllocator> entries;
    std::unique_ptr<ZipArchiveReader> archive;
};
