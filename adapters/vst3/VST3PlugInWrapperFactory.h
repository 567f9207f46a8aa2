#pragma once

#include "framework/descriptor/AudioApplicationDescriptor.h"
#include "platform/vst3/CPluginFactory.h"

#include <cstdint>

namespace VST3PlugInWrapper
{
/** The factory record and the two class records of a product, from its descriptor: the audio
    module and its edit controller. Texts longer than their fields are cut and stay
    NUL-terminated. */
struct Factory
{
    static Steinberg::PFactoryInfo makeFactoryInfo (const AudioApplicationDescriptor& descriptor);
    static Steinberg::PClassInfo2 makeProcessorClass (const AudioApplicationDescriptor& descriptor, int32_t productCode);
    static Steinberg::PClassInfo2 makeControllerClass (const AudioApplicationDescriptor& descriptor, int32_t productCode);

    /** A new, empty edit controller. */
    static Steinberg::FUnknown* createControllerInstance (void* context);
};
}
