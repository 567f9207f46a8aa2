#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/fst/aeffectx.h"
#include "pluginterfaces/vst/vsttypes.h"

/** The steps of a bundle's VSTPluginMain: ask the host its VST version (0 ends here), count one
    module initialisation, get the bundle's factory and wrap its processor class. The module
    count is given back when the effect closes, or at once when no effect is made. The host
    parameter leftOut gets no VST2 index. */
AEffect* vst2PluginMain (audioMasterCallback host, Steinberg::IPluginFactory* (*getFactory)(),
                         const Steinberg::FUID& processorClass, Steinberg::int32 uniqueId,
                         Steinberg::Vst::ParamID leftOut = Steinberg::Vst::kNoParamId);
