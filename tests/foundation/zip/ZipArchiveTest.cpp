/*
 * Checks the static archive helpers of ZipFile and the archives they write. Buffer compression is
 * compared with fixture output, entries are appended one call at a time, and the listing and
 * extraction-to-memory queries are called with an archive path. Written archives are checked with
 * the unzip and zipinfo tools and read back through a ZipFile object, and fixture archives supply
 * case-colliding names and a bad checksum. The last test damages a valid archive's end record,
 * central directory records and data offsets byte by byte. It then requires that the queries
 * refuse without crashing and that a refused append leaves the damaged file untouched.
 */
#include "foundation/zip/ZipFile.h"

#include "ZipTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
    // Builds a String from the raw bytes of bytes; it is used for archive paths and entry names
    // alike.
    String text (const std::string& bytes)
    {
        return String::fromBytes (bytes.data(), bytes.data() + bytes.size());
    }

    // Adds content as one entry, creating the archive if it does not exist yet, which the tests
    // that start from an empty folder rely on.
    bool addText (const std::string& archive, const std::string& name, const std::string& content)
    {
        return ZipFile::addFileToArchive (text (archive), text (name), content.data(), content.size());
    }

    std::string memoryEntry (const std::string& archive, const std::string& name)
    {
        // Starts at 99 so that the check below proves a failed extraction resets size to 0 instead
        // of leaving it untouched.
        uint64_t size = 99;
        char* block = ZipFile::extractToMemory (text (archive), text (name), size);
        if (block == nullptr)
        {
            EXPECT_EQ (size, 0u);
            return "<none>";
        }
        std::string result (block, size);
        // The block returned by extractToMemory is released with free, so the caller owns it.
        std::free (block);
        return result;
    }
}

