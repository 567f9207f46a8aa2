/*
 * Implements a bundle's factory: a reference-counted object holding the vendor record, the list of
 * class entries and the host's context. getOrCreate and release share keptFactoryLock with the
 * kept pointer, so one factory is handed out at a time and a lookup never returns one whose count
 * has reached zero. Class queries read the entries by index; createInstance finds an entry by its
 * 16-byte ID, calls its create function and hands back the requested interface. setHostContext
 * swaps the context under the same lock that bundleHostContext reads it under.
 */
#include "platform/vst3/CPluginFactory.h"

#include "base/source/fstring.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace Steinberg {

namespace
{
// The factory GetPluginFactory hands out; cleared by the last release, under the same lock as
// the lookup, so a lookup never revives a factory that is being deleted.
std::mutex keptFactoryLock;
CPluginFactory* keptFactory = nullptr;

// size counts UTF-16 units including the terminator, so at most size - 1 characters are copied;
// when copyTo16 reports zero, the destination is made an empty string.
void copyUtf16 (char16* destination, int32 size, const char8* source)
{
    String text (source, kCP_Utf8);
    if (text.copyTo16 (destination, 0, size - 1) == 0)
        destination[0] = 0;
}
}

CPluginFactory::CPluginFactory (const PFactoryInfo& info)
    : factoryInfo (info)
{
}

// Gives back the reference setHostContext took on the context.
CPluginFactory::~CPluginFactory()
{
    if (hostContext != nullptr)
        hostContext->release();
}

bool CPluginFactory::registerClass (const PClassInfo2& info, CreateFunction create, void* context)
{
    // Duplicate IDs are refused, so entryFor finds at most one entry per ID.
    if (create == nullptr || isClassRegistered (info.cid))
        return false;
    try
    {
        classes.push_back ({ info, create, context });
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CPluginFactory::isClassRegistered (const TUID cid) const
{
    return entryFor (cid) != nullptr;
}

IPluginFactory* CPluginFactory::getOrCreate (const PFactoryInfo& info, Filler fill)
{
    // The lock covers both the check and the store, so two threads calling at once get the same
    // factory.
    std::lock_guard<std::mutex> guard (keptFactoryLock);
    if (keptFactory != nullptr)
    {
        // Each later caller gets its own reference, which the host gives back through release.
        keptFactory->addRef();
        return keptFactory;
    }
    // The count starts at one, the caller's reference; fill runs under the lock, before the
    // pointer is published to other callers.
    auto* factory = new (std::nothrow) CPluginFactory (info);
    if (factory == nullptr)
        return nullptr;
    fill (*factory);
    keptFactory = factory;
    return factory;
}

IPtr<FUnknown> CPluginFactory::bundleHostContext()
{
    std::lock_guard<std::mutex> guard (keptFactoryLock);
    // IPtr's constructor adds a reference, so the caller keeps the context alive even if
    // setHostContext replaces it afterwards.
    return keptFactory != nullptr ? IPtr<FUnknown> (keptFactory->hostContext) : nullptr;
}

tresult PLUGIN_API CPluginFactory::queryInterface (const TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++referenceCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    uint32 left;
    {
        std::lock_guard<std::mutex> guard (keptFactoryLock);
        // The decrement and the clearing happen under the lock, so getOrCreate cannot add a
        // reference to a factory that has reached zero; with a count of 1, release gives 0, clears
        // keptFactory, and the next getOrCreate builds a new factory.
        left = --referenceCount;
        if (left == 0 && keptFactory == this)
            keptFactory = nullptr;
    }
    // delete runs outside the lock, since the destructor releases the host context.
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32> (classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt (index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = PClassInfo (entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt (index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt (index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    const PClassInfo2& source = entry->info;
    *info = PClassInfoW();
    std::memcpy (info->cid, source.cid, sizeof (TUID));
    info->cardinality = source.cardinality;
    // Category and subcategories keep their 8-bit form and are copied byte for byte; only name,
    // vendor and versions are widened.
    std::memcpy (info->category, source.category, sizeof (info->category));
    info->classFlags = source.classFlags;
    std::memcpy (info->subCategories, source.subCategories, sizeof (info->subCategories));
    copyUtf16 (info->name, PClassInfo::kNameSize, source.name);
    copyUtf16 (info->vendor, PClassInfoW::kVendorSize, source.vendor);
    copyUtf16 (info->version, PClassInfoW::kVersionSize, source.version);
    copyUtf16 (info->sdkVersion, PClassInfoW::kVersionSize, source.sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    // obj is cleared right after its own check, so every later failure leaves the caller with
    // null.
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || interfaceId == nullptr)
        return kInvalidArgument;
    const ClassEntry* entry = entryFor (cid);
    if (entry == nullptr)
        return kNoInterface;
    FUnknown* instance = nullptr;
    try
    {
        // No exception from a create function reaches the host; any exception, like a null
        // instance, becomes kOutOfMemory.
        instance = entry->create (entry->context);
    }
    catch (...)
    {
        return kOutOfMemory;
    }
    if (instance == nullptr)
        return kOutOfMemory;
    const tresult result = instance->queryInterface (interfaceId, obj);
    // Gives back the reference create returned; on success obj holds the one queryInterface added.
    instance->release();
    if (result != kResultOk || *obj == nullptr)
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext (FUnknown* context)
{
    if (context == nullptr)
        return kInvalidArgument;
    // The new context gets its reference before the lock and the old one is released after it, so
    // neither call runs under keptFactoryLock.
    context->addRef();
    FUnknown* previous = nullptr;
    {
        // Instances look it up under the same lock (bundleHostContext).
        std::lock_guard<std::mutex> guard (keptFactoryLock);
        previous = std::exchange (hostContext, context);
    }
    if (previous != nullptr)
        previous->release();
    return kResultOk;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt (int32 index) const
{
    // Index countClasses() is already past the end, so it gives null and the caller answers
    // kInvalidArgument.
    if (index < 0 || static_cast<size_t> (index) >= classes.size())
        return nullptr;
    return &classes[static_cast<size_t> (index)];
}

const CPluginFactory::ClassEntry* CPluginFactory::entryFor (const char* cid) const
{
    // A linear search comparing all 16 bytes, so cid must point at a full TUID.
    for (const ClassEntry& entry : classes)
        if (std::memcmp (entry.info.cid, cid, sizeof (TUID)) == 0)
            return &entry;
    return nullptr;
}

} // namespace Steinberg
