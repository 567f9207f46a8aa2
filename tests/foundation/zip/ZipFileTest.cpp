/*
 * Drives a ZipFile object opened on an archive path: listing its central directory entries,
 * looking them up by name, and extracting them into folders or into a stream. Fixture archives
 * supply duplicate and case-colliding names, plus names that would leave the output folder. Other
 * archives are written with the static helpers and then patched field by field in their central
 * directory, so each test can check one refusal: overlapping data, wrong declared sizes, bad
 * checksums, or a file-size limit that makes writes fail. Refused entries report KO without
 * writing anything, while extractAll keeps going and reports failure at the end.
 */
#include "foundation/zip/ZipFile.h"

#include "ZipTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <utility>
#include <vector>

namespace
{
    String text (const std::string& bytes)
    {
        return String::fromBytes (bytes.data(), bytes.data() + bytes.size());
    }

    // Wraps a path in a File for the extraction calls.
    File folderFile (const std::string& path)
    {
        return File (text (path));
    }

    std::string fileText (const std::string& path)
    {
        const auto bytes = readFileBytes (path);
        return std::string (bytes.begin(), bytes.end());
    }

    /** An archive with the entries "a", "b" and "c", each holding its letter's text. */
    std::string threeEntryArchive (const TemporaryFolder& folder)
    {
        const std::string archive = folder / "three.zip";
        for (const std::string name : { "a", "b", "c" })
        {
            // Each entry holds "content of " plus its name, a space and 100 copies of its letter,
            // 113 bytes in all.
            const std::string content = "content of " + name + " " + std::string (100, name[0]);
            EXPECT_TRUE (ZipFile::addFileToArchive (text (archive), text (name), content.data(), content.size()));
        }
        return archive;
    }

    // Byte offsets of the compressed and uncompressed sizes within a central directory record.
    constexpr int compressedSizeField = 20;
    constexpr int uncompressedSizeField = 24;

    /** Files written beyond limit bytes fail for the life of this object. */
    class FileSizeLimit
    {
    public:
        // The limit applies to the whole process, so it must not outlive the test.
        explicit FileSizeLimit (rlim_t limit)
        {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the process.
            std::signal (SIGXFSZ, SIG_IGN);
            // The previous limits are saved so the destructor can put them back; only the soft
            // limit is lowered.
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit lowered = previous;
            lowered.rlim_cur = limit;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        ~FileSizeLimit()    { setrlimit (RLIMIT_FSIZE, &previous); }

    private:
        rlimit previous {};
    };
}

TEST (ZipFile, ListsTheEntriesOfTheCentralDirectory)
{
    ZipFile zip (text (fixturePath ("names.zip")));
    ASSERT_EQ (zip.getNumEntries(), 5);
    EXPECT_EQ (zip.getFile().getFullPathName().toStdString(), fixturePath ("names.zip"));

    // Central directory order, with the two twice.txt records kept as separate entries.
    const char* names[] = { "Readme.TXT", "readme.txt", "twice.txt", "twice.txt", "deep/er/file.bin" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (zip.getEntry (i)->getName().toStdString(), names[i]);
        EXPECT_EQ (zip.getEntry (i)->getIndex(), i);
        EXPECT_FALSE (zip.getEntry (i)->isDirectory());
    }

    const ZipFile::Entry& bin = *zip.getEntry (4);
    // file.bin holds 1024 bytes and is compressed with deflate, method 8.
    EXPECT_EQ (bin.getUncompressedSize(), 1024);
    EXPECT_LT (bin.getCompressedSize(), 1024);
    EXPECT_EQ (bin.getMethod(), 8);

    std::tm stamp {};
    stamp.tm_year = 120;
    stamp.tm_mon = 4;
    stamp.tm_mday = 17;
    stamp.tm_hour = 12;
    stamp.tm_min = 30;
    stamp.tm_sec = 10;
    // tm_isdst -1 lets mktime decide daylight saving, so the expected value is the stamp read as
    // local time, which is how getTime must interpret the stored time.
    stamp.tm_isdst = -1;
    EXPECT_EQ (bin.getTime(), static_cast<int64_t> (std::mktime (&stamp)));

    // Equality looks at more than the name: the two twice.txt entries share a name but are
    // unequal.
    EXPECT_TRUE (*zip.getEntry (0) == *zip.getEntry (0));
    EXPECT_TRUE (*zip.getEntry (2) != *zip.getEntry (3));
    EXPECT_EQ (zip.getEntries().getCount(), 5);
}

TEST (ZipFile, FindEntryMatchesExactBytesAndTakesTheFirst)
{
    ZipFile zip (text (fixturePath ("names.zip")));

    // findEntry compares bytes exactly, unlike extractToMemory. README.TXT matches nothing, and
    // twice.txt gives the first of its two records.
    EXPECT_EQ (zip.findEntry ("twice.txt"), zip.getEntry (2));
    EXPECT_EQ (zip.findEntry ("readme.txt"), zip.getEntry (1));
    EXPECT_EQ (zip.findEntry ("README.TXT"), ZipFile::noEntry);
    // A null name finds nothing.
    EXPECT_EQ (zip.findEntry (String()), ZipFile::noEntry);
}

TEST (ZipFile, ExtractEntryRefusesIndicesAndOutputPathsItCannotUse)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("names.zip")));
    const std::string plainFile = folder / "plain";
    writeFileBytes (plainFile, "x");

    // An index outside the five entries is refused, as is an output path that is a plain file or
    // empty.
    const struct { int index; std::string output; std::string message; } cases[] = {
        { -1, folder.path(), "Entry index out of bound" },
        { 5, folder.path(), "Entry index out of bound" },
        { 0, plainFile, "Output directory not valid" },
        { 0, "", "Output directory not valid" },      // not the root folder
    };

    for (const auto& c : cases)
    {
        const Result result = zip.extractEntry (c.index, folderFile (c.output));
        EXPECT_FALSE (result.success) << c.index << " " << c.output;
        EXPECT_EQ (result.message.toStdString(), c.message) << c.index << " " << c.output;
    }

    // extractAll refuses the empty path too, so nothing lands in the filesystem root.
    const Result all = zip.extractAll (folderFile (""));
    EXPECT_FALSE (all.success);
    EXPECT_EQ (all.message.toStdString(), "Output directory not valid");
    EXPECT_FALSE (pathExists ("/Readme.TXT"));
}