TEST (ZipArchive, CompressBoundIsTheWorstCaseFormula)
{
    // Expected bounds for a spread of lengths, including zero. The buffer test below sizes its
    // output with this bound.
    const struct { uint64_t length, bound; } cases[] = {
        { 0, 133 }, { 100, 238 }, { 1000, 1228 }, { 31744, 35046 }, { 1000000, 1100128 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZipFile::compressBound (c.length), c.bound) << c.length;
}

TEST (ZipArchive, BufferCompressionAgreesWithPythonsZlib)
{
    const auto plain = readFileBytes (fixturePath ("plain.txt"));
    const auto fromPython = readFileBytes (fixturePath ("plain.txt.default.zlib"));

    // Sized by compressBound so compression cannot run out of room. The buffer is longer than the
    // result, which is why only the fixture's length is compared.
    std::vector<uint8_t> packed (ZipFile::compressBound (plain.size()), 0);
    ASSERT_EQ (ZipFile::compress (packed.data(), packed.size(), plain.data(), plain.size()), Z_OK);
    EXPECT_TRUE (std::equal (fromPython.begin(), fromPython.end(), packed.begin()));

    // The compressed length is not handed back: inflating stops at the end of the data.
    std::vector<uint8_t> unpacked (plain.size());
    EXPECT_EQ (ZipFile::uncompress (unpacked.data(), unpacked.size(), packed.data(), packed.size()), Z_OK);
    EXPECT_EQ (unpacked, plain);

    std::fill (unpacked.begin(), unpacked.end(), 0);
    // The fixture from Python inflates to the same bytes.
    EXPECT_EQ (ZipFile::uncompress (unpacked.data(), unpacked.size(), fromPython.data(), fromPython.size()), Z_OK);
    EXPECT_EQ (unpacked, plain);

    std::vector<uint8_t> tooSmall (plain.size() / 2);
    // Half the needed space makes uncompress report Z_BUF_ERROR rather than a partial success.
    EXPECT_EQ (ZipFile::uncompress (tooSmall.data(), tooSmall.size(), fromPython.data(), fromPython.size()), Z_BUF_ERROR);

    std::vector<uint8_t> tiny (10);
    // A 10-byte destination is too small for compress as well.
    EXPECT_EQ (ZipFile::compress (tiny.data(), tiny.size(), plain.data(), plain.size()), Z_BUF_ERROR);
}

TEST (ZipArchive, WrittenArchivesPassUnzipsTest)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "made.zip";
    const auto plain = readFileBytes (fixturePath ("plain.txt"));

    // The first call creates the archive, and each later call appends to it.
    EXPECT_TRUE (ZipFile::addFileToArchive (text (archive), "plain.txt", plain.data(), plain.size()));
    EXPECT_TRUE (addText (archive, "abc", "abc"));                 // short: stored
    EXPECT_TRUE (addText (archive, "empty.txt", ""));
    // A directory named without a trailing slash is stored with one, as the name check below shows
    // for entry 3.
    EXPECT_TRUE (ZipFile::addDirectoryToArchive (text (archive), "a"));
    EXPECT_TRUE (ZipFile::addDirectoryToArchive (text (archive), "b/"));
    EXPECT_TRUE (addText (archive, "b/inner.txt", "inside b"));

    // unzip -t reads every entry and checks its checksum; both the exit status 0 and the summary
    // line are required.
    const auto tested = runCommand ("unzip -t '" + archive + "'");
    EXPECT_EQ (tested.status, 0) << tested.text;
    EXPECT_NE (tested.text.find ("No errors detected"), std::string::npos) << tested.text;

    const auto listing = runCommand ("zipinfo -v '" + archive + "'");
    EXPECT_EQ (listing.status, 0) << listing.text;
    size_t comments = 0;
    // Counts every occurrence of the comment text in the verbose listing. Entry 3's comment is
    // checked below to be this same text.
    for (size_t at = listing.text.find ("no comment"); at != std::string::npos; at = listing.text.find ("no comment", at + 1))
        ++comments;
    EXPECT_EQ (comments, 2u) << listing.text;

    // Indices in these path-based queries start at 0. Index 6 is past the last entry and reads as
    // not a directory.
    EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (archive)), 6u);
    EXPECT_EQ (ZipFile::getEntryNameInArchive (text (archive), 3).toStdString(), "a/");
    EXPECT_EQ (ZipFile::getEntryNameInArchive (text (archive), 4).toStdString(), "b/");
    EXPECT_TRUE (ZipFile::isDirectoryInArchive (text (archive), 3));
    EXPECT_TRUE (ZipFile::isDirectoryInArchive (text (archive), 4));
    EXPECT_FALSE (ZipFile::isDirectoryInArchive (text (archive), 5));
    EXPECT_FALSE (ZipFile::isDirectoryInArchive (text (archive), 6));

    ZipFile zip (text (archive));
    ASSERT_EQ (zip.getNumEntries(), 6);
    // Method 8 is deflate, used for the text fixture, and 0 is stored, used for the three-byte
    // entry.
    EXPECT_EQ (zip.getEntry (0)->getMethod(), 8);
    EXPECT_EQ (zip.getEntry (1)->getMethod(), 0);
    EXPECT_EQ (zip.getEntry (3)->getComment().toStdString(), "no comment");
    // The stored CRC must equal zlib's crc32 of the plain bytes.
    EXPECT_EQ (zip.getEntry (0)->getCrc(), static_cast<int64_t> (crc32 (0, plain.data(), static_cast<uInt> (plain.size()))));
    // The entry's time must lie within 5 seconds of the clock, so it reflects when the entry was
    // written.
    EXPECT_NEAR (static_cast<double> (zip.getEntry (0)->getTime()), static_cast<double> (std::time (nullptr)), 5.0);
}

TEST (ZipArchive, DirectoryEntriesCarryTheFolderAttribute)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "folders.zip";
    ASSERT_TRUE (ZipFile::addDirectoryToArchive (text (archive), "a"));

    const auto listing = runCommand ("zipinfo '" + archive + "'");
    EXPECT_NE (listing.text.find ("drwx"), std::string::npos) << listing.text;

    // Offset 38 of the first central record holds the external attributes, where bit 0x10 marks a
    // folder.
    EXPECT_EQ (centralField32 (archive, 0, 38) & 0x10, 0x10u);
}

TEST (ZipArchive, WriterRefusesNamesOutsideItsRules)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "rules.zip";

    // Absolute paths, backslashes, drive prefixes and empty names are all refused before anything
    // is written, so the archive is never created.
    const char* refused[] = { "/absolute", "back\\slash", "c:drive", "" };
    for (const char* name : refused)
        EXPECT_FALSE (addText (archive, name, "data")) << name;
    EXPECT_FALSE (pathExists (archive));

    // A name ending in a slash marks a directory and cannot carry data.
    EXPECT_FALSE (addText (archive, "folder/", "data in a folder entry"));
    EXPECT_FALSE (ZipFile::addDirectoryToArchive (text (archive), String()));
    EXPECT_FALSE (ZipFile::addFileToArchive (String(), "name", "data", 4));
    // A nested name with forward slashes is accepted, and it is the only entry the archive ends up
    // with.
    EXPECT_TRUE (addText (archive, "fine/name.txt", "data"));
    EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (archive)), 1u);
}

