/*
 * Tests AtomicFileWriter::write against a real temporary folder, saving a file's contents as a
 * whole. The cases cover exact bytes and following relative, chained and dangling links. They
 * cover refusing links planted by other users in sticky shared folders, and keeping the old file's
 * mode, owner, access list and extended attributes. They also cover refusing folders, pipes and
 * files the user may not write. After saves the tests list the folder, so a stray file left beside
 * the target fails them. Cases that need another user run in a forked child through EXPECT_EXIT
 * and report back by exit code.
 */
#include "foundation/files/AtomicFileWriter.h"

#include "FilesSupport.h"
#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
    Result save (const std::string& path, const std::string& text)
    {
        // Hands the whole of text to the writer together with its length, so embedded zero bytes
        // are written too.
        return AtomicFileWriter::write (File (String (path.c_str())), text.data(), static_cast<int64_t> (text.size()));
    }

    std::string textOf (const std::string& path)
    {
        const std::vector<uint8_t> bytes = readFileBytes (path);
        return std::string (bytes.begin(), bytes.end());
    }

    /** The names in folder, sorted. */
    std::vector<std::string> namesIn (const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator (folder))
            names.push_back (entry.path().filename().string());
        // Sorted so a listing can be compared with a literal vector regardless of directory order.
        std::sort (names.begin(), names.end());
        return names;
    }

    struct stat statusOf (const std::string& path)
    {
        // lstat describes a link itself, not its target; if the call fails, the zero-filled status
        // is returned.
        struct stat status {};
        ::lstat (path.c_str(), &status);
        return status;
    }

    /** Makes a link at path to target that belongs to linkOwner. */
    void plantLink (const std::string& target, const std::string& path, uid_t linkOwner)
    {
        std::filesystem::create_symlink (target, path);
        // Only the superuser may give a link another owner, which is why the test that plants
        // links skips otherwise; a group id of -1 leaves the group as it is.
        ASSERT_EQ (::lchown (path.c_str(), linkOwner, static_cast<gid_t> (-1)), 0) << path;
    }

    constexpr const char* accessListName = "system.posix_acl_access";
    constexpr const char* defaultListName = "system.posix_acl_default";

    /** An access control list as the kernel keeps it: a version, then per entry a tag, the
        permissions and the user or group id, little-endian. */
    std::string accessList (std::initializer_list<std::array<uint32_t, 3>> entries)
    {
        std::string bytes;
        const auto append = [&bytes] (uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes += static_cast<char> ((value >> (8 * i)) & 0xFF);
        };
        // For example, three entries give 4 + 3 × 8 = 28 bytes, beginning with 02 00 00 00 for the
        // version.
        append (2, 4);
        for (const auto& [tag, permissions, id] : entries)
        {
            append (tag, 2);
            append (permissions, 2);
            append (id, 4);
        }
        return bytes;
    }

    constexpr uint32_t owner = 0x01, namedUser = 0x02, ownerGroup = 0x04, mask = 0x10, others = 0x20;
    constexpr uint32_t noId = 0xFFFFFFFF;

    /** The value of the extended attribute name of the file at path; empty when it has none. */
    std::string attributeOf (const std::string& path, const char* name)
    {
        // Reads into a 4096-byte buffer; getxattr returns -1 when the attribute is missing, and
        // that becomes an empty string.
        std::string value (4096, '\0');
        const ssize_t size = ::getxattr (path.c_str(), name, value.data(), value.size());
        value.resize (size > 0 ? static_cast<size_t> (size) : 0);
        return value;
    }

    /** 0, or the error number. */
    int setAttribute (const std::string& path, const char* name, const std::string& value)
    {
        return ::setxattr (path.c_str(), name, value.data(), value.size(), 0) == 0 ? 0 : errno;
    }
}

