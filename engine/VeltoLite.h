#pragma once

#include "engine/Orlek.h"
#include "engine/VeltoRoomReverb.h"
#include "framework/processor/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

template <typename Sample>
class VeltoLite;

/**
    The whole signal path of the plug-in: the two-slot cabinet engine, then a room reverb on
    each output channel. Its 18 parameters and two metadata keys (the product editor's tags)
    become settings of the engine and the reverbs; it adds no processing of its own.

    @code
        VeltoLite<float> graph ("VeltoLite", 44100.0f);
        graph.setBlockSize (256);                             // main thread, processing stopped
        graph.setRoutingMode (AudioProcessor::routingStereo);
        graph.setParameter (VeltoLite<float>::roomLevel, 0.4f);
        graph.processRoutedStereo (inL, inR, outL, outR, 256);   // audio thread
    @endcode

    Threads: process routines on the audio thread; parameters on the thread that applies them;
    metadata, rate and block size on the main thread. Reverb resets are carried out by the
    reverbs at the start of their next block.
*/
template <>
class VeltoLite<float> : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    enum SlotParameter
    {
        inputLevel = 0,
        resonance,
        hpfFrequency,
        lpfFrequency,
        delay,
        panning,
        phase,
        solo
    };

    static constexpr int balance = 16;
    static constexpr int roomLevel = 17;
    static constexpr int parameterCount = 18;

    VeltoLite (const String& processorName, float rate);

    /** The slot of "IRPath0" or "IRPath1"; -1 for any other key. */
    static int slotFromKey (const String& key);

    /** Main thread: how long the output can go on after the input stops, whatever the
        parameters: the engine's bound, then the room's ring, which automation may bring in at any
        moment. It changes only with the responses and the rate. */
    int getTailBound();

    Orlek<float, 2>& getEngine() noexcept { return engine; }
    VeltoRoomReverb<float>& getReverb (int channel) noexcept { return channel == 0 ? reverbA : reverbB; }

protected:
    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    void resetState() override;
    void routingModeChanged (int mode) override;
    void processMono (const float* input, float* output, int frames) override;
    void processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) override;
    void processDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) override;

    void parameterChanged (int index, float value) override;
    void metadataChanged (const String& key, const Variant& value) override;
    Result checkMetadata (const String& key, const Variant& value) override;

private:
    void refreshSlotLevels();
    void setRoomLevel (float value);

    Orlek<float, 2> engine;
    VeltoRoomReverb<float> reverbA;
    VeltoRoomReverb<float> reverbB;
    std::atomic<int> appliedMode;
};
