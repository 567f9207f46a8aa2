#pragma once

#include "framework/core/RecordingCoreSupport.h"

#include <initializer_list>

namespace devices
{
/** One device as a provider lists it. */
inline AudioDeviceProperties device (int id, const char* name, int inputs, int outputs, std::initializer_list<float> rates)
{
    AudioDeviceProperties properties;
    properties.id = id;
    properties.name = name;
    properties.numInputs = inputs;
    properties.numOutputs = outputs;
    for (float rate : rates)
        properties.sampleRates.add (rate);
    return properties;
}

/** A provider that lists the devices a test gives it. */
class Provider : public AudioDeviceProvider
{
public:
    void listDevices (Array<AudioDeviceProperties>& target) override
    {
        for (const AudioDeviceProperties& d : listed)
            target.add (d);
    }

    Array<AudioDeviceProperties> listed;
};

/** A host handler that owns audio devices: it reports the current choice, lists the devices and
    keeps what it is asked to apply, refusing it while told to. */
class Host : public recording::Host
{
public:
    Result setAudioDeviceSettings (const AudioDeviceProperties& input, const AudioDeviceProperties& output,
                                   const AudioDeviceSettings& chosen) override
    {
        ++applyCount;
        if (refuseApply)
            return Result (false, "device busy");
        appliedInput = input;
        appliedOutput = output;
        applied = chosen;
        return Result::ok;
    }

    Result getAudioDeviceSettings (AudioDeviceProperties& input, AudioDeviceProperties& output,
                                   AudioDeviceSettings& current) override
    {
        if (refuseQuery)
            return Result (false, "no devices");
        input = currentInput;
        output = currentOutput;
        current = settings;
        return Result::ok;
    }

    AudioDeviceProvider* getAudioDeviceProvider() override { return withProvider ? &provider : nullptr; }

    AudioDeviceProperties currentInput, currentOutput;
    AudioDeviceSettings settings;
    Provider provider;
    bool withProvider = true;
    bool refuseQuery = false;
    bool refuseApply = false;
    int applyCount = 0;
    AudioDeviceProperties appliedInput, appliedOutput;
    AudioDeviceSettings applied;
};
}
