/*
 * Keeps a map from kind and address to serial number, under one function-local static mutex. add
 * takes the next number from a counter and overwrites any record for the same pair. remove erases
 * the record, and the lookups answer 0 when there is none.
 */
#include "adapters/vst3/VST3InstanceRegistry.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
using Entry = std::pair<int, const void*>;

std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<Entry, uint64_t>& entries()
{
    static std::map<Entry, uint64_t> live;
    return live;
}

// Only changed under the lock. Because it starts at 0, the first serial is 1, and 0 stays free to
// mean "not recorded".
uint64_t lastSerial = 0;
}

uint64_t VST3InstanceRegistry::add (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    const uint64_t serial = ++lastSerial;
    entries()[Entry (kind, object)] = serial;
    return serial;
}

void VST3InstanceRegistry::remove (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    entries().erase (Entry (kind, object));
}

bool VST3InstanceRegistry::contains (Kind kind, const void* object)
{
    return serialOf (kind, object) != 0;
}

uint64_t VST3InstanceRegistry::serialOf (Kind kind, const void* object)
{
    const std::lock_guard<std::mutex> guard (registryLock());
    const auto found = entries().find (Entry (kind, object));
    return found == entries().end() ? 0 : found->second;
}
