#pragma once

#include "platform/vst3/VST3HostObject.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <string>
#include <vector>

/** The host's component handler: records the controller's calls, keeps the values of
    performEdit for the next block the host processes, and notes every restart asked for while
    the host is inside a call that sets the plug-in up. */
class ComponentHandler : public VST3HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    /** A host call that sets the plug-in up (initialize, setBusArrangements, setupProcessing,
        setActive), for as long as it lives. A restart asked for inside one is a fault: the host
        reads latency and tail when it activates the plug-in, and a restart would come back
        into the call under way. */
    class SetUpCall
    {
    public:
        SetUpCall (ComponentHandler& handler, const char* name);
        ~SetUpCall();
        SetUpCall (const SetUpCall&) = delete;
        SetUpCall& operator= (const SetUpCall&) = delete;

    private:
        ComponentHandler& handler;
        const char* previous;
    };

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
    /** The set-up calls a restart was asked for inside of, since the last take. */
    std::vector<std::string> takeRestartsInsideSetUp();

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
    const char* settingUp = nullptr;
    std::vector<std::string> insideSetUp;
    int beginCount = 0;
    int endCount = 0;
    int performCount = 0;
};
