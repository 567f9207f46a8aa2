#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>

namespace VST3PlugInWrapper
{
/** The two host parameters that belong to the adapter, not to the core. Both lie far above every
    core parameter count. */
constexpr Steinberg::Vst::ParamID bypassParameterId = 0x62797073;     // 'byps'
constexpr Steinberg::Vst::ParamID reservedParameterId = 0x73746368;   // 'stch'

/** The class IDs of the audio module and of its edit controller: twelve fixed bytes each, then
    the four characters of the product code, first character first. */
Steinberg::FUID processorClassId (int32_t productCode);
Steinberg::FUID controllerClassId (int32_t productCode);
}
