#pragma once

#include "platform/vst3/VST3HostObject.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <vector>

/** The host's component handler: records the controller's calls and keeps the values of
    performEdit for the next block the host processes. */
class ComponentHandler : public VST3HostObject<Steinberg::Vst::IComponentHandler>
{
public:

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    /** Moves the pending edits into a block's changes (at offset 0); how many were moved. */
    int feed (VST3ParameterChanges& changes);

    int begins() const;
    int ends() const;
    int performs() const;
    /** The flags of every restart asked for, in order. */
    std::vector<Steinberg::int32> restartFlags() const;

private:
    struct Edit
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    // The controller calls from the main thread while a block may be processing on another.
    mutable std::mutex lock;
    std::vector<Edit> pending;
    std::vector<Steinberg::int32> restarts;
    int beginCount = 0;
    int endCount = 0;
    int performCount = 0;
};
