#pragma once

#include "foundation/files/File.h"

#include <ctime>
#include <sys/types.h>
#include <vector>

/**
    One folder's entries as they were when it was read, in the order of
    File::CaseInsensitiveTypeAndNameComparator: folders first, then everything else, each group
    by the lower-cased names in byte order (names equal that way by their own bytes, so the order
    never depends on the order the system lists them in). Every entry is kept, "." and ".." and
    hidden ones too, under the bytes of its name.

        FolderSnapshot listing = FolderSnapshot::read (folder);
        ...
        if (! listing.isCurrent (folder))
            listing = FolderSnapshot::read (folder);

    Each entry is looked at once: its kind comes with its name from the folder itself, and only a
    link or an entry of unknown kind is asked about (a link to a folder is a folder). Sorting
    compares keys made once per entry, so n entries cost n looks at most and n log n comparisons
    of bytes, where sorting with the comparator asks the system at every comparison.

    A snapshot stays current while the path names the same folder (device and inode) with the
    same modification and change times. Adding, removing or renaming an entry sets the
    modification time to the present; it can stay equal to the time kept only when the folder had
    been changed just before it was read, within the step in which a file system counts time (up
    to 2 s), so such a snapshot is never taken for current.
*/
class FolderSnapshot
{
public:
    struct Entry
    {
        File file;
        String name;            // the name's bytes, as file.getFileName (true) gives them
        bool isFolder = false;
    };

    /** Of no folder: current for none. */
    FolderSnapshot() = default;

    /** What folder holds now; no entries when it is not a folder or cannot be read. */
    static FolderSnapshot read (const File& folder);

    /** Whether the entries are still those of folder. */
    bool isCurrent (const File& folder) const;

    const File& getFolder() const noexcept                  { return folder; }
    const std::vector<Entry>& getEntries() const noexcept   { return entries; }

private:
    /** What tells one state of a folder from another. */
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified {};
        timespec changed {};

        bool operator== (const Stamp& other) const noexcept;
    };

    /** False when path names no folder. */
    static bool stampOf (const File& path, Stamp& stamp);

    File folder;
    Stamp stamp;
    bool settled = false;   // the folder's times were in the past when it was read
    std::vector<Entry> entries;
};
