/*
 * Link-time wrappers of stat, lstat, access and opendir each bump one of two process-wide
 * counters, then hand on to the real call. reset, entries and listings clear and read these
 * counters.
 */
#include "support/FileSystemLooks.h"

#include <atomic>
#include <dirent.h>
#include <sys/stat.h>

extern "C"
{
int __real_stat (const char* path, struct stat* info);
int __real_lstat (const char* path, struct stat* info);
int __real_access (const char* path, int mode);
DIR* __real_opendir (const char* path);
}

namespace
{
// Atomic because wrapped calls from any thread add to the same counts.
std::atomic<long> entryLooks { 0 };
std::atomic<long> folderListings { 0 };
}

extern "C"
{
int __wrap_stat (const char* path, struct stat* info)
{
    ++entryLooks;
    return __real_stat (path, info);
}

int __wrap_lstat (const char* path, struct stat* info)
{
    ++entryLooks;
    return __real_lstat (path, info);
}

int __wrap_access (const char* path, int mode)
{
    ++entryLooks;
    return __real_access (path, mode);
}

DIR* __wrap_opendir (const char* path)
{
    ++folderListings;
    return __real_opendir (path);
}
}

namespace FileSystemLooks
{
void reset()
{
    entryLooks = 0;
    folderListings = 0;
}

long entries()
{
    return entryLooks;
}

long listings()
{
    return folderListings;
}
} // namespace FileSystemLooks