TEST (ZipFile, ExtractEntryMakesTheOutputFolderAndCutsLongerFiles)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("names.zip")));
    const std::string output = folder / "new/output";

    // The nested output folder does not exist yet and is created by the extraction.
    const Result first = zip.extractEntry (0, folderFile (output));
    EXPECT_TRUE (first.success) << first.message.toStdString();
    EXPECT_EQ (fileText (output + "/Readme.TXT"), "upper");

    // A 500-byte file already at the target is cut down to the entry's three bytes, leaving none
    // of the old bytes behind.
    writeFileBytes (output + "/twice.txt", std::vector<uint8_t> (500, 'z'));
    EXPECT_TRUE (zip.extractEntry (3, folderFile (output)).success);
    EXPECT_EQ (fileText (output + "/twice.txt"), "two");
}

TEST (ZipFile, EntriesInsideFoldersGetTheirParentFoldersFirst)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("names.zip")));

    // Entry 4 sits two folders deep, and both folders are created before the file is written.
    EXPECT_TRUE (zip.extractEntry (4, folderFile (folder.path())).success);
    const auto bytes = readFileBytes (folder / "deep/er/file.bin");
    ASSERT_EQ (bytes.size(), 1024u);
    // The fixture's bytes run 0 to 255 repeatedly, so every byte is checked against its index.
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ (bytes[i], static_cast<uint8_t> (i % 256));
}

TEST (ZipFile, FolderEntriesAreMadeOrSkipped)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "folders.zip";
    // Added without a slash, the folder entry is listed as sub/.
    ASSERT_TRUE (ZipFile::addDirectoryToArchive (text (archive), "sub"));
    const std::string content = "inside";
    ASSERT_TRUE (ZipFile::addFileToArchive (text (archive), "sub/file.txt", content.data(), content.size()));

    ZipFile zip (text (archive));
    ASSERT_EQ (zip.getNumEntries(), 2);
    EXPECT_TRUE (zip.getEntry (0)->isDirectory());
    EXPECT_EQ (zip.getEntry (0)->getName().toStdString(), "sub/");

    const std::string output = folder / "out";
    const Result made = zip.extractEntry (0, folderFile (output));
    EXPECT_TRUE (made.success);
    EXPECT_EQ (made.message.toStdString(), "OK");

    // Making the same folder again still succeeds, with a message that tells the two cases apart.
    const Result again = zip.extractEntry (0, folderFile (output));
    EXPECT_TRUE (again.success);
    EXPECT_EQ (again.message.toStdString(), "Directory already exists");

    const Result all = zip.extractAll (folderFile (output));
    EXPECT_TRUE (all.success);
    // extractAll reports success with a null message, not the OK of a single entry.
    EXPECT_TRUE (all.message.isNull());
    EXPECT_EQ (fileText (output + "/sub/file.txt"), "inside");
}

