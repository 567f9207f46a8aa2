/*
 * Builds the plug-in's graph from a two-slot engine and two room reverbs, and turns its own
 * parameters and keys into their settings. The constructor declares eight parameters per slot, one
 * IRPath key per slot, and balance and room level. Slot parameters go straight to the engine.
 * Balance and the routing mode together set each slot's status and output level, and room level
 * sets both reverbs. Mono processing runs the engine and then reverbA in place; stereo and dual
 * mono give each output channel its own reverb.
 */
#include "engine/VeltoLite.h"

#include "engine/RingTime.h"

namespace
{
    using Engine = Orlek<float, 2>;

    // One slot parameter's plain range and curve, passed to declareParameter, and the engine
    // parameter it drives.
    struct SlotParameterSpec
    {
        const char* name;
        float min, max;
        int32_t curve;
        Engine::SlotParameter engineParameter;
    };

    // Rows follow the SlotParameter order, because parameterChanged picks a row by index % 8;
    // reordering them would send values to the wrong engine parameters.
    constexpr SlotParameterSpec slotParameters[] = {
        { "Input Level", -18.0f, 18.0f, 0, Engine::inputLevel },
        { "Resonance", 0.0f, 100.0f, 0, Engine::resonance },
        { "HPF Frequency", 10.0f, 400.0f, 0, Engine::hpfFrequency },
        { "LPF Frequency", 6000.0f, 22000.0f, 0, Engine::lpfFrequency },
        { "Delay", 0.0f, 20.0f, 1, Engine::delay },
        { "Panning", -100.0f, 100.0f, 0, Engine::panning },
        { "Phase", 0.0f, 1.0f, 0, Engine::phase },
        { "Solo", 0.0f, 1.0f, 0, Engine::solo }
    };

    // Normalised defaults: input level 0.5 is 0 dB on -18..18, and LPF 1.0 is 22000 Hz. Panning is
    // 0 for slot 0 (hard left, -100) and 1 for slot 1 (hard right, 100).
    float slotDefault (int slot, int kind)
    {
        switch (kind)
        {
            case VeltoLite<float>::inputLevel: return 0.5f;
            case VeltoLite<float>::lpfFrequency: return 1.0f;
            case VeltoLite<float>::panning: return static_cast<float> (slot);
            default: return 0.0f;
        }
    }
}

VeltoLite<float>::VeltoLite (const String& processorName, float rate)
    : ProgrammableSpecializedAudioProcessor<float> (processorName, parameterCount, 2, 2, rate),
      engine ("Orlek", 44100.0f),
      reverbA ("Velto Room Reverb", 44100.0f),
      reverbB ("Velto Room Reverb", 44100.0f),
      appliedMode (getRoutingMode())
{
    for (int slot = 0; slot < 2; ++slot)
    {
        for (int kind = 0; kind < 8; ++kind)
        {
            const SlotParameterSpec& spec = slotParameters[kind];
            // Slot parameter indexes are 8 * slot + kind; for example, index 12 is slot 1's Delay.
            // Each name carries its slot number.
            declareParameter (8 * slot + kind, String::plusNumber (spec.name, slot),
                              { spec.min, spec.max, spec.curve, true, true }, slotDefault (slot, kind));
        }
        declareMetadata (String::plusNumber ("IRPath", slot), Variant (String ("")));
    }
    declareParameter (balance, "Balance", { 0.0f, 1.0f, 0, true, true }, 0.0f);
    declareParameter (roomLevel, "Room Level", { 0.0f, 1.0f, 0, true, true }, 0.0f);
    // Every parameter and key is declared before applyProgram runs.
    applyProgram();
}

int VeltoLite<float>::slotFromKey (const String& key)
{
    return Engine::slotFromKey (key);
}

int VeltoLite<float>::getTailBound()
{
    // The room follows the cabinets, so its ring adds to theirs.
    return engine.getTailBound() + RingTime::ofRoom (getSampleRate());
}

//==============================================================================
void VeltoLite<float>::sampleRateChanged (float newRate)
{
    // The engine and both reverbs follow the graph's rate, including reverbB, which mono
    // processing does not use.
    engine.setSampleRate (newRate);
    reverbA.setSampleRate (newRate);
    reverbB.setSampleRate (newRate);
}

void VeltoLite<float>::blockSizeChanged (int newFrames)
{
    engine.setBlockSize (newFrames);
    reverbA.setBlockSize (newFrames);
    reverbB.setBlockSize (newFrames);
}

void VeltoLite<float>::resetState()
{
    engine.reset();
    reverbA.reset();
    reverbB.reset();
}

