/*
 * Tests FileInputStream on small files written into a TemporaryFolder. It covers reading in
 * chunks, clamped positions, failure reporting, reopening through setFile, and the flags and
 * descriptor number the file is opened with. The stream keeps a Result whose message is the
 * system's error text. On a stream that never opened, read returns 0, the length is 0 and seekTo
 * returns -1. Some tests close descriptor 0 or create a FIFO to reach cases the stream must
 * handle.
 */
#include "FilesSupport.h"

#include "foundation/files/FileInputStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST (FileInputStream, ReadsInPiecesUntilExhausted)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "ten", "0123456789");

    FileInputStream input (File (folder / "ten"));
    ASSERT_TRUE (input.isOpen());
    EXPECT_EQ (input.getTotalLength(), 10);

    char buffer[4];
    std::vector<int64_t> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back (input.read (buffer, sizeof (buffer)));

    // A 10-byte file read 4 bytes at a time yields 4, 4 and 2, then 0 once exhausted.
    EXPECT_EQ (counts, (std::vector<int64_t> { 4, 4, 2, 0 }));
    EXPECT_EQ (input.getPosition(), 10);
    EXPECT_TRUE (input.isExhausted());
    EXPECT_TRUE (input.getStatus().success);
    EXPECT_EQ (input.getStatus().message, "OK");
}

TEST (FileInputStream, PositionIsClampedToTheFile)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "ten", "0123456789");
    FileInputStream input (String ((folder / "ten").c_str()));

    struct Case { int64_t requested, expected; };
    // Requests are clamped to the range 0 to length, so -5 becomes 0 and 50 becomes 10.
    // setPosition still returns true for each of them.
    for (const auto& c : { Case { 6, 6 }, Case { -5, 0 }, Case { 50, 10 }, Case { 10, 10 }, Case { 3, 3 } })
    {
        EXPECT_TRUE (input.setPosition (c.requested));
        EXPECT_EQ (input.getPosition(), c.expected) << c.requested;
    }

    // From position 3 of "0123456789", the remaining 7 bytes are read.
    EXPECT_EQ (input.readIntoString(), "3456789");
    EXPECT_EQ (input.seekTo (2), 2);
    EXPECT_EQ (input.getPosition(), 10);
}

TEST (FileInputStream, MissingFileReportsTheSystemsText)
{
    TemporaryFolder folder;
    FileInputStream input (File (folder / "missing.json"));

    EXPECT_FALSE (input.isOpen());
    EXPECT_FALSE (input.getStatus().success);
    EXPECT_EQ (input.getStatus().message, "No such file or directory");

    char buffer[8];
    EXPECT_EQ (input.read (buffer, 8), 0);
    EXPECT_EQ (input.getTotalLength(), 0);
    // Seeking a stream that never opened returns -1.
    EXPECT_EQ (input.seekTo (0), -1);
}

TEST (FileInputStream, SetFileKeepsAnEarlierFailure)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "there", "abc");

    FileInputStream input (File (folder / "missing"));
    // setFile opens the new file, but the failure from the first open stays in getStatus, as
    // checked below.
    input.setFile (File (folder / "there"));

    EXPECT_TRUE (input.isOpen());
    EXPECT_EQ (input.readIntoString(), "abc");
    EXPECT_FALSE (input.getStatus().success);
    EXPECT_EQ (input.getFile().getFileName (true), "there");
}

TEST (FileInputStream, NothingIsOpenedWithoutAFile)
{
    FileInputStream input;
    EXPECT_FALSE (input.isOpen());
    // Without a file nothing has failed, so the status reports success.
    EXPECT_TRUE (input.getStatus().success);
    EXPECT_TRUE (input.getFile().isNull());
}

TEST (FileInputStream, DescriptorZeroIsAnOpenFile)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "data", "xyz");

    // With the standard input closed, the next descriptor the system hands out is 0.
    const int savedInput = dup (0);
    close (0);
    {
        FileInputStream input (File (folder / "data"));
        // Descriptor 0 must count as an open file, not as "no file".
        EXPECT_TRUE (input.isOpen());
        EXPECT_EQ (input.readIntoString(), "xyz");
    }
    EXPECT_EQ (fcntl (0, F_GETFD), -1);    // closed again by the stream
    // Restores standard input from the saved copy, so later tests still have it.
    dup2 (savedInput, 0);
    close (savedInput);
}

TEST (FileInputStream, ReadsOnlyRegularFilesAndNeverWaits)
{
    TemporaryFolder folder;
    ASSERT_EQ (mkfifo ((folder / "pipe").c_str(), 0600), 0);

    struct Case { std::string path; const char* message; };

    // A FIFO and /dev/zero are refused with the EINVAL text, and a folder with the EISDIR text.
    // Opening a FIFO for reading normally blocks until a writer appears, so returning at all shows
    // the stream does not wait.
    for (const auto& c : { Case { folder / "pipe", "Invalid argument" },
                           Case { "/dev/zero", "Invalid argument" },
                           Case { folder.path(), "Is a directory" } })
    {
        FileInputStream input (File (String (c.path.c_str())));
        EXPECT_FALSE (input.isOpen()) << c.path;
        EXPECT_EQ (input.getStatus().message, c.message) << c.path;
    }
}

TEST (FileInputStream, DescriptorIsNotInheritedByStartedPrograms)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "data", "xyz");

    FileInputStream input (File (folder / "data"));
    ASSERT_TRUE (input.isOpen());
    // The open file's descriptor must carry FD_CLOEXEC, so programs started through exec do not
    // inherit it.
    EXPECT_EQ (descriptorFlagsOf (folder / "data"), FD_CLOEXEC);
}
