#pragma once

#include "containers/Set.h"
#include "foundation/text/String.h"

#include <cstdint>

/**
    One audio device as a host that owns the devices describes it, for the audio settings
    view's menus.
*/
struct AudioDeviceProperties
{
    int id = -1;
    String name { "Unknown" };
    int numInputs = 0;
    int numOutputs = 0;
    bool providerFlag = false;
    bool secondProviderFlag = false;
    Set<float> sampleRates;
    int64_t providerValue = 0;

    AudioDeviceProperties() = default;
    AudioDeviceProperties (const AudioDeviceProperties& other);
    AudioDeviceProperties& operator= (const AudioDeviceProperties& other);

    /** Every member equal, the rates value by value in order. */
    bool operator== (const AudioDeviceProperties& other) const;
    bool operator!= (const AudioDeviceProperties& other) const { return ! operator== (other); }
};
