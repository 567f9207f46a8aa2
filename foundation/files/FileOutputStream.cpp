/*
 * Buffers writes to a POSIX file descriptor and keeps a logical write position beside it. open()
 * picks the descriptor and the starting position. write() copies small runs into the buffer.
 * flushBuffer() passes the buffered bytes to writeUnbuffered(), which loops over ::write.
 * setPosition, truncate, setFile and close flush first, so buffered bytes always land where they
 * were written. Failures put the system's error text into the base status through fail().
 */
#include "foundation/files/FileOutputStream.h"

#include "foundation/files/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

// No file is opened: handle stays -1, so write, truncate and seekTo refuse until setFile supplies
// a file.
FileOutputStream::FileOutputStream (int64_t size)
    : buffer (size), bufferSize (size)
{
}

FileOutputStream::FileOutputStream (const File& fileToWrite, int64_t size)
    : file (fileToWrite), buffer (size), bufferSize (size)
{
    // A failure here throws nothing; it leaves the handle at -1 and the error text in the status.
    open();
}

FileOutputStream::FileOutputStream (const String& path, int64_t size)
    : FileOutputStream (File (path), size)
{
}

FileOutputStream::~FileOutputStream()
{
    // The result of close is dropped here; with no open file it returns false and leaves the
    // status alone.
    close();
}

void FileOutputStream::fail (int errorNumber)
{
    setStatus (Result (false, systemErrorText (errorNumber)));
}

