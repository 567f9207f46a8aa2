/*
 * Keeps a pool of queues made at construction, with queueCount marking how many are in use in this
 * block. addParameterData reuses the queue already open for an id or claims the next free one by
 * resetting it, so no allocation happens after construction and clear only rewinds the count.
 */
#include "platform/vst3/VST3ParameterChanges.h"

using namespace Steinberg;

VST3ParameterChanges::VST3ParameterChanges (int maxQueues, int maxPointsPerQueue)
{
    // A maxQueues of zero or less makes no queues, so every later add fails.
    for (int i = 0; i < maxQueues; ++i)
        queues.push_back (std::make_unique<VST3ParameterQueue> (maxPointsPerQueue));
}

bool VST3ParameterChanges::add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    // The interface requires index, but add has no use for it.
    Vst::IParamValueQueue* queue = addParameterData (id, index);
    int32 pointIndex = 0;
    return queue != nullptr && queue->addPoint (sampleOffset, value, pointIndex) == kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API VST3ParameterChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= queueCount)
        return nullptr;
    return queues[static_cast<size_t> (index)].get();
}

Vst::IParamValueQueue* PLUGIN_API VST3ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (int32 i = 0; i < queueCount; ++i)
        if (queues[static_cast<size_t> (i)]->getParameterId() == id)
        {
            index = i;
            return queues[static_cast<size_t> (i)].get();
        }
    // Every queue is taken; a new id gets null instead of growing the pool.
    if (static_cast<size_t> (queueCount) == queues.size())
        return nullptr;
    // reset empties the reused queue, so points from an earlier block do not carry over.
    queues[static_cast<size_t> (queueCount)]->reset (id);
    index = queueCount++;
    return queues[static_cast<size_t> (index)].get();
}
