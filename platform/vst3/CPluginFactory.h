#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <vector>

namespace Steinberg {

/** The plug-in factory of a bundle: its vendor record and the classes it can make, each found by
    its 16-byte class ID and built by its create function.

    A bundle keeps one factory at a time. GetPluginFactory hands out getOrCreate(): the first call
    builds the factory, later ones add a reference to it, and once the host has released the last
    reference the kept pointer is cleared, so the next call builds a fresh factory.

    @code
    SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        return CPluginFactory::getOrCreate (vendorInfo, [] (CPluginFactory& f) { f.registerClass (...); });
    }
    @endcode
*/
class CPluginFactory : public IPluginFactory3
{
public:
    using CreateFunction = FUnknown* (*) (void* context);
    using Filler = void (*) (CPluginFactory& factory);

    /** One reference, owned by the caller. */
    explicit CPluginFactory (const PFactoryInfo& info);
    virtual ~CPluginFactory();

    CPluginFactory (const CPluginFactory&) = delete;
    CPluginFactory& operator= (const CPluginFactory&) = delete;

    /** Adds a class; false for a null create function, an ID already registered or no memory. */
    bool registerClass (const PClassInfo2& info, CreateFunction create, void* context = nullptr);

    bool isClassRegistered (const TUID cid) const;

    /** The bundle's factory, with one more reference for the caller; null when none can be built. */
    static IPluginFactory* getOrCreate (const PFactoryInfo& info, Filler fill);

    /** The context the host gave the bundle's factory (setHostContext), where a Linux host
        lends its run loop; null while there is none. */
    static IPtr<FUnknown> bundleHostContext();

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** obj) override;
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext (FUnknown* context) override;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    std::atomic<uint32> referenceCount { 1 };
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;

    const ClassEntry* entryAt (int32 index) const;
    const ClassEntry* entryFor (const char* cid) const;
};

} // namespace Steinberg