TEST (AtomicFileWriter, ANewFileHoldsExactlyTheBytesAndNothingIsLeftBeside)
{
    TemporaryFolder folder;
    // The text mixes non-ASCII bytes, a newline and a zero byte. The zero is appended separately
    // because a string built from a char pointer stops at the first zero.
    const std::string text = std::string ("{ \"Name\" : \"B\xC3\xB6se\nZeile\" }") + '\0' + "after a zero";

    ASSERT_TRUE (save (folder / "new.json", text).success);
    EXPECT_EQ (textOf (folder / "new.json"), text);

    // A 100000-byte file replaced by five bytes must hold only those five, with no tail left of
    // the old contents.
    writeFileBytes (folder / "long.json", std::string (100000, 'x'));
    ASSERT_TRUE (save (folder / "long.json", "short").success);
    EXPECT_EQ (textOf (folder / "long.json"), "short");

    EXPECT_EQ (namesIn (folder.path()), (std::vector<std::string> { "long.json", "new.json" }));
}

TEST (AtomicFileWriter, LinksStayLinksAndTheFileTheyLeadToIsSaved)
{
    TemporaryFolder folder;
    std::filesystem::create_directories (folder / "real");
    std::filesystem::create_directories (folder / "links");
    writeFileBytes (folder / "real/bank.json", "old");
    std::filesystem::create_symlink ("../real/bank.json", folder / "links/bank.json");
    std::filesystem::create_symlink (folder / "links/bank.json", folder / "chained.json");
    std::filesystem::create_symlink ("real/new.json", folder / "dangling.json");

    // Each row saves through a link and reads the file at the end of the chain; the dangling link
    // gets its missing target made and is not itself replaced.
    const struct { std::string path, target, text; } cases[] = {
        { folder / "links/bank.json", folder / "real/bank.json", "through a relative link" },
        { folder / "chained.json", folder / "real/bank.json", "through two links" },
        { folder / "dangling.json", folder / "real/new.json", "made where the link points" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (save (c.path, c.text).success) << c.path;
        EXPECT_TRUE (std::filesystem::is_symlink (c.path)) << c.path;
        EXPECT_EQ (textOf (c.target), c.text) << c.path;
    }

    // The link's own text stays relative, and the real folder holds only the two saved files.
    EXPECT_EQ (std::filesystem::read_symlink (folder / "links/bank.json"), "../real/bank.json");
    EXPECT_EQ (namesIn (folder / "real"), (std::vector<std::string> { "bank.json", "new.json" }));
    EXPECT_EQ (namesIn (folder / "links"), (std::vector<std::string> { "bank.json" }));

    std::filesystem::create_symlink ("loop.json", folder / "loop.json");
    // A link that points at itself cannot be resolved, so the save fails and the link is kept.
    EXPECT_FALSE (save (folder / "loop.json", "x").success);
    EXPECT_TRUE (std::filesystem::is_symlink (folder / "loop.json"));
}

// The kernel's protected_symlinks rule, on by default on Debian, kept whether or not it is on
// here: the superuser saving to a planted /tmp/bank.json must not replace ~/.bashrc.
TEST (AtomicFileWriter, ALinkInASharedFolderIsFollowedOnlyWhenTheUserOrTheFolderOwnerMadeIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a link that belongs to another user";

    // In each row the link is followed exactly when it is not in a sticky, world-writable folder,
    // or when its owner is the user or the folder's owner.
    const uid_t user = ::geteuid(), other = unprivilegedUserId();
    const struct
    {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        { "another user's link in a sticky world-writable folder", 01777, user, other, false },
        { "the user's own link there", 01777, user, user, true },
        { "the folder owner's link there", 01777, other, other, true },
        { "another user's link in a world-writable folder without the sticky bit", 0777, user, other, true },
        { "another user's link in a sticky folder others may not write", 01775, user, other, true },
    };
    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        std::filesystem::create_directory (folder / "home");
        std::filesystem::create_directory (folder / "shared");
        writeFileBytes (folder / "home/bashrc", "old");
        // The 0600 mode is checked after the saves, so following the link must also keep the
        // target's mode.
        ASSERT_EQ (::chmod ((folder / "home/bashrc").c_str(), 0600), 0);
        ASSERT_EQ (::chown ((folder / "shared").c_str(), c.folderOwner, static_cast<gid_t> (-1)), 0);
        ASSERT_EQ (::chmod ((folder / "shared").c_str(), c.folderMode), 0);
        plantLink (folder / "home/bashrc", folder / "shared/bank.json", c.linkOwner);
        plantLink (folder / "home/new.json", folder / "shared/dangling.json", c.linkOwner);
        // chained.json in the user's own folder leads through the shared link, so the rule must
        // hold on the second link of a chain as well.
        plantLink (folder / "shared/bank.json", folder / "home/chained.json", user);

        for (const std::string path : { "shared/bank.json", "shared/dangling.json", "home/chained.json" })
        {
            const Result result = save (folder / path, "new");
            EXPECT_EQ (result.success, c.followed) << c.what << ": " << path;
            // A refused save reports protectedLinkMessage; a followed one reports the same message
            // as Result::ok.
            EXPECT_EQ (result.message, c.followed ? Result::ok.message : String (AtomicFileWriter::protectedLinkMessage))
                << c.what << ": " << path;
        }

        EXPECT_EQ (textOf (folder / "home/bashrc"), c.followed ? "new" : "old") << c.what;
        EXPECT_EQ (statusOf (folder / "home/bashrc").st_mode & 07777, 0600u) << c.what;
        // The dangling link creates home/new.json only when followed, and the shared folder keeps
        // just its two links either way.
        EXPECT_EQ (std::filesystem::exists (folder / "home/new.json"), c.followed) << c.what;
        EXPECT_EQ (namesIn (folder / "shared"), (std::vector<std::string> { "bank.json", "dangling.json" })) << c.what;
        EXPECT_TRUE (std::filesystem::is_symlink (folder / "shared/bank.json")) << c.what;
        EXPECT_TRUE (std::filesystem::is_symlink (folder / "shared/dangling.json")) << c.what;
    }
}

