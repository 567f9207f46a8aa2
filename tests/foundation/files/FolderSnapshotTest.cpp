/*
 * Tests how FolderSnapshot::read lists a folder and when isCurrent accepts that listing for a
 * path. The listing starts with "." and "..", then folders (links to folders included), then
 * files, each group ordered by name with case ignored. Each entry carries its File. isCurrent must
 * be false for anything that is not a folder, for another folder, for any change made after
 * reading, and for a folder changed just before it was read. age sets a folder's modification time
 * back so that the folder counts as settled.
 */
#include "FilesSupport.h"

#include "foundation/files/FolderSnapshot.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace
{
    File fileAt (const std::string& path)
    {
        // The full byte range is copied, so non-ASCII names and any bytes past a zero byte reach
        // the String.
        return File (String::fromBytes (path.data(), path.data() + path.size()));
    }

    /** Sets the folder's modification time back, as of a folder that has sat there for a while. */
    void age (const std::string& folder, int hours = 1)
    {
        // The first timespec is the access time, left alone by UTIME_OMIT. The second sets the
        // modification time to now minus 3600 * hours seconds, for example 7200 seconds back when
        // hours is 2.
        const timespec times[2] = { { 0, UTIME_OMIT }, { std::time (nullptr) - 3600 * hours, 0 } };
        ASSERT_EQ (utimensat (AT_FDCWD, folder.c_str(), times, 0), 0);
    }
}

TEST (FolderSnapshot, EntriesComeFoldersFirstThenByNameWithoutCaseAndKnowTheirKind)
{
    TemporaryFolder folder;
    for (const char* name : { "b.WAV", "a.aif", "A.aif", "_x.wav", "Z.wav", "\xC3\xA9" "b.wav", "\xC3\x89" "a.wav", ".hidden" })
        writeFileBytes (folder / name, "x");
    std::filesystem::create_directories (folder / "sub");
    std::filesystem::create_directories (folder / "Sub2");
    // The link's target is the relative name "sub". The listing is expected to count it as a
    // folder.
    std::filesystem::create_directory_symlink ("sub", folder / "linked folder");
    std::filesystem::create_symlink ("Z.wav", folder / "linked.wav");

    const FolderSnapshot snapshot = FolderSnapshot::read (fileAt (folder.path()));

    std::vector<std::string> names;
    std::vector<bool> kinds;
    for (const FolderSnapshot::Entry& entry : snapshot.getEntries())
    {
        names.push_back (entry.name.toStdString());
        kinds.push_back (entry.isFolder);
        // Each entry's File is the folder's path joined with the entry's name.
        EXPECT_EQ (entry.file, fileAt (folder / entry.name.toStdString()));
    }
    // "A.aif" and "a.aif" are equal with case ignored and still come out in a fixed order. The two
    // non-ASCII names come after all the ASCII ones.
    EXPECT_EQ (names, (std::vector<std::string> { ".", "..", "linked folder", "sub", "Sub2", ".hidden", "_x.wav", "A.aif", "a.aif",
                                                  "b.WAV", "linked.wav", "Z.wav", "\xC3\x89" "a.wav", "\xC3\xA9" "b.wav" }));
    // Five folders lead the list: ".", "..", the folder link, "sub" and "Sub2".
    EXPECT_EQ (kinds, (std::vector<bool> { true, true, true, true, true, false, false, false, false, false, false, false, false, false }));

    // The comparator the browser sorted with puts no neighbours the other way round.
    const auto& comparator = File::CaseInsensitiveTypeAndNameComparator::getInstance();
    // Each neighbouring pair must compare as less or equal, which shows the listing agrees with
    // that comparator.
    for (size_t i = 1; i < snapshot.getEntries().size(); ++i)
        EXPECT_LE (comparator.compare (snapshot.getEntries()[i - 1].file, snapshot.getEntries()[i].file), 0) << names[i];
}

TEST (FolderSnapshot, WhatIsNoFolderListsNothing)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "a.wav", "x");
    // A regular file and a missing path both give an empty listing that is never current. A
    // default-constructed snapshot is not current either.
    for (const std::string& path : { folder / "a.wav", folder / "missing" })
    {
        const FolderSnapshot snapshot = FolderSnapshot::read (fileAt (path));
        EXPECT_TRUE (snapshot.getEntries().empty()) << path;
        EXPECT_FALSE (snapshot.isCurrent (fileAt (path))) << path;
    }
    EXPECT_FALSE (FolderSnapshot().isCurrent (fileAt (folder.path())));
}

TEST (FolderSnapshot, ASettledFolderStaysCurrentUntilItChanges)
{
    const struct { const char* change; std::function<void (const std::string&)> make; } changes[] = {
        { "a file added", [] (const std::string& folder) { writeFileBytes (folder + "/c.wav", "x"); } },
        { "a file removed", [] (const std::string& folder) { std::filesystem::remove (folder + "/a.wav"); } },
        { "a file renamed", [] (const std::string& folder) { std::filesystem::rename (folder + "/a.wav", folder + "/z.wav"); } },
        { "the folder's time set", [] (const std::string& folder) { age (folder, 2); } },
        { "another folder in its place", [] (const std::string& folder) {
              // The new folder is aged one hour, just as the old one was, so their times may match
              // to the second. This case therefore needs more than the modification time to tell
              // the two apart.
              std::filesystem::rename (folder, folder + ".old");
              std::filesystem::create_directory (folder);
              age (folder);
          } },
    };
    for (const auto& c : changes)
    {
        TemporaryFolder root;
        const std::string path = root / "responses";
        std::filesystem::create_directory (path);
        writeFileBytes (path + "/a.wav", "x");
        writeFileBytes (path + "/b.wav", "x");
        // Setting the time back before reading keeps the freshly written folder from counting as
        // just changed.
        age (path);
        const FolderSnapshot snapshot = FolderSnapshot::read (fileAt (path));
        ASSERT_TRUE (snapshot.isCurrent (fileAt (path))) << c.change;
        // A snapshot is current only for the folder it was read from.
        EXPECT_FALSE (snapshot.isCurrent (fileAt (root.path()))) << c.change;

        c.make (path);

        EXPECT_FALSE (snapshot.isCurrent (fileAt (path))) << c.change;
    }
}

// A change made in the same step of the file system's clock as the reading could leave the
// folder's times as they were.
TEST (FolderSnapshot, AFolderChangedJustBeforeItWasReadIsNeverCurrent)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "a.wav", "x");
    const FolderSnapshot snapshot = FolderSnapshot::read (fileAt (folder.path()));
    // The 3 entries are ".", ".." and "a.wav".
    EXPECT_EQ (snapshot.getEntries().size(), 3u);
    EXPECT_FALSE (snapshot.isCurrent (fileAt (folder.path())));
}
