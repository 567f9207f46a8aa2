#pragma once

#include "containers/HeapBlock.h"
#include "containers/Uncopyable.h"
#include "foundation/files/File.h"
#include "foundation/files/OutputStream.h"

#include <cstdint>

/**
    Writes bytes into a file through one buffer allocated at construction.

    Opening never truncates: an existing file keeps its content and the stream stands at its
    end, so plain writes append. A missing file is created with mode 0644 (less the umask).
    Rewriting a file takes clear() (or setPosition (0) and truncate()) before the writes:

        FileOutputStream output (bankFile, 16384);
        output.clear();
        output << jsonText;
        output.close();
        if (! output.getStatus().success)
            ...

    A write smaller than the buffer is a memory copy; the buffered bytes reach the file when the
    buffer would overflow, or on flush, setPosition, truncate, close, setFile or destruction. A
    failure puts the system's error text into the status, which keeps it until a later failure
    replaces it. Destruction cannot report anything: call close() and look at the status to
    learn that the last bytes reached the disk.
*/
class FileOutputStream : public OutputStream, private Uncopyable
{
public:
    /** Opens nothing; bufferSize bytes of buffer (none when below 1). */
    explicit FileOutputStream (int64_t bufferSize);

    /** Opens the file at once. */
    FileOutputStream (const File& file, int64_t bufferSize);
    FileOutputStream (const String& path, int64_t bufferSize);

    ~FileOutputStream() override;

    void open();

    /** Writes the buffered bytes, syncs and closes; false when no file was open or any of it
        failed (the status says why). The stream can then take another file through setFile. */
    bool close();

    bool isOpen() const noexcept                    { return handle >= 0; }
    const File& getFile() const noexcept            { return file; }

    /** Closes (writing and syncing what is buffered), then opens newFile. */
    void setFile (const File& newFile);
    void setFile (const String& path);

    /** Writes all count bytes at the descriptor's place, again and again until all are written
        or the system fails: the count written, or -1 on a failure (which goes into the status)
        and 0 without a descriptor. */
    int64_t writeUnbuffered (const void* data, int64_t count);

    /** Writes the buffered bytes without syncing; true when all of them reached the file. */
    bool flushBuffer();

    /** Asks the system to put the file's bytes on the disk; a failure goes into the status. */
    void sync();

    /** Drops the buffered bytes unwritten (the position is not moved back). */
    void discardBuffer() noexcept                   { pending = 0; }

    /** Flushes, then buffers up to size bytes from now on; the buffer allocated at construction
        is never exceeded. */
    void setBufferSize (int64_t size);

    /** Flushes and cuts the file at the position. Without a descriptor, the status. */
    Result truncate();

    /** setPosition (0), then truncate(): the file becomes empty. */
    Result clear();

    /** Moves the descriptor to offset without touching the stream's fields: the offset, or -1. */
    int64_t seekTo (int64_t offset);

    //==============================================================================
    /** False when the stream has no open file or the bytes could not all be written. */
    bool write (const void* data, int64_t count) override;
    void flush() override;
    int64_t getPosition() override                  { return position; }

    /** Writes the buffered bytes and moves to position (past the end is allowed). */
    bool setPosition (int64_t newPosition) override;

    /** Unlike the base, the text's line feeds go out as CR LF. */
    bool writeCString (const char* text) override;

private:
    void fail (int errorNumber);
    bool syncDescriptor();

    File file;
    int handle = -1;
    HeapBlock<char> buffer;
    int64_t bufferSize;
    int64_t position = 0;
    int64_t pending = 0;
};
