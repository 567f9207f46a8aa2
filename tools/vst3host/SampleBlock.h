#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

/** One block of 32-bit samples on one input and one output bus, as a host hands it to process().
    Its process data points at its own buses, so it stays where it was made. */
struct SampleBlock
{
    SampleBlock (float** inputs, float** outputs, Steinberg::int32 channels, Steinberg::int32 frames,
                 Steinberg::int32 processMode)
    {
        inBus.numChannels = outBus.numChannels = channels;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;
        data.processMode = processMode;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }
    SampleBlock (const SampleBlock&) = delete;
    SampleBlock& operator= (const SampleBlock&) = delete;

    Steinberg::Vst::AudioBusBuffers inBus, outBus;
    Steinberg::Vst::ProcessData data {};
};
