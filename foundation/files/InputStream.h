#pragma once

#include "foundation/text/String.h"

#include <cstdint>

/**
    A source of bytes. Subclasses supply the raw reading and positioning; reading into a String
    and skipping are built here on top of them.

        FileInputStream input (File ("${documents}/bank.json"));
        String text = input.readIntoString();
*/
class InputStream
{
public:
    virtual ~InputStream() = default;

    /** Places at most count bytes into buffer and returns how many it placed (0 at the end of
        the data or after a failure); the position moves by that number. */
    virtual int64_t read (void* buffer, int64_t count) = 0;

    /** Bytes delivered so far, counted from the start of the stream. */
    virtual int64_t getPosition() = 0;

    /** Moves the read position; false when the stream cannot get there. */
    virtual bool setPosition (int64_t position) = 0;

    /** True when no further byte will be delivered. */
    virtual bool isExhausted() = 0;

    /** The length in bytes, or a negative number when it is not known. */
    virtual int64_t getTotalLength() = 0;

    /** Total length less the position; a negative (unknown) length is returned as it is. */
    int64_t getNumBytesRemaining();

    /** The text of the next count bytes, read with one read call. A short read gives only the
        bytes read, and the text ends at the first zero byte. A negative count (such as an unknown
        length) gives an empty String and reads nothing. */
    String readIntoString (int64_t count);

    /** The text of the remaining bytes (empty when their number is not known). */
    String readIntoString();

    /** Reads and drops up to count bytes; reaching the end early is not an error, so it always
        returns true. */
    bool skipNextBytes (int64_t count);
};