TEST (AtomicFileWriter, TheNewFileKeepsTheOldOnesModeAndOwner)
{
    TemporaryFolder folder;
    // The same path is rewritten and given each mode in turn, covering group, other and execute
    // bits.
    for (const mode_t mode : { 0600, 0640, 0660, 0604, 0755 })
    {
        const std::string path = folder / "mode.json";
        writeFileBytes (path, "old");
        ASSERT_EQ (::chmod (path.c_str(), mode), 0);

        ASSERT_TRUE (save (path, "new").success);
        EXPECT_EQ (statusOf (path).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ (textOf (path), "new");
    }

    // A file the superuser saves for another user stays that user's.
    if (::geteuid() == 0)
    {
        const std::string path = folder / "owned.json";
        writeFileBytes (path, "old");
        // Only the superuser can give the file another owner; the saved file must still carry that
        // user and group.
        ASSERT_EQ (::chown (path.c_str(), unprivilegedUserId(), unprivilegedGroupId()), 0);

        ASSERT_TRUE (save (path, "new").success);
        EXPECT_EQ (statusOf (path).st_uid, unprivilegedUserId());
        EXPECT_EQ (statusOf (path).st_gid, unprivilegedGroupId());
    }
}

// Who else may read and write the file is in its access list as much as in its mode.
TEST (AtomicFileWriter, TheNewFileHoldsExactlyTheOldOnesAccessListAndAttributes)
{
    TemporaryFolder folder;
    const std::string probe = folder / "probe";
    writeFileBytes (probe, "");
    const std::string ownerOnly = accessList ({ { owner, 6, noId }, { ownerGroup, 0, noId }, { others, 0, noId } });
    // The probe file checks that the file system takes both an access list and a user attribute;
    // either one failing with ENOTSUP skips the test.
    if (setAttribute (probe, accessListName, ownerOnly) == ENOTSUP || setAttribute (probe, "user.origin", "x") == ENOTSUP)
        GTEST_SKIP() << "the temporary folder's file system keeps no access control lists or no user attributes";

    // user::rw- user:65534:rw- group::r-- mask::rw- other::r--, and a folder default that lets
    // 65534 into every new file.
    const std::string sharedWithNobody = accessList ({ { owner, 6, noId }, { namedUser, 6, 65534 },
                                                       { ownerGroup, 4, noId }, { mask, 6, noId }, { others, 4, noId } });
    const std::string folderDefault = accessList ({ { owner, 7, noId }, { namedUser, 7, 65534 },
                                                    { ownerGroup, 5, noId }, { mask, 7, noId }, { others, 5, noId } });
    const struct
    {
        const char* what;
        std::string fileList, folderDefaultList;
        mode_t mode;
    } cases[] = {
        { "a file another user may write", sharedWithNobody, "", 0664 },
        { "a file without a list, in a folder whose new files get one", "", folderDefault, 0640 },
        { "a file with its own list, in such a folder", sharedWithNobody, folderDefault, 0664 },
    };
    for (const auto& c : cases)
    {
        // Each row gets its own subfolder, so a folder default list set for one row does not reach
        // the others.
        const std::string subfolder = folder / c.what;
        std::filesystem::create_directory (subfolder);
        if (! c.folderDefaultList.empty())
        {
            ASSERT_EQ (setAttribute (subfolder, defaultListName, c.folderDefaultList), 0) << c.what;
        }
        const std::string path = subfolder + "/bank.json";
        // The first save makes the file. Any list it inherited from the folder default is then
        // removed, so the row alone decides whether the file has one.
        ASSERT_TRUE (save (path, "old").success) << c.what;
        ::removexattr (path.c_str(), accessListName);
        if (! c.fileList.empty())
        {
            ASSERT_EQ (setAttribute (path, accessListName, c.fileList), 0) << c.what;
        }
        // chmod also changes the list's mask entry, so the list to compare against is read only
        // after the mode is set.
        ASSERT_EQ (::chmod (path.c_str(), c.mode), 0) << c.what;
        ASSERT_EQ (setAttribute (path, "user.origin", "a pack"), 0) << c.what;
        const std::string list = attributeOf (path, accessListName);

        ASSERT_TRUE (save (path, "new").success) << c.what;
        EXPECT_EQ (textOf (path), "new") << c.what;
        // The saved file must carry the recorded list exactly. In the second row that is no list
        // at all, though the folder default would give a new file one.
        EXPECT_EQ (attributeOf (path, accessListName), list) << c.what;
        EXPECT_EQ (attributeOf (path, "user.origin"), "a pack") << c.what;
        EXPECT_EQ (statusOf (path).st_mode & 07777, c.mode) << c.what;
    }
}

// The folder is the user's own, so only the file's mode stands in the way.
TEST (AtomicFileWriter, AFileTheUserMayNotWriteIsRefusedAndLeftAsItIs)
{
    TemporaryFolder folder;
    const std::string path = folder / "bank.json";
    writeFileBytes (path, "old");
    ASSERT_EQ (::chmod (path.c_str(), 0444), 0);
    handOverToUnprivilegedUser (folder.path());

    // Runs in the child of EXPECT_EXIT. It exits 0 only when the save failed with
    // writeProtectedMessage, 1 otherwise, and 2 when it could not become the unprivileged user.
    const auto saveAsUser = [&] {
        if (! becomeUnprivilegedUser())
            _exit (2);
        const Result result = save (path, "new");
        _exit (! result.success && result.message == String (AtomicFileWriter::writeProtectedMessage) ? 0 : 1);
    };
    EXPECT_EXIT (saveAsUser(), ::testing::ExitedWithCode (0), "");

    // The parent then checks that the file kept its text and its 0444 mode and that nothing was
    // left beside it.
    EXPECT_EQ (textOf (path), "old");
    EXPECT_EQ (statusOf (path).st_mode & 07777, 0444u);
    EXPECT_EQ (namesIn (folder.path()), (std::vector<std::string> { "bank.json" }));
}

TEST (AtomicFileWriter, AFolderOrAPipeAtThePathIsRefused)
{
    TemporaryFolder folder;
    std::filesystem::create_directory (folder / "folder.json");
    ASSERT_EQ (::mkfifo ((folder / "pipe.json").c_str(), 0600), 0);

    for (const std::string name : { "folder.json", "pipe.json" })
    {
        const Result result = save (folder / name, "new");
        EXPECT_FALSE (result.success) << name;
        // A folder and a named pipe both fail with notRegularMessage and stay what they were.
        EXPECT_EQ (result.message, String (AtomicFileWriter::notRegularMessage)) << name;
    }
    EXPECT_TRUE (std::filesystem::is_directory (folder / "folder.json"));
    EXPECT_TRUE (std::filesystem::is_fifo (folder / "pipe.json"));
}

TEST (AtomicFileWriter, TheLongestNameAFolderHoldsCanBeSaved)
{
    TemporaryFolder folder;
    // 250 characters plus .json make the 255 asserted; a name of that length must save and leave
    // nothing else in the folder.
    const std::string name = std::string (250, 'b') + ".json";
    ASSERT_EQ (name.size(), 255u);
    writeFileBytes (folder / name, "old");

    ASSERT_TRUE (save (folder / name, "new").success);
    EXPECT_EQ (textOf (folder / name), "new");
    EXPECT_EQ (namesIn (folder.path()), (std::vector<std::string> { name }));
}

TEST (AtomicFileWriter, AFailedWriteKeepsTheOldFileAndLeavesNothingBeside)
{
    TemporaryFolder folder;
    const std::string path = folder / "bank.json";
    writeFileBytes (path, "old");

    // The child may write files of a few bytes only; its writes fail as on a full disk.
    const auto saveWithSmallFilesOnly = [&] {
        // SIGXFSZ is ignored so that writing past the 64-byte limit makes the write fail with an
        // error instead of ending the child; the 1000-byte save must then fail.
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { 64, 64 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        _exit (save (path, std::string (1000, 'n')).success ? 1 : 0);
    };
    EXPECT_EXIT (saveWithSmallFilesOnly(), ::testing::ExitedWithCode (0), "");

    EXPECT_FALSE (save (folder / "missing/bank.json", "new").success);

    EXPECT_EQ (textOf (path), "old");
    // After both failures the old text is intact and no other file is in the folder.
    EXPECT_EQ (namesIn (folder.path()), (std::vector<std::string> { "bank.json" }));
}

TEST (AtomicFileWriter, AFolderTheUserMayNotWriteKeepsItsFile)
{
    TemporaryFolder folder;
    std::filesystem::create_directory (folder / "shared");
    const std::string path = folder / "shared/bank.json";
    writeFileBytes (path, "old");
    // The file itself is writable by anyone, while the folder is made 0555 after the hand-over, so
    // only the folder's mode stands in the way.
    ASSERT_EQ (::chmod (path.c_str(), 0666), 0);
    handOverToUnprivilegedUser (folder.path());
    ASSERT_EQ (::chmod ((folder / "shared").c_str(), 0555), 0);

    const auto saveAsUser = [&] {
        if (! becomeUnprivilegedUser())
            _exit (2);
        const Result result = save (path, "new");
        // Exits 0 only when the save failed with some message; the exact message is not pinned.
        _exit (! result.success && ! result.message.isNullOrEmpty() ? 0 : 1);
    };
    EXPECT_EXIT (saveAsUser(), ::testing::ExitedWithCode (0), "");

    EXPECT_EQ (textOf (path), "old");
    EXPECT_EQ (namesIn (folder / "shared"), (std::vector<std::string> { "bank.json" }));
}
