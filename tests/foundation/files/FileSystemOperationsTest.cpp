/*
 * Checks File's queries and the calls that change the disk (create, createDirectory, deleteFile
 * and rename) against real entries in a TemporaryFolder. Each test compares the returned Result,
 * both its success flag and its message text, with what std::filesystem and stat then find on
 * disk. fileAt turns the std::string paths that the folder helpers produce into Files. ScopedMask
 * pins the process umask so that the permission bits of newly created entries can be predicted.
 */
#include "FilesSupport.h"

#include "foundation/files/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace
{
    // Builds a File from the path's characters up to its first zero byte, since it goes through
    // c_str.
    File fileAt (const std::string& path)
    {
        return File (String (path.c_str()));
    }

    /** The process's file-creation mask set until the end of the scope. */
    struct ScopedMask
    {
        // umask returns the mask it replaces, so that value is kept here for the destructor to put
        // back. The mask applies to the whole process, not just this thread.
        explicit ScopedMask (mode_t mask) : previous (umask (mask)) {}
        ~ScopedMask() { umask (previous); }
        mode_t previous;
    };
}

TEST (FileSystemOperations, QueriesOfKindAndSize)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "seven", "1234567");
    // A named pipe adds an entry that is neither a regular file nor a folder. The expectations
    // below still count it as a file, with size 0.
    ASSERT_EQ (mkfifo ((folder / "pipe").c_str(), 0600), 0);

    // A size of -1 means the size is not checked, which is used only for the folder itself.
    struct Case { File file; bool exists, isFile, isFolder; int64_t size; };

    for (const auto& c : { Case { fileAt (folder / "seven"),   true,  true,  false, 7 },
                           Case { fileAt (folder.path()),      true,  false, true,  -1 },
                           Case { fileAt (folder / "pipe"),    true,  true,  false, 0 },
                           Case { fileAt (folder / "missing"), false, false, false, 0 },
                           Case { File (String ("")),          false, false, false, 0 },
                           Case { File(),                      false, false, false, 0 } })
    {
        // The name only labels a failed expectation, so the loop can tell which case broke.
        const std::string name = c.file.getFileName (true).toStdString();
        EXPECT_EQ (c.file.exists(), c.exists) << name;
        EXPECT_EQ (c.file.existsAsFile(), c.isFile) << name;
        EXPECT_EQ (c.file.isDirectory(), c.isFolder) << name;
        if (c.size >= 0)
        {
            EXPECT_EQ (c.file.getSize(), c.size) << name;
        }
    }
}

TEST (FileSystemOperations, CreateMakesParentsThenAnEmptyFile)
{
    TemporaryFolder folder;
    // The expected bits fit a file created with 0666 and folders created with 0777 under this
    // mask: 0666 & ~027 = 0640 and 0777 & ~027 = 0750.
    ScopedMask mask (027);
    const File file = fileAt (folder / "a/b/new.json");

    // Neither a nor a/b exists yet, so create has to make both parents before it makes the empty
    // file.
    const Result created = file.create();
    EXPECT_TRUE (created.success);
    EXPECT_EQ (created.message, "OK");
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (permissionsOf (folder / "a/b/new.json"), 0640u);
    // The parents that create makes get the same folder bits as createDirectory would give them.
    EXPECT_EQ (permissionsOf (folder / "a/b"), 0750u);
    EXPECT_EQ (permissionsOf (folder / "a"), 0750u);
}

TEST (FileSystemOperations, CreateLeavesWhatIsThere)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "kept", "content");

    // An existing file still counts as success. Its 7 bytes of "content" are kept, not truncated.
    const Result outcome = fileAt (folder / "kept").create();
    EXPECT_TRUE (outcome.success);
    EXPECT_EQ (outcome.message, "File already exists");
    EXPECT_EQ (fileAt (folder / "kept").getSize(), 7);
}