TEST (ZipArchive, AFileThatIsNoArchiveIsLeftAlone)
{
    const TemporaryFolder folder;
    const std::string notAnArchive = folder / "notes.txt";
    const std::vector<uint8_t> content { 'p', 'l', 'a', 'i', 'n' };
    writeFileBytes (notAnArchive, content);

    // Appending to a file that is not a zip archive fails instead of overwriting it, and its bytes
    // stay the same.
    EXPECT_FALSE (addText (notAnArchive, "entry", "data"));
    EXPECT_FALSE (ZipFile::addDirectoryToArchive (text (notAnArchive), "dir"));
    EXPECT_EQ (readFileBytes (notAnArchive), content);
    EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (notAnArchive)), 0u);
}

TEST (ZipArchive, PathQueriesOnMissingArchivesAndIndices)
{
    const TemporaryFolder folder;
    const std::string missing = folder / "missing.zip";

    EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (missing)), 0u);
    EXPECT_FALSE (ZipFile::isDirectoryInArchive (text (missing), 0));
    // A missing archive gives a null name, not an empty one.
    EXPECT_TRUE (ZipFile::getEntryNameInArchive (text (missing), 0).isNull());
    EXPECT_EQ (memoryEntry (missing, "x"), "<none>");

    const std::string names = fixturePath ("names.zip");
    // names.zip has five entries, so 5 and -1 are both out of range.
    EXPECT_TRUE (ZipFile::getEntryNameInArchive (text (names), 5).isNull());
    EXPECT_TRUE (ZipFile::getEntryNameInArchive (text (names), -1).isNull());
    EXPECT_FALSE (ZipFile::isDirectoryInArchive (text (names), 99));
}

TEST (ZipArchive, ExtractionIntoMemoryFindsNamesIgnoringCase)
{
    const std::string names = fixturePath ("names.zip");

    // Lookup ignores case and returns the first match in directory order, so readme.txt also finds
    // Readme.TXT, which comes first.
    EXPECT_EQ (memoryEntry (names, "Readme.TXT"), "upper");
    EXPECT_EQ (memoryEntry (names, "README.TXT"), "upper");     // the first of the two that match
    EXPECT_EQ (memoryEntry (names, "readme.txt"), "upper");
    // Of two entries with the same name, the first wins.
    EXPECT_EQ (memoryEntry (names, "twice.txt"), "one");
    EXPECT_EQ (memoryEntry (names, "deep/er/file.bin").size(), 1024u);
    EXPECT_EQ (memoryEntry (names, "missing.txt"), "<none>");
    // An empty name matches nothing.
    EXPECT_EQ (memoryEntry (names, ""), "<none>");
}

TEST (ZipArchive, ExtractionIntoMemoryChecksTheCrc)
{
    // An entry whose data fails its CRC is not handed back, while the other entry in the same
    // archive is.
    EXPECT_EQ (memoryEntry (fixturePath ("bad-crc.zip"), "data.txt"), "<none>");
    EXPECT_EQ (memoryEntry (fixturePath ("bad-crc.zip"), "good.txt"), "fine");
}

TEST (ZipArchive, AppendingKeepsEarlierEntries)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "grow.zip";

    // Entry i holds i*100 copies of the letter 'a'+i, so entry0 is empty and entry19 is 1900
    // bytes.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (addText (archive, "entry" + std::to_string (i), std::string (static_cast<size_t> (i * 100), static_cast<char> ('a' + i))));

    EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (archive)), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (memoryEntry (archive, "entry" + std::to_string (i)), std::string (static_cast<size_t> (i * 100), static_cast<char> ('a' + i)));

    // unzip -tq checks the grown archive quietly; only its exit status is used.
    EXPECT_EQ (runCommand ("unzip -tq '" + archive + "'").status, 0);
}

