#include "adapters/vst2/Vst2Entry.h"
#include "adapters/vst3/VST3PlugInWrapperIds.h"
#include "engine/PlugInProperties.h"

/** Velto as a VST2 effect: the same factory, processor and controller as under VST3, with the
    product code as unique ID. The reserved host parameter means nothing to a VST2 host. */
extern "C" SMTG_EXPORT_SYMBOL AEffect* VSTPluginMain (audioMasterCallback host)
{
    return vst2PluginMain (host, GetPluginFactory, VST3PlugInWrapper::processorClassId (getPlugInUniqueID()),
                           getPlugInUniqueID(), VST3PlugInWrapper::reservedParameterId);
}