TEST (ZipFile, NamesThatLeaveTheOutputFolderAreNeverWritten)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("unsafe-names.zip")));
    ASSERT_EQ (zip.getNumEntries(), 6);
    const std::string output = folder / "out/inner";
    ASSERT_FALSE (pathExists ("/abs"));

    // Entries 1 to 4 are refused one by one, and none of the paths checked below is created.
    for (int index : { 1, 2, 3, 4 })
    {
        const Result refused = zip.extractEntry (index, folderFile (output));
        EXPECT_FALSE (refused.success) << zip.getEntry (index)->getName().toStdString();
        EXPECT_EQ (refused.message.toStdString(), "KO");
    }

    // extractAll goes on past the refused entries and writes first.txt and last.txt, but reports
    // failure with a null message.
    const Result all = zip.extractAll (folderFile (output));
    EXPECT_FALSE (all.success);
    EXPECT_TRUE (all.message.isNull());

    EXPECT_EQ (fileText (output + "/first.txt"), "first");
    EXPECT_EQ (fileText (output + "/last.txt"), "last");
    EXPECT_FALSE (pathExists (folder / "out/evil"));
    EXPECT_FALSE (pathExists (folder / "out/evil2"));
    EXPECT_FALSE (pathExists (folder / "evil"));
    EXPECT_FALSE (pathExists (output + "/abs"));
    EXPECT_FALSE (pathExists ("/abs"));
    EXPECT_FALSE (pathExists (output + "/sub"));
}

TEST (ZipFile, AStrayLeadByteDoesNotHideAParentStep)
{
    // Names are raw bytes: a byte that opens a multi-byte character must not swallow the ".."
    // after it when the name is checked.
    const TemporaryFolder folder;
    const std::string archive = folder / "lead-byte.zip";
    // Neither name would leave the output folder once resolved, yet both are refused because each
    // holds a .. step.
    for (const std::string name : { "\xF0/../x", "y\xF0/.." })
        ASSERT_TRUE (ZipFile::addFileToArchive (text (archive), text (name), "data", 4));

    ZipFile zip (text (archive));
    ASSERT_EQ (zip.getNumEntries(), 2);
    const std::string output = folder / "out";
    for (int index : { 0, 1 })
        EXPECT_EQ (zip.extractEntry (index, folderFile (output)).message.toStdString(), "KO") << index;

    EXPECT_FALSE (zip.extractAll (folderFile (output)).success);
    EXPECT_FALSE (pathExists (output + "/x"));
    EXPECT_FALSE (pathExists (output + "/y\xF0"));
}

TEST (ZipFile, EntriesInFoldersWhoseNamesAreNotUtf8AreExtracted)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "latin1.zip";
    // Each entry's content is its own name, so the check below also proves which file landed
    // where.
    for (const std::string name : { "caf\xE9/a.txt", "\xF0/b.txt", "d\xE2\x82/c.txt" })
        ASSERT_TRUE (ZipFile::addFileToArchive (text (archive), text (name), name.data(), name.size()));

    ZipFile zip (text (archive));
    const std::string output = folder / "out";
    // Folder names that are not valid UTF-8 are created with their bytes unchanged.
    EXPECT_TRUE (zip.extractAll (folderFile (output)).success);

    for (const std::string name : { "caf\xE9/a.txt", "\xF0/b.txt", "d\xE2\x82/c.txt" })
        EXPECT_EQ (fileText (output + "/" + name), name);
}

