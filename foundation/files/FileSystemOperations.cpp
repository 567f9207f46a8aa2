#include "foundation/files/File.h"

#include "foundation/files/FileOutputStream.h"
#include "foundation/files/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** The path's bytes for a system call, or null when there is no path to ask about. */
    const char* pathForSystem (const String& path) noexcept
    {
        return path.isNullOrEmpty() ? nullptr : path.toCString();
    }

    Result withoutMessage (bool succeeded)
    {
        return Result (succeeded, String::nullString);
    }

    /** The parent folder made (or found) for create and createDirectory: the failure of the
        first ancestor that could not be made, or success. */
    Result madeParentFolder (const File& file)
    {
        const File parent = file.getParentDirectory();

        // The empty path is its own parent, and the null File has none.
        if (file.isNull() || parent.getFullPathName() == file.getFullPathName())
            return Result (false, "Cannot create parent directory");

        return parent.createDirectory();
    }
}

//==============================================================================
bool File::exists() const
{
    const char* bytes = pathForSystem (path);
    return bytes != nullptr && access (bytes, F_OK) == 0;
}

bool File::existsAsFile() const
{
    return exists() && ! isDirectory();
}

bool File::isDirectory() const
{
    const char* bytes = pathForSystem (path);
    struct stat info {};
    return bytes != nullptr && stat (bytes, &info) == 0 && S_ISDIR (info.st_mode);
}

int64_t File::getSize() const
{
    const char* bytes = pathForSystem (path);
    struct stat info {};
    return bytes != nullptr && stat (bytes, &info) == 0 ? info.st_size : 0;
}

//==============================================================================
Result File::create() const
{
    // A folder is no file: asked for a file, finding one is a failure.
    if (isDirectory())
        return Result (false, systemErrorText (EISDIR));

    if (exists())
        return Result (true, "File already exists");

    if (const Result parent = madeParentFolder (*this); ! parent.success)
        return parent;

    // Closed here rather than by the destructor, so that a failure to write or close is seen.
    FileOutputStream stream (*this, 8);
    stream.close();
    return stream.getStatus();
}

Result File::createDirectory() const
{
    if (isDirectory())
        return Result (true, "Directory already exists");

    if (const Result parent = madeParentFolder (*this); ! parent.success)
        return parent;

    return makeDirectory (path);
}

Result File::makeDirectory (const String& folderPath)
{
    const String trimmed = folderPath.trim (' ');

    if (mkdir (trimmed.isNull() ? "" : trimmed.toCString(), 0777) != 0)
        return Result (false, systemErrorText (errno));

    return Result::ok;
}

Result File::deleteFile() const
{
    const char* bytes = pathForSystem (path);
    struct stat info {};

    // lstat, not access or stat: a symbolic link is deleted itself, also when it dangles or loops,
    // and never its target.
    if (bytes == nullptr || lstat (bytes, &info) != 0)
        return withoutMessage (true);

    const int outcome = S_ISDIR (info.st_mode) ? rmdir (bytes) : unlink (bytes);
    return withoutMessage (outcome == 0);
}

Result File::rename (const String& newName)
{
    const bool nameStaysInFolder = newName.isNull() || ! (newName.contains ('/', 0) || newName == "." || newName == "..");

    if (! nameStaysInFolder || ! exists())
        return withoutMessage (false);

    const String newPath = path.upToLastOccurrenceOf (separator, true) + newName;

    if (std::rename (path.toCString(), newPath.toCString()) != 0)
        return withoutMessage (false);

    path = newPath;
    return withoutMessage (true);
}
