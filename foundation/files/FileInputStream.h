#pragma once

#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "foundation/files/File.h"
#include "foundation/files/InputStream.h"

#include <cstdint>

/**
    Reads the bytes of a regular file, unbuffered: each read is one system call, so callers
    read in large pieces.

        FileInputStream input (bankFile);
        if (! input.getStatus().success)
            return input.getStatus();
        String text = input.readIntoString();

    Only regular files are opened: a path that names a folder, a pipe or a device fails at once
    instead of waiting for a writer, since paths arrive from bank files and host states. A
    failure puts the system's error text into the status, which keeps it until a later failure
    replaces it.
*/
class FileInputStream : public InputStream, private Uncopyable
{
public:
    /** Opens nothing. */
    FileInputStream();

    /** Opens the file at once. */
    explicit FileInputStream (const File& file);
    explicit FileInputStream (const String& path);

    ~FileInputStream() override;

    void open();
    void close();
    bool isOpen() const noexcept                    { return handle >= 0; }

    /** Closes, takes the new file, returns to position 0 and opens it. The status is kept. */
    void setFile (const File& newFile);
    void setFile (const String& path);

    const File& getFile() const noexcept            { return file; }
    const Result& getStatus() const noexcept        { return status; }

    /** Moves the descriptor to offset (position and the pending seek stay as they are): the
        offset, or -1 without a descriptor or when the move lands elsewhere. */
    int64_t seekTo (int64_t offset);

    /** One read at the descriptor's place: the count read, 0 without a descriptor or on an
        error (which goes into the status). */
    int64_t readChecked (void* buffer, int64_t count);

    //==============================================================================
    int64_t read (void* buffer, int64_t count) override;
    int64_t getPosition() override                  { return position; }

    /** Clamps to 0 .. the file's size; the seek itself is made by the next read. */
    bool setPosition (int64_t newPosition) override;

    bool isExhausted() override;

    /** The size of the file at the path (0 when it cannot be read). */
    int64_t getTotalLength() override;

private:
    void fail (int errorNumber);

    File file;
    int handle = -1;
    int64_t position = 0;
    bool needsSeek = true;
    Result status;
};
