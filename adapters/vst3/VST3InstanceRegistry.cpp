#include "adapters/vst3/VST3InstanceRegistry.h"

#include <mutex>
#include <set>
#include <utility>

namespace
{
using Entry = std::pair<int, const void*>;

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::set<Entry>& entries()
{
    static std::set<Entry> live;
    return live;
}
}

void VST3InstanceRegistry::add (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    entries().insert (Entry (kind, object));
}

void VST3InstanceRegistry::remove (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    entries().erase (Entry (kind, object));
}

bool VST3InstanceRegistry::contains (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    return entries().count (Entry (kind, object)) != 0;
}
