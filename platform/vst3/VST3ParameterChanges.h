#pragma once

#include "platform/vst3/VST3HostObject.h"
#include "platform/vst3/VST3ParameterQueue.h"

#include <memory>
#include <vector>

/** The parameter changes of one block, as a host hands them to a processor: at most a fixed
    number of queues of a fixed number of points each, all made at construction, so a block is
    filled on the audio thread without allocating.
*/
class VST3ParameterChanges : public VST3HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    VST3ParameterChanges (int maxQueues, int maxPointsPerQueue);

    /** Drops every queue, for the next block. */
    void clear() { queueCount = 0; }

    /** Adds one point to the queue of id, opening it when needed; false when full. */
    bool add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return queueCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

private:
    std::vector<std::unique_ptr<VST3ParameterQueue>> queues;
    Steinberg::int32 queueCount = 0;
};
