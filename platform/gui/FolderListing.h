#pragma once

#include "platform/gui/IFileSelectorBackend.h"

#include <string>
#include <vector>

namespace VSTGUI
{
/**
    One folder's entries as the kit's file dialog lists them: ".." first (but at the root), then
    the folders, then the files whose names end in one of the offered extensions (any case; every
    file when none is offered), each group in name order without regard to case. Names starting
    with "." are hidden. Names are bytes: each entry keeps its own exactly and a readable form
    for the screen.
*/
struct FolderListing
{
    struct Entry
    {
        std::string name;   // the bytes the file system holds
        std::string shown;  // valid UTF-8, with U+FFFD where a byte is not
        bool folder = false;
    };

    /** An unreadable folder lists only ".." and keeps the system's error number; without files
        only ".." and the folders are listed. */
    static FolderListing read (const std::string& folder, const std::vector<CFileExtension>& extensions, bool withFiles = true);

    static std::string join (const std::string& folder, const std::string& name);
    /** The folder that holds path; "/" for "/" itself. */
    static std::string parentOf (const std::string& path);
    static std::string nameOf (const std::string& path);
    static bool isFolder (const std::string& path);
    static bool exists (const std::string& path);
    /** Whether name starts with start, ASCII letters in any case. */
    static bool startsWithFolded (const std::string& name, const std::string& start);
    /** Whether name ends in "." and one of the extensions, in any case. */
    static bool matches (const std::string& name, const std::vector<CFileExtension>& extensions);

    std::vector<Entry> entries;
    int error = 0;
};

} // namespace VSTGUI
