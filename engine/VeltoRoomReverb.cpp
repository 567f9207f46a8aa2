/*
 * Implements the mono room reverb: the constructor declares three parameters on 0 to 1 and applies
 * the program. Parameter changes route Status to the processing state and the two levels to the
 * plate reverberator. A reset only raises a flag, which processMono clears and acts on before it
 * processes its block; sample-rate changes go straight to the reverberator.
 */
#include "engine/VeltoRoomReverb.h"

VeltoRoomReverb<float>::VeltoRoomReverb (const String& processorName, float rate)
    : ProgrammableSpecializedAudioProcessor<float> (processorName, 3, 1, 1, rate),
      reverberator (rate)
{
    const ParameterRange unit { 0.0f, 1.0f, 0, true, true };
    declareParameter (status, "Status", unit, 1.0f);
    declareParameter (dryLevel, "Dry Level", unit, 1.0f);
    declareParameter (wetLevel, "Wet Level", unit, 0.5f);
    applyProgram();
}

void VeltoRoomReverb<float>::sampleRateChanged (float newRate)
{
    reverberator.setSampleRate (newRate);
}

void VeltoRoomReverb<float>::blockSizeChanged (int)
{
}

void VeltoRoomReverb<float>::resetState()
{
    // The release store pairs with the acquire exchange in processMono, so that block sees
    // everything written before this request.
    resetPending.store (true, std::memory_order_release);
}

void VeltoRoomReverb<float>::processMono (const float* input, float* output, int frames)
{
    // A plain load first: the exchange, a locked instruction, only when a reset was asked for.
    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acquire))
        reverberator.reset();
    reverberator.process (input, output, frames);
}

void VeltoRoomReverb<float>::parameterChanged (int index, float value)
{
    switch (index)
    {
        // Status is split at one half: 0.5 and above makes the processor active, while 0.49
        // bypasses it.
        case status: setProcessingState (value >= 0.5f ? stateActive : stateBypass); break;
        case dryLevel: reverberator.setDryLevel (value); break;
        case wetLevel: reverberator.setWetLevel (value); break;
        default: break;
    }
}
