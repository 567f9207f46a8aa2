#include "adapters/vst2/Vst2Entry.h"

#include "adapters/vst2/Vst2Wrapper.h"
#include "platform/vst3/entry/ModuleEntry.h"

#include <dlfcn.h>

namespace
{
void exitModule()
{
    ModuleExit();
}

/** The handle of the loaded file that holds address; the host keeps that file loaded. The main
    program cannot be opened by its name, so code linked into it gets the program's handle. */
void* moduleHandleOf (void* address)
{
    Dl_info info {};
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    void* handle = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        handle = dlopen (nullptr, RTLD_LAZY);
    if (handle != nullptr)
        dlclose (handle);
    return handle;
}
}

AEffect* vst2PluginMain (audioMasterCallback host, Steinberg::IPluginFactory* (*getFactory)(),
                         const Steinberg::FUID& processorClass, Steinberg::int32 uniqueId,
                         Steinberg::Vst::ParamID leftOut)
{
    if (host == nullptr || getFactory == nullptr || host (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    if (!ModuleEntry (moduleHandleOf (reinterpret_cast<void*> (getFactory))))
        return nullptr;
    Steinberg::TUID classId;
    processorClass.toTUID (classId);
    // The wrapper keeps what the factory made, not the factory: its reference goes back here.
    Steinberg::IPluginFactory* factory = getFactory();
    AEffect* effect = Vst2Wrapper::create (factory, classId, uniqueId, host, exitModule, leftOut);
    if (factory != nullptr)
        factory->release();
    if (effect == nullptr)
        ModuleExit();
    return effect;
}