TEST (ZipArchive, DamagedDirectoriesAndOffsetsAreRefusedWithoutCrashing)
{
    const TemporaryFolder folder;
    const std::string original = folder / "original.zip";
    ASSERT_TRUE (addText (original, "one.txt", std::string (300, 'x')));
    ASSERT_TRUE (addText (original, "two.txt", "second"));
    const auto bytes = readFileBytes (original);
    const size_t endRecord = bytes.size() - 22;     // no archive comment
    // Confirms the end record starts 22 bytes before the file's end, as every offset below
    // assumes.
    ASSERT_EQ (bytes[endRecord + 2], 5);

    // Little-endian writers, matching the byte order of zip fields.
    const auto put16 = [] (std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t (v); b[at + 1] = uint8_t (v >> 8); };
    const auto put32 = [&] (std::vector<uint8_t>& b, size_t at, uint32_t v) { put16 (b, at, v); put16 (b, at + 2, v >> 16); };

    // Damage to the directory itself leaves an archive that lists nothing.
    const struct { const char* what; std::function<void (std::vector<uint8_t>&)> damage; } unreadable[] = {
        { "huge entry count", [&] (auto& b) { put16 (b, endRecord + 8, 0xFFFF); put16 (b, endRecord + 10, 0xFFFF); } },
        { "counts disagree", [&] (auto& b) { put16 (b, endRecord + 8, 1); } },
        { "directory beyond the end record", [&] (auto& b) { put32 (b, endRecord + 16, 0xFFFFFF00); } },
        { "directory longer than the file", [&] (auto& b) { put32 (b, endRecord + 12, 0x7FFFFFFF); } },
        { "truncated directory", [&] (auto& b) { b.erase (b.begin() + static_cast<long> (endRecord) - 20, b.begin() + static_cast<long> (endRecord)); } },
        { "name longer than its record", [&] (auto& b) { put16 (b, centralRecordOffset (b, 1) + 28, 0xFFFF); } },
        { "no end record", [&] (auto& b) { b.resize (endRecord); } },
    };

    for (const auto& c : unreadable)
    {
        // Each case starts from a fresh copy of the intact bytes, so damage never accumulates
        // across cases.
        auto damaged = bytes;
        c.damage (damaged);
        const std::string archive = folder / "damaged.zip";
        writeFileBytes (archive, damaged);

        EXPECT_EQ (ZipFile::getNumEntriesInArchive (text (archive)), 0u) << c.what;
        EXPECT_EQ (memoryEntry (archive, "two.txt"), "<none>") << c.what;
        ZipFile zip (text (archive));
        EXPECT_EQ (zip.getNumEntries(), 0) << c.what;
        // Appending to a damaged archive is refused and must leave its bytes exactly as they were
        // written.
        EXPECT_FALSE (addText (archive, "three.txt", "more")) << c.what;
        EXPECT_EQ (readFileBytes (archive), damaged) << c.what;
    }

    // Damage to where an entry's data lies leaves it listed but not extractable.
    const struct { const char* what; int field; uint32_t value; } unextractable[] = {
        { "local header beyond the file", 42, 0x7FFFFF00 },
        { "local header inside the directory", 42, static_cast<uint32_t> (endRecord - 10) },
        { "compressed size beyond the data", 20, 0x00FFFFFF },
        { "unknown method", 10, 99 },
    };

    for (const auto& c : unextractable)
    {
        const std::string archive = folder / "misplaced.zip";
        // The archive is restored from the intact bytes before each case, then read back and
        // damaged in memory.
        writeFileBytes (archive, bytes);
        auto damaged = readFileBytes (archive);
        // Offsets count from the start of entry 0's central record: 42 is where its local header
        // lies, 20 its compressed size and 10 its method.
        const size_t record = centralRecordOffset (damaged, 0) + static_cast<size_t> (c.field);
        // The method field is 16 bits wide, so it is written with put16; the other fields are
        // 32-bit.
        if (c.field == 10)
            put16 (damaged, record, c.value);
        else
            put32 (damaged, record, c.value);
        writeFileBytes (archive, damaged);

        ZipFile zip (text (archive));
        ASSERT_EQ (zip.getNumEntries(), 2) << c.what;
        MemoryOutput memory;
        // Only entry 0 is damaged. Its extraction fails with KO and writes nothing, while entry 1
        // still extracts.
        EXPECT_EQ (zip.extractEntryTo (0, memory).message.toStdString(), "KO") << c.what;
        EXPECT_TRUE (memory.bytes.empty()) << c.what;
        EXPECT_EQ (memoryEntry (archive, "one.txt"), "<none>") << c.what;
        EXPECT_EQ (memoryEntry (archive, "two.txt"), "second") << c.what;
    }
}
