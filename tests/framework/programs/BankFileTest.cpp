/*
 * Exercises BankFile's text reading and writing in a real temporary folder. Writes must replace
 * the whole file, keep symlinks and permissions, leave no stray files, and keep the old content
 * whenever they fail. Reads must return the exact bytes and refuse anything that is not a regular
 * file of an accepted size. Failures are forced with a FIFO, a directory, a device, a sparse file
 * and a per-process file-size limit.
 */
#include "framework/programs/BankFile.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(BankFileTest, TextIsWrittenAsItsOwnBytesAndReadBack)
{
    TemporaryFolder folder;
    const File file(String(folder / "Bank.json"));
    // The older text is longer than the new one, so any leftover tail would show in the bytes read
    // back.
    writeFileBytes(folder / "Bank.json", "an older and much longer text");
    const std::string text = "{ \"Name\" : \"Böse\nZeile\" }";

    ASSERT_TRUE(BankFile::writeText(file, String(text)).success);

    const std::vector<uint8_t> bytes = readFileBytes(folder / "Bank.json");
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.end())); // UTF-8, no byte-order mark, LF kept
    String read;
    ASSERT_TRUE(BankFile::readText(file, read).success);
    EXPECT_EQ(text, read.toStdString());

    // Nothing is left beside the bank file.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        entries += entry.is_regular_file() ? 1 : 100;
    EXPECT_EQ(1, entries);
}

// Banks name response files, and file names need not be UTF-8.
TEST(BankFileTest, BytesThatAreNotUtf8AreReadAsTheyAre)
{
    TemporaryFolder folder;
    const File file(String(folder / "Bank.json"));
    // Each string is written as raw bytes and must come back through String unchanged.
    for (const std::string text : {"{ \"Path\" : \"/R\xFC" "ckseite.wav\" }", "{ \"Name\" : \"Caf\xE9\" }", "\xFF", "x\xE2\x82"})
    {
        writeFileBytes(folder / "Bank.json", text);
        String read;
        ASSERT_TRUE(BankFile::readText(file, read).success);
        EXPECT_EQ(text, read.toStdString());
    }
}

TEST(BankFileTest, ATextTooLargeToBeReadAgainIsNotWritten)
{
    TemporaryFolder folder;
    writeFileBytes(folder / "Bank.json", "old");
    // One byte past maximumSize is refused before anything is written, and the old three bytes
    // remain.
    const std::string text(BankFile::maximumSize + 1, ' ');

    const Result result = BankFile::writeBytes(File(String(folder / "Bank.json")), text.data(), int64_t(text.size()));

    EXPECT_FALSE(result.success);
    EXPECT_EQ(BankFile::tooLargeMessage, result.message.toStdString());
    const std::vector<uint8_t> bytes = readFileBytes(folder / "Bank.json");
    EXPECT_EQ("old", std::string(bytes.begin(), bytes.end()));
}

TEST(BankFileTest, OnlyRegularFilesOfASaneSizeAreRead)
{
    TemporaryFolder folder;
    ASSERT_EQ(0, mkfifo((folder / "pipe.json").c_str(), 0600));
    std::filesystem::create_directory(folder / "folder.json");
    writeFileBytes(folder / "huge.json", "");
    // truncate creates a 100 MiB file without writing any data. The test expects this size to be
    // refused with tooLargeMessage.
    ASSERT_EQ(0, truncate((folder / "huge.json").c_str(), 100 * 1024 * 1024));

    const struct { std::string path; std::string message; } cases[] = {
        {folder / "pipe.json", ""},
        {folder / "folder.json", ""},
        {"/dev/zero", ""},
        {folder / "missing.json", ""},
        {folder / "huge.json", BankFile::tooLargeMessage},
    };
    for (const auto& c : cases)
    {
        String text("unchanged");
        const Result result = BankFile::readText(File(String(c.path)), text);
        EXPECT_FALSE(result.success) << c.path;
        EXPECT_FALSE(result.message.isNullOrEmpty()) << c.path;
        if (! c.message.empty())
        {
            EXPECT_EQ(c.message, result.message.toStdString());
        }
        // On every failure the output string keeps the text it held before.
        EXPECT_EQ("unchanged", text.toStdString()) << c.path;
    }
}

TEST(BankFileTest, AFailedWriteKeepsTheOldFile)
{
    TemporaryFolder folder;
    writeFileBytes(folder / "Bank.json", "old");

    // The child may write files of a few bytes only; its writes fail as on a full disk.
    const auto writeWithSmallFilesOnly = [&] {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The two-byte limit is below the three bytes of "new".
        const rlimit limit {2, 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means the write reported failure, which is what EXPECT_EXIT requires.
        // GoogleTest runs the lambda in a child process, so the limit never reaches the test
        // runner.
        _exit(BankFile::writeText(File(String(folder / "Bank.json")), "new").success ? 1 : 0);
    };
    EXPECT_EXIT(writeWithSmallFilesOnly(), ::testing::ExitedWithCode(0), "");
    // Writing into a missing folder fails and must not create that folder.
    EXPECT_FALSE(BankFile::writeText(File(String(folder / "missing/Bank.json")), "new").success);

    const std::vector<uint8_t> bytes = readFileBytes(folder / "Bank.json");
    EXPECT_EQ("old", std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(BankFileTest, AWriteThroughALinkKeepsTheLinkAndTheFilesMode)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "real");
    writeFileBytes(folder / "real/Bank.json", "old");
    ASSERT_EQ(0, chmod((folder / "real/Bank.json").c_str(), 0600));
    // The link is relative and points at the file inside the real folder.
    std::filesystem::create_symlink("real/Bank.json", folder / "Bank.json");

    ASSERT_TRUE(BankFile::writeText(File(String(folder / "Bank.json")), "new").success);

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Bank.json"));
    const std::vector<uint8_t> bytes = readFileBytes(folder / "real/Bank.json");
    EXPECT_EQ("new", std::string(bytes.begin(), bytes.end()));
    struct stat status {};
    ASSERT_EQ(0, stat((folder / "real/Bank.json").c_str(), &status));
    // Only the permission bits are compared; the rewritten file must still be 0600.
    EXPECT_EQ(0600u, status.st_mode & 07777);
}

TEST(BankFileTest, TheLongestNameAFolderHoldsCanBeWritten)
{
    TemporaryFolder folder;
    // 250 + 5 = 255 bytes, the usual limit for a single name on Linux file systems. The write
    // therefore succeeds only if it needs no longer name in this folder.
    const std::string name = std::string(250, 'B') + ".json";
    writeFileBytes(folder / name, "old");

    ASSERT_TRUE(BankFile::writeText(File(String(folder / name)), "new").success);

    const std::vector<uint8_t> bytes = readFileBytes(folder / name);
    EXPECT_EQ("new", std::string(bytes.begin(), bytes.end()));
}
