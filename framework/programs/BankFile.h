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

    The text is stored as UTF-8 without a byte-order mark, exactly as given.
*/
class BankFile
{
public:
    BankFile() = delete;

    /** No bank text comes anywhere near this size. */
    static constexpr int64_t maximumSize = 16 * 1024 * 1024;

    static Result readText(const File& file, String& text);
    static Result writeText(const File& file, const String& text);
};
