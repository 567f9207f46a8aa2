#pragma once

#include "adapters/vst3/VST3PlugInWrapperProcessor.h"
#include "framework/core/AudioApplicationHostHandler.h"

#include <random>

namespace VST3PlugInWrapper
{
/**
    The core's way to its host: transport answers from the processor's last block, and edits,
    latency and tail changes and dirty marks through the edit controller, which makes the
    restart a change asks for once the host's call has returned (VST3RestartRequests). The
    controller is borrowed and followed only while it is alive (VST3InstanceRegistry); either
    side drops the link when the other terminates, disconnects or goes away.
*/
class Processor::HostHandler : public AudioApplicationHostHandler
{
public:
    explicit HostHandler (Processor& owner);
    ~HostHandler() override;

    bool getTimeInfo (TimeInfo& info) override;
    bool getTempoAndTimeSignature (TempoInfo& info) override;
    void beginEdit (int index) override;
    void performEdit (int index, float value) override;
    void endEdit (int index) override;
    void latencyChanged (int samples) override;
    void tailChanged (int samples) override;
    void markDirty() override;
    Result setAudioDeviceSettings (const AudioDeviceProperties& input, const AudioDeviceProperties& output,
                                   const AudioDeviceSettings& settings) override;
    Result getAudioDeviceSettings (AudioDeviceProperties& input, AudioDeviceProperties& output,
                                   AudioDeviceSettings& settings) override;
    AudioDeviceProvider* getAudioDeviceProvider() override;

    Processor& getProcessor() const { return processor; }

    /** Links the controller that registered itself from the connection message. */
    void setController (Controller* newController);
    /** The controller when it is still alive; null otherwise. */
    Controller* getController() const;
    /** Drops the link on both sides. */
    void unlinkController();
    /** Called by a controller that terminates or goes away. */
    void forgetController (const Controller* leaving);

private:
    void askToReadLatencyAndTail();

    Processor& processor;
    Controller* controller = nullptr;
    // Its own sequence: the C library's rand() belongs to other code.
    std::minstd_rand generator;
};
}
