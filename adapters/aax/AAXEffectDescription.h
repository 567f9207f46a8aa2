#pragma once

#include "framework/descriptor/ApplicationDescriptor.h"
#include "pluginterfaces/base/funknown.h"

#include <cstdint>

/** One plug-in variant of an AAX effect: what the host registers for a channel layout. The
    list ends with an entry whose fields are all zero or null. */
struct AAXPluginDescription
{
    const char* effectId;
    const char* name;
    uint32_t nativeId;
    uint32_t audioSuiteId;
    int32_t inputChannels;
    int32_t outputChannels;
    int32_t sideChainChannels;
    const void* auxiliaryOutputs;
    const void* midiPorts;
    const void* meters;
    int32_t latency;
};

/** The record an AAX wrapper reads, field by field, when an AAX host registers the bundle. */
struct AAXEffectDescription
{
    const char* manufacturer;
    const char* product;
    uint32_t manufacturerId;
    uint32_t productId;
    const char* category;
    Steinberg::TUID vst3PluginId;
    int32_t version;
    const char* pageFile;
    const AAXPluginDescription* plugins;
};

/** Fills the description from the descriptor, the VST3 plug-in ID with zeros; the processor
    class is kept for the first get. Runs when the bundle is loaded. */
void initAAXEffectDescription (const ApplicationDescriptor& descriptor, uint32_t productCode,
                               const Steinberg::FUID& processorClass);

/** The description the AAX wrapper asks for, its VST3 plug-in ID now the processor class. */
const AAXEffectDescription* getAAXEffectDescription();
