/*
 * Tests FileOutputStream against real files. Opening appends to an existing file and creates a
 * missing one. Writes collect in a buffer of the given size and reach the file when it fills, on
 * flush or on close. Failures from the system are kept in getStatus with the system's text. Sizes
 * are checked with stat and contents with readFileBytes, so each check shows what actually reached
 * the file. /dev/full and a lowered RLIMIT_FSIZE drive the failure paths, and text output turns
 * "\n" into "\r\n".
 */
#include "FilesSupport.h"

#include "foundation/files/FileOutputStream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Turns bytes read back from a file into a string for comparison.
    std::string textOf (const std::vector<uint8_t>& bytes)
    {
        return std::string (bytes.begin(), bytes.end());
    }

    // Returns the size stat reports, or -1 when stat fails, for example because the file does not
    // exist yet.
    int64_t sizeOnDisk (const std::string& path)
    {
        struct stat info {};
        return stat (path.c_str(), &info) == 0 ? info.st_size : -1;
    }
}

TEST (FileOutputStream, OpeningAppendsToAnExistingFile)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "bank", "0123456789");
    {
        FileOutputStream output (File (folder / "bank"), 16384);
        // Opening puts the position after the 10 existing bytes.
        EXPECT_EQ (output.getPosition(), 10);
        EXPECT_TRUE (output.write ("abc", 3));
    }
    // The write reaches the file when the stream is destroyed at the end of the block.
    EXPECT_EQ (textOf (readFileBytes (folder / "bank")), "0123456789abc");
}

TEST (FileOutputStream, RewritingTakesSetPositionAndTruncate)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "a", "0123456789");
    writeFileBytes (folder / "b", "0123456789");
    {
        FileOutputStream output (File (folder / "a"), 16384);
        // To rewrite a file, the position is set to 0 and truncate() then cuts the file there, so
        // only the new bytes remain.
        EXPECT_TRUE (output.setPosition (0));
        EXPECT_TRUE (output.truncate().success);
        output.write ("wxyz", 4);

        FileOutputStream cleared (File (folder / "b"), 16384);
        // clear() empties the file in one call and reports OK.
        const Result outcome = cleared.clear();
        EXPECT_TRUE (outcome.success);
        EXPECT_EQ (outcome.message, "OK");
        cleared << "line\n";
    }
    EXPECT_EQ (textOf (readFileBytes (folder / "a")), "wxyz");
    // "\n" written through operator<< lands in the file as "\r\n".
    EXPECT_EQ (textOf (readFileBytes (folder / "b")), "line\r\n");
}

TEST (FileOutputStream, MissingFileIsCreatedWithMode0644LessTheMask)
{
    TemporaryFolder folder;

    // A mask of 022 gives mode 0644. A mask of 077 gives 0644 & ~077 = 0600.
    for (const mode_t mask : { 022, 077 })
    {
        // umask applies to the whole process, so the previous mask is put back as soon as the
        // stream has closed.
        const mode_t previous = umask (mask);
        const std::string path = folder / ("new" + std::to_string (mask));
        {
            FileOutputStream output (File (String (path.c_str())), 16384);
            EXPECT_TRUE (output.isOpen());
            EXPECT_EQ (output.getPosition(), 0);
        }
        umask (previous);

        EXPECT_EQ (permissionsOf (path), 0644u & ~mask) << mask;
        EXPECT_EQ (sizeOnDisk (path), 0);
    }
}

TEST (FileOutputStream, BufferHoldsLessThanItsSize)
{
    TemporaryFolder folder;
    const std::string path = folder / "buffered";
    const std::string block (16384, 'b');

    FileOutputStream output (File (String (path.c_str())), 16384);

    // 16383 bytes fit in the 16384-byte buffer, so nothing reaches the file yet.
    EXPECT_TRUE (output.write (block.data(), 16383));
    EXPECT_EQ (sizeOnDisk (path), 0);
    EXPECT_EQ (output.getPosition(), 16383);

    // One more byte would fill the buffer. The 16383 held bytes are written out and the new byte
    // stays buffered, so the file holds 16383 while the position is 16384.
    EXPECT_TRUE (output.write ("c", 1));
    EXPECT_EQ (sizeOnDisk (path), 16383);
    EXPECT_EQ (output.getPosition(), 16384);

    // discardBuffer drops the one held byte without writing it.
    output.discardBuffer();
    // A write as large as the buffer goes straight through, so the file grows by exactly 16384.
    EXPECT_TRUE (output.write (block.data(), 16384));
    EXPECT_EQ (sizeOnDisk (path), 16383 + 16384);

    // Nothing is left buffered, so flush changes nothing.
    output.flush();
    EXPECT_EQ (sizeOnDisk (path), 16383 + 16384);
}

