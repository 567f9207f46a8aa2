#pragma once

#include "foundation/data/Result.h"

#include <string>
#include <sys/stat.h>

/**
    Where AtomicFileWriter puts a file: the folder and the name in it of the file a path leads
    to through its links, held open, with the old file there when there is one.

    A link at the end of the path is followed as the kernel follows links where it protects
    them (Linux's protected_symlinks, whether or not the system has it on): in a folder that is
    both sticky and world-writable, such as /tmp, only a link of the user's own or of the
    folder's owner is followed. Another user's link planted there would otherwise lead a save
    onto any file the user may write, or make one wherever it points. Links in the folders
    along the way are the kernel's to follow, by its own rule.

    Every step works on what it opened before: the link read is the link checked, the folder
    written is the folder found, the old file's attributes are those of the file that will be
    replaced. A swap at the path in between cannot send the save elsewhere.
*/
class SaveDestination
{
public:
    SaveDestination() = default;
    ~SaveDestination();

    SaveDestination (const SaveDestination&) = delete;
    SaveDestination& operator= (const SaveDestination&) = delete;

    /** Finds the destination of path (absolute). A failure says why: in the system's words, or
        with one of AtomicFileWriter's messages for a link not followed, something other than a
        regular file, or a file the user may neither read nor write. */
    Result find (const std::string& path);

    /** The folder, opened for use with the *at() calls only. */
    int getFolder() const noexcept                  { return folder; }
    /** The file's name in that folder. */
    const std::string& getName() const noexcept     { return name; }

    /** The old file, opened for reading (or for writing when the user may only write it), or
        -1 when there is none yet. */
    int getOldFile() const noexcept                 { return oldFile; }
    const struct stat& getOldStatus() const noexcept { return oldStatus; }

private:
    enum class Step { done, again, failed };

    Step examine (Result& failure);
    Step openOld (const struct stat& entry, Result& failure);
    Step followLink (int link, const struct stat& entry, Result& failure);
    bool mayFollow (const struct stat& link) const;
    bool enterFolder (int base, const std::string& path);

    int folder = -1;
    std::string name;
    int oldFile = -1;
    struct stat oldStatus {};
};
