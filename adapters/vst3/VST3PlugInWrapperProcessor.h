#pragma once

#include "framework/core/AudioApplication.h"
#include "platform/vst3/AudioEffect.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace VST3PlugInWrapper
{
class Controller;

/**
    The VST3 audio processor component of the plug-in: owns one AudioApplication and carries the
    host's calls into its core (buses, arrangements, setup, activation, blocks with automation
    and bypass, the state stream). The host calls process on its audio thread and everything
    else on its main thread.
*/
class Processor : public Steinberg::Vst::AudioEffect
{
public:
    class HostHandler;

    /** Takes over the application; the controller class is that of productCode. */
    Processor (std::unique_ptr<AudioApplication> ownedApplication, int32_t productCode);
    ~Processor() override;

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs,
                                                      Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    AudioApplication& getApplication() const { return *application; }
    HostHandler& getHostHandler() const { return *hostHandler; }
    bool isBypassed() const { return bypass.load(); }
    /** The process context of the latest block; all zero when it brought none. */
    const Steinberg::Vst::ProcessContext& getProcessContext() const { return processContext; }

    /** Main thread: inside a host call that sets the processor up (initialize, bus arrangements,
        processing setup, activation). The host reads latency and tail again when it activates
        the processor, so what changes meanwhile needs no restart. */
    bool isSettingUp() const { return setUpCalls > 0; }
    /** Main thread: whether latency or tail differ from what the host was last told or read. */
    bool latencyOrTailUntold() const;
    /** Main thread: the host has been told the latency and tail the core reports now. */
    void latencyAndTailTold();

    /** The largest state stream read back; a longer one is refused. */
    static constexpr int64_t maximumStateSize = int64_t { 64 } << 20;

private:
    class SetUpCall;

    std::unique_ptr<AudioApplication> application;
    std::unique_ptr<HostHandler> hostHandler;
    Steinberg::Vst::ProcessContext processContext {};
    std::atomic<bool> bypass { false };
    // Main thread only.
    int setUpCalls = 0;
    int toldLatency;
    int toldTail;
    // Audio thread only.
    bool wasBypassed = false;
    int64_t silentSamples = 0;
    int64_t ringingFor = 0;
    // The channel counts the core was last told.
    int toldInputs;
    int toldOutputs;

    AudioApplicationCore& core() const { return *application->getCore(); }
    bool createBuses (int inputs, int outputs);
    void tellChannelCounts (int inputs, int outputs);
    void applyParameterChanges (Steinberg::Vst::IParameterChanges* changes);
    bool inputsRungOut (const Steinberg::Vst::AudioBusBuffers& input, int32_t frames);
};
}