TEST (FileOutputStream, WithoutBufferEveryWriteGoesThrough)
{
    TemporaryFolder folder;
    const std::string path = folder / "direct";
    // With a buffer size of 0, each write reaches the file at once.
    FileOutputStream output (File (String (path.c_str())), 0);

    output.write ("a", 1);
    EXPECT_EQ (sizeOnDisk (path), 1);
    // writeInt adds 4 bytes, so the file goes from 1 to 5.
    output.writeInt (7);
    EXPECT_EQ (sizeOnDisk (path), 5);
}

TEST (FileOutputStream, LargerBufferSizeStaysWithinTheStorage)
{
    TemporaryFolder folder;
    const std::string path = folder / "small";
    FileOutputStream output (File (String (path.c_str())), 8);
    // Raising the size does not grow the 8-byte storage. The 100-byte write goes straight to the
    // file, and only 7 bytes, one less than 8, are held back until close.
    output.setBufferSize (1 << 20);

    const std::string text (100, 't');
    EXPECT_TRUE (output.write (text.data(), 100));
    EXPECT_EQ (sizeOnDisk (path), 100);

    EXPECT_TRUE (output.write ("1234567", 7));
    EXPECT_EQ (sizeOnDisk (path), 100);
    EXPECT_TRUE (output.close());
    EXPECT_EQ (sizeOnDisk (path), 107);
}

TEST (FileOutputStream, CStringsGetLineEndsToo)
{
    TemporaryFolder folder;
    {
        FileOutputStream output (File (folder / "text"), 16384);
        // writeCString converts line ends too. 61 0D 0A 62 is "a", CR, LF, "b", with no
        // terminating zero written.
        EXPECT_TRUE (output.writeCString ("a\nb"));
        // A null pointer writes nothing and still counts as success.
        EXPECT_TRUE (output.writeCString (nullptr));
    }
    EXPECT_EQ (hexBytes (readFileBytes (folder / "text")), "61 0D 0A 62");
}

TEST (FileOutputStream, TruncateReportsTheStreamsState)
{
    // A stream made with only a buffer size has no file, and truncate on it reports OK.
    FileOutputStream unopened (16384);
    const Result nothingOpened = unopened.truncate();
    EXPECT_TRUE (nothingOpened.success);
    EXPECT_EQ (nothingOpened.message, "OK");

    TemporaryFolder folder;
    // After a failed open, truncate reports the open's error text.
    FileOutputStream failed (File (folder / "no/such/folder/file"), 16384);
    const Result failedOpen = failed.truncate();
    EXPECT_FALSE (failedOpen.success);
    EXPECT_EQ (failedOpen.message, "No such file or directory");
}

TEST (FileOutputStream, WritesAfterAFailedOpenFail)
{
    TemporaryFolder folder;
    FileOutputStream output (File (folder / "missing/file"), 16384);

    EXPECT_FALSE (output.isOpen());
    EXPECT_FALSE (output.write ("abc", 3));
    EXPECT_FALSE (output.writeString ("text"));
    // Every call on a stream that failed to open reports failure, close included.
    EXPECT_FALSE (output.close());

    FileOutputStream unopened (16384);
    EXPECT_FALSE (unopened.write ("abc", 3));
}

TEST (FileOutputStream, DescriptorZeroIsAnOpenFile)
{
    TemporaryFolder folder;
    const int savedInput = dup (0);
    // With descriptor 0 closed, the stream's file gets descriptor 0, which must still count as
    // open.
    close (0);
    {
        FileOutputStream output (File (folder / "zero"), 16384);
        EXPECT_TRUE (output.isOpen());
        EXPECT_TRUE (output.write ("data", 4));
        EXPECT_TRUE (output.close());
    }
    // Restores standard input before the contents are checked.
    dup2 (savedInput, 0);
    close (savedInput);

    EXPECT_EQ (textOf (readFileBytes (folder / "zero")), "data");
}

