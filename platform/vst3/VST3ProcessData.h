#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

/** What a processor reads from a host's block before it touches audio. */
struct VST3ProcessData
{
    /** True when a host passed null for the process data reference. Out of line, so that the
        compiler cannot assume the address of a reference is never null and drop the check. */
    static bool isMissing (const Steinberg::Vst::ProcessData* data);

    /** The value of the queue's last point; false for a null or empty queue or a failing read. */
    static bool lastValue (Steinberg::Vst::IParamValueQueue* queue, Steinberg::Vst::ParamValue& value);

    /** True when the block has frames and a first input and output bus with channels and
        buffers; a block without (a flush) carries only parameter changes. */
    static bool hasAudio (const Steinberg::Vst::ProcessData& data);

    /** The channel pointers of a bus for the block's sample size; null when there are none. */
    static void** channels (const Steinberg::Vst::AudioBusBuffers& bus, Steinberg::int32 symbolicSampleSize);
};
