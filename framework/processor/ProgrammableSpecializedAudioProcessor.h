#pragma once

#include "framework/processor/ProgrammableComponent.h"
#include "framework/processor/SpecializedAudioProcessor.h"

template <typename Sample>
class ProgrammableSpecializedAudioProcessor;

/**
    A 32-bit block processor with a parameter set of its own: the base of processors whose
    settings are parameters and metadata (the processing graph, the engine, the reverbs).

    A subclass answers both sides: the processor's kernels and change hooks, and the
    component's checks and parameter hooks.
*/
template <>
class ProgrammableSpecializedAudioProcessor<float> : public SpecializedAudioProcessor<float>,
                                                     public ProgrammableComponent
{
public:
    ProgrammableSpecializedAudioProcessor (const String& processorName, int parameterCount, int numInputs, int numOutputs,
                                           float rate);

    const String& getName() const { return name; }

private:
    const String name;
};
