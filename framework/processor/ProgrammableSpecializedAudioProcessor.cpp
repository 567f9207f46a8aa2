/*
 * Builds the 32-bit processor and its parameter set side by side, and keeps the processor's name.
 */
#include "framework/processor/ProgrammableSpecializedAudioProcessor.h"

ProgrammableSpecializedAudioProcessor<float>::ProgrammableSpecializedAudioProcessor (
    const String& processorName, int parameterCount, int numInputs, int numOutputs, float rate)
    : SpecializedAudioProcessor<float> (numInputs, numOutputs, rate),
      ProgrammableComponent (processorName, parameterCount),
      name (processorName)
{
}
