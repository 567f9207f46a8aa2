#pragma once

#include "foundation/data/Result.h"
#include "foundation/files/File.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    Reads and writes the whole text of one bank file.

    Bank paths come from folders and settings that anyone may have filled, so only a regular
    file of a sane size is read: a pipe or a device at the path fails at once instead of
    hanging, and a huge file is refused before anything is read. Writing replaces the file
    through AtomicFileWriter: a failed save (a full disk, say) leaves the old file as it was,
    a link stays a link and the file keeps its permissions.

    @code
    String text;
    Result read = BankFile::readText(file, text);
    @endcode

    The text is stored without a byte-order mark, byte for byte as given, and read back the
    same way: paths in a bank name files whose names need not be UTF-8. A text too large to be
    read again is not written at all.
*/
class BankFile
{
public:
    BankFile() = delete;

    /** No bank text comes anywhere near this size. */
    static constexpr int64_t maximumSize = 16 * 1024 * 1024;

    static constexpr const char* tooLargeMessage = "Bank file is too large.";

    static Result readText(const File& file, String& text);
    static Result writeText(const File& file, const String& text);
    static Result writeBytes(const File& file, const char* bytes, int64_t count);
};
