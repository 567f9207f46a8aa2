/*
 * Reads a regular file through one descriptor while keeping its own position: setPosition only
 * records the new place and sets needsSeek, and the next read makes the one lseek before reading.
 * open checks the kind of the file it actually opened. A failure leaves the descriptor at -1, so
 * later reads return 0 while the status holds the error.
 */
#include "foundation/files/FileInputStream.h"

#include "foundation/files/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

FileInputStream::FileInputStream()
    : status (Result::ok)
{
}

FileInputStream::FileInputStream (const File& fileToRead)
    : file (fileToRead), status (Result::ok)
{
    open();
}

FileInputStream::FileInputStream (const String& path)
    : FileInputStream (File (path))
{
}

FileInputStream::~FileInputStream()
{
    close();
}

void FileInputStream::fail (int errorNumber)
{
    status = Result (false, systemErrorText (errorNumber));
}

//==============================================================================
void FileInputStream::open()
{
    const char* path = file.getFullPathName().toCString();
    if (path == nullptr)
    {
        fail (ENOENT);
        return;
    }

    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        fail (errno);
        return;
    }

    struct stat info {};
    // The kind is asked of the open descriptor, not the path, so the file checked is the one that
    // would be read; a folder gives EISDIR, a pipe or device EINVAL.
    const int typeError = fstat (descriptor, &info) != 0 ? errno
                        : S_ISDIR (info.st_mode)         ? EISDIR
                        : ! S_ISREG (info.st_mode)       ? EINVAL
                                                         : 0;
    if (typeError != 0)
    {
        fail (typeError);
        ::close (descriptor);
        return;
    }

    handle = descriptor;
}

void FileInputStream::close()
{
    if (handle >= 0)
        ::close (handle);

    handle = -1;
}

void FileInputStream::setFile (const File& newFile)
{
    close();
    file = newFile;
    position = 0;
    needsSeek = true;
    open();
}

void FileInputStream::setFile (const String& path)
{
    setFile (File (path));
}

//==============================================================================
int64_t FileInputStream::seekTo (int64_t offset)
{
    if (handle < 0)
        return -1;

    return lseek (handle, offset, SEEK_SET) == offset ? offset : -1;
}

int64_t FileInputStream::readChecked (void* buffer, int64_t count)
{
    if (handle < 0 || count <= 0)
        return 0;

    // read takes a size_t but reports in ssize_t, so larger counts are cut to what one call can
    // report.
    const auto wanted = static_cast<size_t> (std::min<int64_t> (count, std::numeric_limits<ssize_t>::max()));

    for (;;)
    {
        const ssize_t numRead = ::read (handle, buffer, wanted);
        if (numRead >= 0)
            return numRead;

        // An interrupted read is tried again; any other error goes into the status.
        if (errno != EINTR)
        {
            fail (errno);
            return 0;
        }
    }
}

int64_t FileInputStream::read (void* buffer, int64_t count)
{
    if (needsSeek)
    {
        // A failed seek leaves needsSeek set, so every later read tries it again before reading
        // anything.
        if (handle < 0 || position < 0 || seekTo (position) != position)
            return 0;

        needsSeek = false;
    }

    const int64_t numRead = readChecked (buffer, count);
    position += numRead;
    return numRead;
}

bool FileInputStream::setPosition (int64_t newPosition)
{
    if (newPosition == position)
        return true;

    // With a 100-byte file, 150 becomes 100 and -5 becomes 0; the size is measured at the path on
    // each call.
    const int64_t clamped = std::max<int64_t> (0, std::min (newPosition, getTotalLength()));

    if (clamped != position)
        needsSeek = true;

    position = clamped;
    return true;
}

bool FileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

int64_t FileInputStream::getTotalLength()
{
    return file.getSize();
}
