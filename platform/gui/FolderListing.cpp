/*
 * Reads a folder with opendir and readdir into sorted entries. It also gives the dialog its path
 * helpers: join, parent, last name, folder and existence checks, case-folded prefix and extension
 * tests. Case folding touches only ASCII A to Z, so bytes of other letters must match exactly.
 */
#include "platform/gui/FolderListing.h"

#include "platform/gui/UTF8Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace VSTGUI
{
namespace
{
char folded (char c)
{
    return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c;
}

// Compares backwards from the ends, so "Take.WAV" ends in ".wav"; a name shorter than the ending
// never matches.
bool endsWithFolded (const std::string& name, const std::string& ending)
{
    return name.size() >= ending.size()
        && std::equal (ending.rbegin(), ending.rend(), name.rbegin(), [] (char a, char b) { return folded (a) == folded (b); });
}

// A strict weak order for std::sort: folders before files, then shown names ignoring ASCII case.
// When those are equal, the raw bytes decide, so "README" always sorts before "Readme".
bool before (const FolderListing::Entry& a, const FolderListing::Entry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    const bool foldedLess = std::lexicographical_compare (a.shown.begin(), a.shown.end(), b.shown.begin(), b.shown.end(),
                                                          [] (char x, char y) { return folded (x) < folded (y); });
    const bool foldedMore = std::lexicographical_compare (b.shown.begin(), b.shown.end(), a.shown.begin(), a.shown.end(),
                                                          [] (char x, char y) { return folded (x) < folded (y); });
    return foldedLess || (! foldedMore && a.name < b.name);
}
}

std::string FolderListing::join (const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name, and a trailing slash is not doubled: join("/", "a") is
    // "/a", and join("/home", "a") is "/home/a".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderListing::parentOf (const std::string& path)
{
    std::string trimmed = path;
    // Trailing slashes are dropped first, but a lone "/" is kept: "/home/user/" becomes
    // "/home/user", whose parent is "/home".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind ('/');
    // A path with no slash is relative, so its parent is "."; "/home" has its slash at 0 and so
    // its parent is "/".
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : trimmed.substr (0, slash);
}

std::string FolderListing::nameOf (const std::string& path)
{
    const size_t slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

bool FolderListing::isFolder (const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder and a dangling link does not.
    return stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool FolderListing::exists (const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link still exists.
    return lstat (path.c_str(), &info) == 0;
}

bool FolderListing::startsWithFolded (const std::string& name, const std::string& start)
{
    return name.size() >= start.size()
        && std::equal (start.begin(), start.end(), name.begin(), [] (char a, char b) { return folded (a) == folded (b); });
}

bool FolderListing::matches (const std::string& name, const std::vector<CFileExtension>& extensions)
{
    if (extensions.empty())
        return true;
    return std::any_of (extensions.begin(), extensions.end(),
                        [&] (const CFileExtension& extension) { return endsWithFolded (name, "." + extension.extension); });
}

FolderListing FolderListing::read (const std::string& folder, const std::vector<CFileExtension>& extensions, bool withFiles)
{
    FolderListing listing;
    // ".." is added before the folder is opened, so even an unreadable folder can be left; the
    // root has none.
    if (folder != "/")
        listing.entries.push_back ({ "..", "..", true });
    DIR* directory = opendir (folder.c_str());
    if (directory == nullptr)
    {
        // The caller shows why from this error number; the listing then holds at most "..".
        listing.error = errno;
        return listing;
    }
    // Sorting starts after "..", which keeps it first.
    const size_t first = listing.entries.size();
    for (;;)
    {
        // Only readdir's own error counts: asking a dangling link for its target leaves one too.
        errno = 0;
        const dirent* entry = readdir (directory);
        if (entry == nullptr)
            break;
        const std::string name (entry->d_name);
        // Hidden names are skipped, and this drops the "." and ".." that readdir itself returns.
        if (name.empty() || name[0] == '.')
            continue;
        // Links and file systems that do not say the type are asked; a link to a folder is a folder.
        const bool isDirectory = entry->d_type == DT_DIR
                              || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && isFolder (join (folder, name)));
        if (isDirectory || (withFiles && matches (name, extensions)))
            listing.entries.push_back ({ name, UTF8Text::displayable (name), isDirectory });
    }
    // errno is 0 after a clean end, or readdir's error; entries read before a failure are kept.
    listing.error = errno;
    closedir (directory);
    std::sort (listing.entries.begin() + long (first), listing.entries.end(), before);
    return listing;
}

} // namespace VSTGUI