TEST (FileOutputStream, FullDeviceFailureIsReportedAtClose)
{
    FileOutputStream output (File (String ("/dev/full")), 16384);
    ASSERT_TRUE (output.isOpen());

    // The 8 bytes sit in the 16384-byte buffer, so write and status still succeed. /dev/full
    // refuses them only when close writes them out.
    EXPECT_TRUE (output.write ("buffered", 8));
    EXPECT_TRUE (output.getStatus().success);

    EXPECT_FALSE (output.close());
    EXPECT_FALSE (output.getStatus().success);
    EXPECT_EQ (output.getStatus().message, "No space left on device");
}

TEST (FileOutputStream, FullDeviceFailsALargeWriteAndFlush)
{
    FileOutputStream direct (File (String ("/dev/full")), 16);
    // 64 bytes exceed the 16-byte buffer and are written at once, so the device's refusal shows up
    // in the write itself.
    EXPECT_FALSE (direct.write (std::string (64, 'x').data(), 64));
    EXPECT_EQ (direct.getStatus().message, "No space left on device");

    FileOutputStream flushed (File (String ("/dev/full")), 16);
    flushed.write ("abc", 3);
    // flush forces the 3 held bytes out and meets the same refusal.
    flushed.flush();
    EXPECT_FALSE (flushed.getStatus().success);
}

TEST (FileOutputStream, PartlyTakenWriteIsNotDroppedSilently)
{
    TemporaryFolder folder;
    const std::string path = folder / "limited";

    // The system takes bytes up to the size limit, then refuses the rest.
    rlimit previous {};
    getrlimit (RLIMIT_FSIZE, &previous);
    // The default action for SIGXFSZ ends the process, so it is ignored. A write past the limit
    // then fails with an error instead.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 100;
    setrlimit (RLIMIT_FSIZE, &limited);

    bool written = true;
    Result status = Result::ok;
    {
        FileOutputStream output (File (String (path.c_str())), 0);
        // The first system write takes 100 of the 150 bytes. The stream has to try the remaining
        // 50 and report that failure, not return success after the partial write.
        written = output.write (std::string (150, 'x').data(), 150);
        status = output.getStatus();
    }

    // The limit and the signal action are restored before the checks, so the rest of the run is
    // not limited.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_FALSE (status.success);
    EXPECT_EQ (status.message, "File too large");
    EXPECT_EQ (sizeOnDisk (path), 100);
}

TEST (FileOutputStream, SetFileClosesAndOpensTheNextFile)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "second", "12345");

    FileOutputStream output (File (folder / "first"), 16384);
    output.write ("one", 3);
    // setFile writes "one" to the first file, then opens the second at its end, position 5.
    output.setFile (File (folder / "second"));
    EXPECT_EQ (output.getPosition(), 5);
    output.write ("two", 3);
    output.close();

    EXPECT_EQ (textOf (readFileBytes (folder / "first")), "one");
    EXPECT_EQ (textOf (readFileBytes (folder / "second")), "12345two");
}

TEST (FileOutputStream, PositionMovesPastTheEndButNotBeforeTheStart)
{
    TemporaryFolder folder;
    {
        FileOutputStream output (File (folder / "sparse"), 16384);
        // Position 4 in an empty new file. Writing there leaves a four-byte gap that reads back as
        // zeros.
        EXPECT_TRUE (output.setPosition (4));
        output.write ("x", 1);
        // Negative positions are refused and the position stays where it was.
        EXPECT_FALSE (output.setPosition (-1));
        EXPECT_FALSE (output.setPosition (-1));    // no place to stand on, however often asked
        // seekTo returns the position asked for. Nothing is written afterwards, so the file keeps
        // its 5 bytes.
        EXPECT_EQ (output.seekTo (2), 2);
    }
    EXPECT_EQ (hexBytes (readFileBytes (folder / "sparse")), "00 00 00 00 78");
}

TEST (FileOutputStream, DescriptorIsNotInheritedByStartedPrograms)
{
    TemporaryFolder folder;
    writeFileBytes (folder / "existing", "xyz");

    // Both an existing file and a newly created one must be opened with FD_CLOEXEC.
    for (const auto& path : { folder / "existing", folder / "created" })
    {
        FileOutputStream output (File (String (path.c_str())), 16);
        ASSERT_TRUE (output.isOpen()) << path;
        EXPECT_EQ (descriptorFlagsOf (path), FD_CLOEXEC) << path;
    }
}