TEST (ZipFile, EntriesWhoseBytesOverlapAreRefused)
{
    constexpr int crcField = 16, localHeaderOffsetField = 42;
    const TemporaryFolder folder;

    // "c" becomes a second record of "a", sizes and checksum included.
    const std::string twice = threeEntryArchive (folder);
    // Copying a's checksum, sizes and header offset into c's record makes both records describe
    // the same bytes, so both are refused.
    for (int field : { crcField, compressedSizeField, uncompressedSizeField, localHeaderOffsetField })
        setCentralField32 (twice, 2, field, centralField32 (twice, 0, field));

    // "a" claims its compressed bytes run on into "b", which keeps its own.
    const TemporaryFolder otherFolder;
    const std::string runOn = threeEntryArchive (otherFolder);
    // 40 extra bytes of compressed size make a's data run on into the bytes that follow it, while
    // b's record is unchanged.
    setCentralField32 (runOn, 0, compressedSizeField, centralField32 (runOn, 0, compressedSizeField) + 40);

    // b is extracted in both archives, showing that extractAll continues past a refused entry.
    for (const auto& [archive, refused] : { std::pair { twice, std::vector<int> { 0, 2 } }, std::pair { runOn, std::vector<int> { 0 } } })
    {
        ZipFile zip (text (archive));
        const std::string output = archive + ".out";
        for (int index : refused)
            EXPECT_EQ (zip.extractEntry (index, folderFile (output)).message.toStdString(), "KO") << archive << " " << index;

        EXPECT_FALSE (zip.extractAll (folderFile (output)).success) << archive;
        for (int index : refused)
            EXPECT_FALSE (pathExists (output + "/" + zip.getEntry (index)->getName().toStdString())) << archive << " " << index;
        EXPECT_TRUE (pathExists (output + "/b")) << archive;
    }
}

TEST (ZipFile, NamesBeyondAsciiCarryTheUtf8Flag)
{
    const TemporaryFolder folder;
    const std::string archive = folder / "names.zip";
    for (const std::string name : { "plain.txt", "caf\xC3\xA9.txt" })
        ASSERT_TRUE (ZipFile::addFileToArchive (text (archive), text (name), "x", 1));

    constexpr int flagsField = 8;
    // Bit 0x0800 of the flags is set only for the name with bytes beyond ASCII.
    EXPECT_EQ (centralField32 (archive, 0, flagsField) & 0x0800, 0u);
    EXPECT_EQ (centralField32 (archive, 1, flagsField) & 0x0800, 0x0800u);

    // Python's zipfile decodes each name according to that flag. Printing the joined names as hex
    // of their UTF-8 form makes any wrong decoding show up as a different string.
    const CommandOutput listed = runCommand ("python3 -c 'import sys, zipfile; print(\"|\".join(zipfile.ZipFile(sys.argv[1]).namelist()).encode(\"utf-8\").hex())' " + archive);
    ASSERT_EQ (listed.status, 0);
    EXPECT_EQ (listed.text, "706c61696e2e7478747c636166c3a92e747874\n");
}

TEST (ZipFile, ListPositionsMapToTheirOwnArchiveEntries)
{
    const TemporaryFolder folder;
    const std::string archive = threeEntryArchive (folder);
    // An impossible compressed size drops b from the listing, so list position 1 now holds c,
    // whose getIndex still reports its archive position 2.
    setCentralField32 (archive, 1, compressedSizeField, 0xFFFFFFFF);   // "b" becomes unreadable

    ZipFile zip (text (archive));
    ASSERT_EQ (zip.getNumEntries(), 2);
    EXPECT_EQ (zip.getEntry (1)->getName().toStdString(), "c");
    EXPECT_EQ (zip.getEntry (1)->getIndex(), 2);

    const std::string one = folder / "one";
    // extractEntry takes the list position, so 1 extracts c and nothing is written for b.
    EXPECT_TRUE (zip.extractEntry (1, folderFile (one)).success);
    EXPECT_EQ (fileText (one + "/c"), "content of c " + std::string (100, 'c'));
    EXPECT_FALSE (pathExists (one + "/b"));

    const std::string all = folder / "all";
    EXPECT_TRUE (zip.extractAll (folderFile (all)).success);
    EXPECT_EQ (fileText (all + "/a"), "content of a " + std::string (100, 'a'));
    EXPECT_EQ (fileText (all + "/c"), "content of c " + std::string (100, 'c'));

    MemoryOutput memory;
    // extractEntryTo uses the same list position.
    EXPECT_TRUE (zip.extractEntryTo (1, memory).success);
    EXPECT_EQ (std::string (memory.bytes.begin(), memory.bytes.end()), "content of c " + std::string (100, 'c'));
}