//==============================================================================
void FileOutputStream::open()
{
    // A null path becomes "", which skips the existence test below and makes ::open fail, so the
    // system's error reaches the status.
    const char* path = file.getFullPathName().isNull() ? "" : file.getFullPathName().toCString();

    // An existing file is opened without O_TRUNC, so its content is kept.
    if (path[0] != 0 && access (path, F_OK) == 0)
    {
        const int descriptor = ::open (path, O_RDWR | O_CLOEXEC);
        if (descriptor < 0)
        {
            fail (errno);
            return;
        }

        // Seeking to the end both moves the descriptor and yields the size, so a 1200-byte file
        // starts the stream at position 1200 and plain writes append.
        const off_t end = lseek (descriptor, 0, SEEK_END);
        if (end < 0)
        {
            fail (errno);
            ::close (descriptor);
            return;
        }

        position = end;
        handle = descriptor;
        return;
    }

    const int descriptor = ::open (path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        fail (errno);
    else
        handle = descriptor;
}

bool FileOutputStream::close()
{
    if (handle < 0)
    {
        // With nothing open there is nothing to write, sync or close.
        pending = 0;
        return false;
    }

    // All three steps run even after an earlier one fails, so the descriptor is always released;
    // the result is true only when each succeeded.
    const bool written = flushBuffer();
    const bool synced = syncDescriptor();
    const bool closed = ::close (handle) == 0;

    if (! closed)
        fail (errno);

    // Reset even when ::close failed, so isOpen turns false and the destructor's close does
    // nothing more.
    handle = -1;
    return written && synced && closed;
}

void FileOutputStream::setFile (const File& newFile)
{
    close();
    pending = 0;
    // open() sets the position only for an existing file, so a new file must start from 0 here.
    position = 0;
    file = newFile;
    open();
}

void FileOutputStream::setFile (const String& path)
{
    setFile (File (path));
}

//==============================================================================
int64_t FileOutputStream::writeUnbuffered (const void* data, int64_t count)
{
    if (handle < 0 || count <= 0)
        return 0;

    const auto* bytes = static_cast<const char*> (data);
    int64_t written = 0;

    // A write may take fewer bytes than offered (a signal, a nearly full disk): go on until all
    // are taken or the system says why not.
    while (written < count)
    {
        // Each chunk is capped at the largest ssize_t, since ::write reports its count in that
        // type.
        const auto chunk = static_cast<size_t> (std::min<int64_t> (count - written, std::numeric_limits<ssize_t>::max()));
        const ssize_t numWritten = ::write (handle, bytes + written, chunk);

        if (numWritten > 0)
        {
            written += numWritten;
        }
        else if (numWritten == 0 || errno != EINTR)
        {
            // A zero return would repeat forever, so it counts as EIO; only EINTR is retried.
            fail (numWritten == 0 ? EIO : errno);
            return -1;
        }
    }

    return written;
}

bool FileOutputStream::flushBuffer()
{
    if (pending == 0)
        return true;

    const int64_t count = pending;
    // Cleared before writing, so after a failed write the buffered bytes are dropped rather than
    // tried again.
    pending = 0;
    return writeUnbuffered (buffer.data, count) == count;
}

bool FileOutputStream::syncDescriptor()
{
    // No descriptor counts as success, so close and flush on a closed stream do not set a failure.
    if (handle < 0 || fsync (handle) == 0)
        return true;

    // Pipes and devices cannot be synced; there is nothing left to put on a disk for them.
    if (errno == EINVAL || errno == EROFS)
        return true;

    fail (errno);
    return false;
}

void FileOutputStream::sync()
{
    syncDescriptor();
}

void FileOutputStream::setBufferSize (int64_t size)
{
    flush();
    // The allocation is never exceeded: with a capacity of 16384, a request for 65536 gives 16384
    // and 4096 gives 4096; a size of 0 or below sends every write straight to the file.
    bufferSize = std::min (size, std::max<int64_t> (buffer.capacity, 0));
}

Result FileOutputStream::truncate()
{
    if (handle < 0)
        return getStatus();

    flush();

    // The cut is made at the logical position after the flush; a position past the end lengthens
    // the file instead.
    if (ftruncate (handle, position) != 0)
        return Result (false, systemErrorText (errno));

    return Result::ok;
}

Result FileOutputStream::clear()
{
    // setPosition flushes first, so no buffered byte is written after the cut.
    setPosition (0);
    return truncate();
}

int64_t FileOutputStream::seekTo (int64_t offset)
{
    if (handle < 0)
        return -1;

    // lseek returns the offset it reached, so any other value means the move failed.
    return lseek (handle, offset, SEEK_SET) == offset ? offset : -1;
}

//==============================================================================
bool FileOutputStream::write (const void* data, int64_t count)
{
    if (handle < 0 || count < 0)
        return false;

    if (count == 0)
        return true;

    // The test is strict. With bufferSize 16 and pending 10, a 6-byte write does not fit: the 10
    // bytes are flushed, then the 6 start a fresh buffer.
    if (pending + count < bufferSize)
    {
        std::memcpy (buffer.data + pending, data, static_cast<size_t> (count));
        pending += count;
        position += count;
        return true;
    }

    if (! flushBuffer())
        return false;

    // A run as large as the buffer skips it after the flush, which keeps the bytes in order on
    // disk.
    if (count < bufferSize)
    {
        std::memcpy (buffer.data, data, static_cast<size_t> (count));
        pending = count;
        position += count;
        return true;
    }

    const int64_t written = writeUnbuffered (data, count);
    if (written < 0)
        return false;

    // Only the bytes actually written move the position.
    position += written;
    return written == count;
}

void FileOutputStream::flush()
{
    flushBuffer();
    syncDescriptor();
}

bool FileOutputStream::setPosition (int64_t newPosition)
{
    // Checked first: after a failed move the position reads -1, which is no place to stand on.
    if (newPosition < 0)
    {
        flushBuffer();
        position = -1;
        return false;
    }

    // Nothing moves, so the buffered bytes are kept and no flush happens.
    if (newPosition == position)
        return true;

    flushBuffer();

    if (seekTo (newPosition) != newPosition)
    {
        // A failed seek leaves -1, which no later request equals, so the next setPosition always
        // flushes and seeks.
        position = -1;
        return false;
    }

    position = newPosition;
    return true;
}

bool FileOutputStream::writeCString (const char* text)
{
    // Null writes nothing and succeeds. Other text goes through writeString, so its bare line
    // feeds become CR LF rather than the base's raw strlen copy.
    return text == nullptr || writeString (String (text));
}
