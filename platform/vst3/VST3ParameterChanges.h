#pragma once

#include "platform/vst3/VST3ParameterQueue.h"

#include <memory>
#include <vector>

/** The parameter changes of one block, as a host hands them to a processor: at most a fixed
    number of queues of a fixed number of points each, all made at construction, so a block is
    filled on the audio thread without allocating.
*/
class VST3ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    VST3ParameterChanges (int maxQueues, int maxPointsPerQueue);
    virtual ~VST3ParameterChanges() = default;

    /** Drops every queue, for the next block. */
    void clear() { queueCount = 0; }

    /** Adds one point to the queue of id, opening it when needed; false when full. */
    bool add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return queueCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    // Owned by the host, never by the plug-in: counting is a formality.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<VST3ParameterQueue>> queues;
    Steinberg::int32 queueCount = 0;
};