TEST (FileSystemOperations, CreateOnAFolderFails)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "sub");

    // A folder at the path makes create fail with the system's text, and the folder is left
    // standing.
    const Result outcome = fileAt (folder / "sub").create();
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.message, "Is a directory");
    EXPECT_TRUE (std::filesystem::is_directory (folder / "sub"));
}

TEST (FileSystemOperations, CreateDirectory)
{
    TemporaryFolder folder;
    // Under mask 022 a new folder gets 0777 & ~022 = 0755.
    ScopedMask mask (022);

    const Result made = fileAt (folder / "x/y/z").createDirectory();
    EXPECT_TRUE (made.success);
    EXPECT_EQ (made.message, "OK");
    EXPECT_EQ (permissionsOf (folder / "x/y/z"), 0755u);

    // An existing folder counts as success but carries its own message instead of "OK".
    const Result again = fileAt (folder / "x/y").createDirectory();
    EXPECT_TRUE (again.success);
    EXPECT_EQ (again.message, "Directory already exists");

    // The folder is expected to appear as "padded", with its trailing blanks dropped.
    const Result blanks = fileAt (folder / "padded  ").createDirectory();
    EXPECT_TRUE (blanks.success);
    EXPECT_EQ (blanks.message, "OK");
    EXPECT_TRUE (std::filesystem::is_directory (folder / "padded"));
}

TEST (FileSystemOperations, CreateBelowAFileFailsWithTheSystemsText)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "plain", "x");

    // A regular file at the path makes createDirectory fail with the text the system gives for an
    // existing entry.
    const Result onFile = fileAt (folder / "plain").createDirectory();
    EXPECT_FALSE (onFile.success);
    EXPECT_EQ (onFile.message, "File exists");

    // The climb stops at the file itself, where mkdir finds something in the way.
    for (const auto& outcome : { fileAt (folder / "plain/sub/deeper").createDirectory(),
                                 fileAt (folder / "plain/sub/file.txt").create() })
    {
        EXPECT_FALSE (outcome.success);
        EXPECT_EQ (outcome.message, "File exists");
    }
}

TEST (FileSystemOperations, PathsWithoutParent)
{
    // An empty path and a default File both have no parent folder, so every create call fails
    // before it touches the disk.
    const File empty (String (""));
    for (const auto& outcome : { empty.create(), empty.createDirectory(), File().create(), File().createDirectory() })
    {
        EXPECT_FALSE (outcome.success);
        EXPECT_EQ (outcome.message, "Cannot create parent directory");
    }

    // Deleting nothing at all is reported as success with a null message.
    const Result deleted = empty.deleteFile();
    EXPECT_TRUE (deleted.success);
    EXPECT_TRUE (deleted.message.isNull());

    File null;
    const Result nullDeleted = null.deleteFile();
    EXPECT_TRUE (nullDeleted.success);
    EXPECT_TRUE (nullDeleted.message.isNull());

    // rename changes the File it is called on, so it needs a non-const copy of the const empty
    // File.
    File emptyToRename = empty;
    EXPECT_FALSE (emptyToRename.rename ("x").success);
    const Result nullRenamed = null.rename ("x");
    EXPECT_FALSE (nullRenamed.success);
    EXPECT_TRUE (nullRenamed.message.isNull());
}

TEST (FileSystemOperations, DeleteFilesAndEmptyFolders)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "file", "x");
    std::filesystem::create_directories (folder / "full/inside");
    std::filesystem::create_directories (folder / "empty");

    // path is a std::string so it can be handed both to fileAt and to std::filesystem.
    struct Case { std::string path; bool succeeds; bool stillThere; };

    // A missing entry counts as deleted. A folder with contents is refused and stays on disk,
    // while an empty folder is removed.
    for (const auto& c : { Case { folder / "file",    true,  false },
                           Case { folder / "missing", true,  false },
                           Case { folder / "full",    false, true },
                           Case { folder / "empty",   true,  false } })
    {
        const Result outcome = fileAt (c.path).deleteFile();
        EXPECT_EQ (outcome.success, c.succeeds) << c.path;
        // deleteFile leaves the message null whether it succeeds or fails.
        EXPECT_TRUE (outcome.message.isNull()) << c.path;
        EXPECT_EQ (std::filesystem::exists (c.path), c.stillThere) << c.path;
    }
}

