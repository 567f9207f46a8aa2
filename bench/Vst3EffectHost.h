#pragma once

#include "PluginInstance.h"
#include "PluginModule.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <memory>
#include <string>
#include <vector>

/**
    One stereo effect of a VST3 bundle as a host runs it, on the test host's PluginModule and
    PluginInstance: created, connected, stereo buses, a state set as a host restores one (on the
    component, then the same bytes on the controller), set up for a block size and processing
    32-bit blocks out of place.
*/
class Vst3EffectHost
{
public:
    /** Empty on success, else what went wrong. The module must outlive the effect. */
    std::string open (PluginModule& module, double sampleRate);

    ~Vst3EffectHost();

    /** Restores a state, as a host loading a project does. */
    std::string setState (const std::string& bytes);

    /** Sets up processing for blocks of up to maxFrames and starts it. */
    std::string prepare (int maxFrames);

    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

private:
    Steinberg::Vst::HostApplication hostApplication;
    std::unique_ptr<PluginInstance> instance;
    double rate = 0;
};
