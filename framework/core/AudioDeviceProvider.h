#pragma once

#include "containers/Array.h"
#include "framework/core/AudioDeviceProperties.h"

/** The devices a standalone host offers, for the audio settings view to list. */
class AudioDeviceProvider
{
public:
    virtual ~AudioDeviceProvider() = default;

    virtual void listDevices (Array<AudioDeviceProperties>& devices) = 0;
};
