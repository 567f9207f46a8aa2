#pragma once

#include "foundation/data/Result.h"
#include "framework/core/AudioDeviceProperties.h"
#include "framework/core/AudioDeviceProvider.h"
#include "framework/core/AudioDeviceSettings.h"
#include "framework/core/TimeInfoProvider.h"

/**
    How an application reaches whatever hosts it: parameter edits towards the host, latency
    and tail changes, marking the host's copy of the state as changed and, for a host that owns
    the audio devices, their settings. The host adapter implements it and installs it in the
    application core, keeping it alive while the core has it. Called on the main thread.

    A plug-in host owns no devices: its handler answers the device operations with
    operationNotSupported() and no provider.
*/
class AudioApplicationHostHandler : public TimeInfoProvider
{
public:
    ~AudioApplicationHostHandler() override = default;

    virtual void beginEdit (int index) = 0;
    virtual void performEdit (int index, float value) = 0;
    virtual void endEdit (int index) = 0;
    virtual void latencyChanged (int samples) = 0;
    virtual void tailChanged (int samples) = 0;
    virtual void markDirty() = 0;

    virtual Result setAudioDeviceSettings (const AudioDeviceProperties& input, const AudioDeviceProperties& output,
                                           const AudioDeviceSettings& settings) = 0;
    virtual Result getAudioDeviceSettings (AudioDeviceProperties& input, AudioDeviceProperties& output,
                                           AudioDeviceSettings& settings) = 0;
    virtual AudioDeviceProvider* getAudioDeviceProvider() = 0;

    /** The answer of a host that owns no audio devices. */
    static Result operationNotSupported() { return Result (false, "Operation not supported by the host"); }
};
