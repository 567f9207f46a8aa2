/*
 * Reads one folder's entries into a snapshot sorted folders first, then by case-folded name. It
 * stamps the folder with its device, inode, modification time and change time, and records whether
 * the modification time was settled. isCurrent compares a fresh stamp against the stored one.
 * read() gathers entries with their lower-cased names in parallel vectors. It sorts indices rather
 * than entries, then moves each entry once into the snapshot.
 */
#include "foundation/files/FolderSnapshot.h"

#include "foundation/files/SystemPaths.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <numeric>
#include <sys/stat.h>

namespace
{
/** The coarsest step in which a Linux file system keeps times (FAT's two seconds). */
constexpr time_t timeStepSeconds = 2;

bool isEarlier (const timespec& a, const timespec& b) noexcept
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool isSame (const timespec& a, const timespec& b) noexcept
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}

bool FolderSnapshot::Stamp::operator== (const Stamp& other) const noexcept
{
    // The change time is compared too, so changes that leave the modification time alone still
    // count.
    return device == other.device && inode == other.inode && isSame (modified, other.modified) && isSame (changed, other.changed);
}

bool FolderSnapshot::stampOf (const File& path, Stamp& stamp)
{
    const String& text = path.getFullPathName();
    struct stat info {};
    // stat follows links, so a link to a folder is stamped as its target; the stamp is filled only
    // on success.
    if (text.isNullOrEmpty() || ::stat (text.toCString(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return true;
}

FolderSnapshot FolderSnapshot::read (const File& folder)
{
    FolderSnapshot snapshot;
    snapshot.folder = folder;
    if (! stampOf (folder, snapshot.stamp))
        return snapshot;

    // Read at 100.5 s: a folder modified at 99.0 is not before 98.5, so settled is false and
    // isCurrent is never true; one modified at 97.0 is settled.
    timespec settledBefore {};
    clock_gettime (CLOCK_REALTIME, &settledBefore);
    settledBefore.tv_sec -= timeStepSeconds;
    snapshot.settled = isEarlier (snapshot.stamp.modified, settledBefore);

    const String prefix = File::addTrailingSeparator (folder.getFullPathName());
    DIR* const handle = opendir (prefix.toCString());
    // A folder that stamped but cannot be opened keeps its stamp and gets no entries.
    if (handle == nullptr)
        return snapshot;
    std::vector<Entry> found;
    std::vector<String> lowerCaseNames;
    while (const dirent* item = readdir (handle))
    {
        Entry entry;
        entry.name = SystemPaths::pathText (item->d_name);
        entry.file = File (prefix + entry.name);
        // Only links and unknown kinds cost a stat; every other kind comes from the listing
        // itself.
        entry.isFolder = item->d_type == DT_DIR
                      || ((item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) && entry.file.isDirectory());
        // Lower-cased once per entry, at the same index as found, so the sort compares prepared
        // keys.
        lowerCaseNames.push_back (entry.name.toLowerCase());
        found.push_back (std::move (entry));
    }
    closedir (handle);

    // File::CaseInsensitiveTypeAndNameComparator's order, names equal without case by their
    // bytes; the entries stay where they are while their places are sorted.
    std::vector<size_t> order (found.size());
    std::iota (order.begin(), order.end(), size_t (0));
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b) {
        if (found[a].isFolder != found[b].isFolder)
            return found[a].isFolder;
        if (const int byName = std::strcmp (lowerCaseNames[a].toCString(), lowerCaseNames[b].toCString()); byName != 0)
            return byName < 0;
        // Names equal without case fall back to raw bytes: the files "B", "a" and "A" sort as "A",
        // "a", "B".
        return std::strcmp (found[a].name.toCString(), found[b].name.toCString()) < 0;
    });
    snapshot.entries.reserve (found.size());
    for (const size_t index : order)
        snapshot.entries.push_back (std::move (found[index]));
    return snapshot;
}

bool FolderSnapshot::isCurrent (const File& path) const
{
    Stamp now;
    // settled is tested first; a snapshot of no folder, or of a path that no longer stamps, is
    // never current.
    return settled && path == folder && stampOf (path, now) && now == stamp;
}
