#include "platform/vst3/entry/ModuleEntry.h"

#include <mutex>

namespace
{
// Hosts load from their main thread, but a scanner may load on another: the count is guarded.
std::mutex entryLock;
int entryCount = 0;
void* moduleHandle = nullptr;
}

bool ModuleEntry (void* sharedLibraryHandle)
{
    if (sharedLibraryHandle == nullptr)
        return false;
    std::lock_guard<std::mutex> guard (entryLock);
    if (entryCount++ == 0)
        moduleHandle = sharedLibraryHandle;
    return true;
}

bool ModuleExit()
{
    std::lock_guard<std::mutex> guard (entryLock);
    if (entryCount == 0)
        return false;
    if (--entryCount == 0)
        moduleHandle = nullptr;
    return true;
}

void* vst3ModuleHandle()
{
    std::lock_guard<std::mutex> guard (entryLock);
    return moduleHandle;
}