TEST (FileSystemOperations, DeletingASymbolicLinkDeletesTheLinkItself)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "target", "x");
    std::filesystem::create_directories (folder / "targetFolder/inside");
    std::filesystem::create_symlink (folder / "target", folder / "toFile");
    std::filesystem::create_directory_symlink (folder / "targetFolder", folder / "toFolder");
    std::filesystem::create_symlink (folder / "nothing", folder / "dangling");
    // loopA and loopB point at each other, so following either one never reaches a real entry.
    // Only acting on the link itself can remove it.
    std::filesystem::create_symlink (folder / "loopB", folder / "loopA");
    std::filesystem::create_symlink (folder / "loopA", folder / "loopB");

    for (const char* name : { "toFile", "toFolder", "dangling", "loopA" })
    {
        const Result outcome = fileAt (folder / name).deleteFile();
        EXPECT_TRUE (outcome.success) << name;
        // symlink_status looks at the link itself, not its target, so these checks see whether the
        // link is still there.
        EXPECT_FALSE (std::filesystem::is_symlink (std::filesystem::symlink_status (folder / name))) << name;
        EXPECT_FALSE (std::filesystem::exists (std::filesystem::symlink_status (folder / name))) << name;
    }

    // The targets survive: the file still holds its 1 byte and the folder keeps its contents.
    EXPECT_EQ (fileAt (folder / "target").getSize(), 1);
    EXPECT_TRUE (std::filesystem::exists (folder / "targetFolder/inside"));
}

TEST (FileSystemOperations, RenameInTheSameFolder)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "b.txt", "data");

    File file = fileAt (folder / "b.txt");
    // The new name is taken inside the same folder. On success the File object is updated to the
    // new path.
    const Result renamed = file.rename ("c.txt");
    EXPECT_TRUE (renamed.success);
    EXPECT_TRUE (renamed.message.isNull());
    EXPECT_EQ (file.getFullPathName().toStdString(), folder / "c.txt");
    EXPECT_TRUE (std::filesystem::exists (folder / "c.txt"));
    EXPECT_FALSE (std::filesystem::exists (folder / "b.txt"));

    // When the rename fails, the File keeps its old path.
    File missing = fileAt (folder / "missing.txt");
    EXPECT_FALSE (missing.rename ("other.txt").success);
    EXPECT_EQ (missing.getFullPathName().toStdString(), folder / "missing.txt");
}

TEST (FileSystemOperations, RenameRefusesNamesThatLeaveTheFolder)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "inner/sub");
    writeFileBytes (folder / "inner/bank.json", "data");

    // Refused names are those with a separator, an absolute path, "." and "..". For each one the
    // call fails with a null message and leaves both the File and the file on disk as they were.
    for (const char* name : { "../escaped.json", "sub/moved.json", "/tmp/elsewhere.json", ".", ".." })
    {
        File file = fileAt (folder / "inner/bank.json");
        const Result outcome = file.rename (name);
        EXPECT_FALSE (outcome.success) << name;
        EXPECT_TRUE (outcome.message.isNull()) << name;
        EXPECT_EQ (file.getFullPathName().toStdString(), folder / "inner/bank.json") << name;
        EXPECT_TRUE (std::filesystem::exists (folder / "inner/bank.json")) << name;
    }

    EXPECT_FALSE (std::filesystem::exists (folder / "escaped.json"));
    EXPECT_FALSE (std::filesystem::exists (folder / "inner/sub/moved.json"));

    File dotted = fileAt (folder / "inner/bank.json");
    // A name that only starts with two dots is still a plain name inside the folder, so it is
    // allowed.
    EXPECT_TRUE (dotted.rename ("..bank.json").success);
}
