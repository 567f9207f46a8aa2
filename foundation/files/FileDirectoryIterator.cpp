/*
 * Lists a folder through opendir and readdir, one entry ahead, so hasNext answers without a system
 * call and next hands out the entry read before.
 */
#include "foundation/files/File.h"

#include "foundation/files/SystemPaths.h"

File::DirectoryIterator::DirectoryIterator (const File& f)
    : directory (f.isDirectory() ? f : f.getParentDirectory()),
      prefix (addTrailingSeparator (directory.getFullPathName()))
{
    if (! directory.isNull())
        handle = opendir (prefix.toCString());
    readEntry();
}

File::DirectoryIterator::~DirectoryIterator()
{
    if (handle != nullptr)
        closedir (handle);
}

void File::DirectoryIterator::readEntry()
{
    // readdir may reuse its entry on the next call, so the name is copied into pending at once.
    const dirent* entry = handle != nullptr ? readdir (handle) : nullptr;
    hasNextEntry = entry != nullptr;

    // Names keep their bytes, so that every entry listed can be opened again.
    if (hasNextEntry)
        pending = prefix + SystemPaths::pathText (entry->d_name);
}

File File::DirectoryIterator::next()
{
    if (! hasNextEntry)
        return nullFile;

    File result (pending);
    readEntry();
    return result;
}