TEST (ZipFile, EntriesLargerThanDeclaredOrThanTheBoundAreRefused)
{
    // Declared uncompressed sizes that are absurdly large, smaller than the real 113 bytes, or
    // larger than them are all refused.
    const struct { uint32_t declared; const char* why; } cases[] = {
        { 0xFFFFFFF0u, "beyond the bound" },
        { 10, "more data than declared" },
        { 500, "less data than declared" },
    };

    for (const auto& c : cases)
    {
        const TemporaryFolder folder;
        const std::string archive = threeEntryArchive (folder);
        // Only a's record is changed; b and c remain valid.
        setCentralField32 (archive, 0, uncompressedSizeField, c.declared);

        ZipFile zip (text (archive));
        ASSERT_EQ (zip.getNumEntries(), 3) << c.why;
        const std::string output = folder / "out";
        const Result result = zip.extractEntry (0, folderFile (output));
        EXPECT_FALSE (result.success) << c.why;
        EXPECT_EQ (result.message.toStdString(), "KO") << c.why;
        EXPECT_FALSE (pathExists (output + "/a")) << c.why;

        // Starts at 1 so the check proves a refused extraction resets size to 0.
        uint64_t size = 1;
        EXPECT_EQ (ZipFile::extractToMemory (text (archive), "a", size), nullptr) << c.why;
        EXPECT_EQ (size, 0u);

        EXPECT_FALSE (zip.extractAll (folderFile (output)).success) << c.why;
        // extractAll still writes b despite the refused a.
        EXPECT_TRUE (pathExists (output + "/b")) << c.why;
    }
}

TEST (ZipFile, DamagedChecksumsAreNotWritten)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("bad-crc.zip")));
    ASSERT_EQ (zip.getNumEntries(), 2);

    const Result bad = zip.extractEntry (0, folderFile (folder.path()));
    EXPECT_FALSE (bad.success);
    EXPECT_EQ (bad.message.toStdString(), "KO");
    // The bad entry leaves no file behind, not even a partial one.
    EXPECT_FALSE (pathExists (folder / "data.txt"));
    EXPECT_TRUE (zip.extractEntry (1, folderFile (folder.path())).success);
}

TEST (ZipFile, FailureOfTheLastBytesIsReported)
{
    const TemporaryFolder folder;
    ZipFile zip (text (fixturePath ("names.zip")));
    const std::string output = folder / "out";

    // The 1024 bytes wait in the file buffer until the end, then meet the size limit.
    const FileSizeLimit limit (100);
    const Result result = zip.extractEntry (4, folderFile (output));
    EXPECT_FALSE (result.success);
    EXPECT_FALSE (zip.extractAll (folderFile (output)).success);
}

TEST (ZipFile, AnUnreadableArchiveListsNothingAndExtractsNothing)
{
    const TemporaryFolder folder;
    // A missing file opens as an archive with no entries.
    ZipFile zip (text (folder / "missing.zip"));
    EXPECT_EQ (zip.getNumEntries(), 0);

    const std::string output = folder / "made";
    // With nothing listed, extractAll fails with KO and does not even create the output folder.
    const Result all = zip.extractAll (folderFile (output));
    EXPECT_FALSE (all.success);
    EXPECT_EQ (all.message.toStdString(), "KO");
    EXPECT_FALSE (pathExists (output));

    // Index 0 is out of range in an empty list.
    EXPECT_EQ (zip.extractEntry (0, folderFile (output)).message.toStdString(), "Entry index out of bound");

    // The extra parentheses make this a variable definition rather than a function declaration.
    ZipFile unnamed ((String()));
    EXPECT_EQ (unnamed.getNumEntries(), 0);
}

TEST (ZipFile, ExtractEntryToAStream)
{
    ZipFile zip (text (fixturePath ("names.zip")));

    MemoryOutput memory;
    const Result written = zip.extractEntryTo (2, memory);
    EXPECT_TRUE (written.success);
    EXPECT_EQ (std::string (memory.bytes.begin(), memory.bytes.end()), "one");

    // Out-of-range positions give KO here, unlike extractEntry's out-of-bound message.
    EXPECT_EQ (zip.extractEntryTo (5, memory).message.toStdString(), "KO");
    EXPECT_EQ (zip.extractEntryTo (-1, memory).message.toStdString(), "KO");

    // A one-byte destination makes the write fail, and the result carries the destination's
    // message.
    MemoryOutput failing (1);
    const Result refused = zip.extractEntryTo (2, failing);
    EXPECT_FALSE (refused.success);
    EXPECT_EQ (refused.message.toStdString(), "No space left on device");
}
