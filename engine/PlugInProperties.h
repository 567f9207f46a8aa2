#pragma once

#include "containers/Singleton.h"
#include "framework/descriptor/AudioApplicationDescriptor.h"

#include <cstdint>

/**
    The product's identity: the one descriptor that the core, the host adapters and the editors
    read (code, names, vendor, version, channel and parameter counts, About text).
*/
class PlugInProperties : public AudioApplicationDescriptor, public Singleton<PlugInProperties>
{
public:
    PlugInProperties();
    ~PlugInProperties() override = default;
};

/** The product code "VLTO", first character in the most significant byte; needs no descriptor. */
constexpr int32_t getPlugInUniqueID()
{
    return static_cast<int32_t> ((uint32_t { 'V' } << 24) | (uint32_t { 'L' } << 16) | (uint32_t { 'T' } << 8) | uint32_t { 'O' });
}