void VeltoLite<float>::routingModeChanged (int mode)
{
    // The framework announces the mode in force again on every set; only a new mode resets
    // the reverbs, or a host sending the mode each block would silence them.
    if (appliedMode.exchange (mode, std::memory_order_relaxed) == mode)
        return;

    // The engine takes the new mode before refreshSlotLevels runs, because that method reads the
    // mode back from the engine.
    engine.setRoutingMode (mode);
    refreshSlotLevels();
    reverbA.reset();
    reverbB.reset();
}

//==============================================================================
void VeltoLite<float>::processMono (const float* input, float* output, int frames)
{
    engine.processRoutedMono (input, output, frames);
    // reverbA processes the engine's output in place; reverbB is not run in mono.
    reverbA.processRoutedMono (output, output, frames);
}

void VeltoLite<float>::processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    engine.processRoutedStereo (inLeft, inRight, outLeft, outRight, frames);
    reverbA.processRoutedMono (outLeft, outLeft, frames);
    reverbB.processRoutedMono (outRight, outRight, frames);
}

void VeltoLite<float>::processDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    engine.processRoutedDualMono (inLeft, inRight, outLeft, outRight, frames);
    reverbA.processRoutedMono (outLeft, outLeft, frames);
    reverbB.processRoutedMono (outRight, outRight, frames);
}

//==============================================================================
void VeltoLite<float>::parameterChanged (int index, float value)
{
    if (index == balance)
    {
        // The value argument is not used here; refreshSlotLevels reads balance back through
        // getParameterValue.
        refreshSlotLevels();
        return;
    }
    if (index == roomLevel)
    {
        setRoomLevel (value);
        return;
    }
    // Past this point only the slot parameters, indexes 0..15, are left; unknown indexes are
    // ignored.
    if (index < 0 || index >= balance)
        return;

    // The engine and the reverbs check no values: their setters build no Result on the audio thread.
    const int slot = index / 8;
    // Example: index 13 is slot 13 / 8 = 1 and row 13 % 8 = 5, so it sets slot 1's panning.
    engine.storeAndApplyParameter (Engine::slotParameter (slot, slotParameters[index % 8].engineParameter), value);
}

// Each engine parameter is set once, to its final value, so that no block plays the slots at
// levels the routing mode does not want.
void VeltoLite<float>::refreshSlotLevels()
{
    const float b = getParameterValue (balance);
    const bool stereo = engine.getRoutingMode() == routingStereo;
    // Outside stereo, balance crossfades the slots: at b = 0.25 both slots are on, at levels 0.25
    // and 0.75. At b = 0, slot 0 is off and slot 1 plays at 1. Stereo keeps both slots on at 1.
    engine.storeAndApplyParameter (Engine::slotParameter (0, Engine::status), stereo || b != 0.0f ? 1.0f : 0.0f);
    engine.storeAndApplyParameter (Engine::slotParameter (1, Engine::status), stereo || b != 1.0f ? 1.0f : 0.0f);
    engine.storeAndApplyParameter (Engine::slotParameter (0, Engine::outputLevel), stereo ? 1.0f : b);
    engine.storeAndApplyParameter (Engine::slotParameter (1, Engine::outputLevel), stereo ? 1.0f : 1.0f - b);
}

void VeltoLite<float>::setRoomLevel (float value)
{
    // The wet level is half the room level (0.4 gives 0.2). A room level of 0 sets the wet level
    // to 0 and switches both reverbs off.
    const bool on = value > 0.0f;
    for (VeltoRoomReverb<float>* reverb : { &reverbA, &reverbB })
    {
        reverb->storeAndApplyParameter (VeltoRoomReverb<float>::wetLevel, on ? 0.5f * value : 0.0f);
        // A reverb switched on starts from a cleared tank: the reset is asked for first.
        if (on && reverb->getParameterValue (VeltoRoomReverb<float>::status) < 0.5f)
            reverb->reset();
        reverb->storeAndApplyParameter (VeltoRoomReverb<float>::status, on ? 1.0f : 0.0f);
    }
}

//==============================================================================
void VeltoLite<float>::metadataChanged (const String& key, const Variant& value)
{
    // Keys other than the two IRPath keys are ignored.
    if (slotFromKey (key) >= 0)
        engine.setMetadata (key, value);
}

Result VeltoLite<float>::checkMetadata (const String& key, const Variant& value)
{
    // Any key other than the two IRPath keys fails here; the engine decides whether a path value
    // is accepted.
    if (slotFromKey (key) < 0)
        return Result (false, "Unknown Metadata key: " + key);
    return engine.canSetMetadata (key, value);
}
