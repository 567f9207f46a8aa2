#pragma once

#include <cstdint>
#include <string>

/**
    Adds one entry to a zip archive on disk, in place: a missing archive is created, an existing
    one gets the entry after its last one and a rewritten central directory.

    Names follow the rules of the format's portable names: they must not begin with "/" nor hold
    "\" or ":", and a name ending in "/" is a directory, which carries the MS-DOS directory
    attribute and no data. A file that exists but is no readable archive is left untouched.
*/
class ZipArchiveWriter
{
public:
    /** Deflates data at level (0 to 9; 0, or 3 bytes or fewer, stores it as it is). True when the
        entry and the new directory were written. */
    static bool addEntry (const char* archivePath, const std::string& name, const void* data, uint64_t length,
                          const std::string& comment, int level);

    static bool isValidName (const std::string& name);
};
