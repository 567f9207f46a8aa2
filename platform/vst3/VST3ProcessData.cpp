/*
 * Gives a processor what it checks in a host's block: whether the process data is null, the last
 * value in a parameter queue, whether the first buses carry audio, and the channel pointer array
 * that matches the sample size.
 */
#include "platform/vst3/VST3ProcessData.h"

using namespace Steinberg;

bool VST3ProcessData::isMissing (const Vst::ProcessData* data)
{
    return data == nullptr;
}

bool VST3ProcessData::lastValue (Vst::IParamValueQueue* queue, Vst::ParamValue& value)
{
    if (queue == nullptr)
        return false;
    const int32 count = queue->getPointCount();
    // getPoint needs somewhere to write the offset; its value is not used.
    int32 offset = 0;
    return count > 0 && queue->getPoint (count - 1, offset, value) == kResultOk;
}

bool VST3ProcessData::hasAudio (const Vst::ProcessData& data)
{
    // The counts and array pointers are checked before inputs[0] and outputs[0] are read.
    if (data.numSamples <= 0 || data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr
        || data.outputs == nullptr)
        return false;
    const Vst::AudioBusBuffers& in = data.inputs[0];
    const Vst::AudioBusBuffers& out = data.outputs[0];
    return in.numChannels > 0 && out.numChannels > 0 && channels (in, data.symbolicSampleSize) != nullptr
        && channels (out, data.symbolicSampleSize) != nullptr;
}

void** VST3ProcessData::channels (const Vst::AudioBusBuffers& bus, int32 symbolicSampleSize)
{
    // An unknown sample size gives null, which hasAudio treats as a block without audio.
    if (symbolicSampleSize == Vst::kSample64)
        return reinterpret_cast<void**> (bus.channelBuffers64);
    if (symbolicSampleSize == Vst::kSample32)
        return reinterpret_cast<void**> (bus.channelBuffers32);
    return nullptr;
}
