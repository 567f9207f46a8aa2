#pragma once

#include "engine/CabinetConsolidationStage.h"
#include "engine/CheckedImpulseResponse.h"
#include "engine/IRCabinetDualChannelProcessor.h"
#include "engine/PreparedImpulseResponse.h"
#include "framework/processor/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

template <typename Sample, int numSlots>
class Orlek;

/**
    The two-slot cabinet engine: two impulse-response slots, each a pair of cabinet channels,
    mixed by a mono, a stereo or a dual-mono routine. Its own 21 parameters set the slots
    (index 10 x slot + k) and Consolidate (index 20); the metadata "IRPath0" and "IRPath1" name
    the slots' response files.

    @code
        Orlek<float, 2> engine ("Orlek", 44100.0f);
        engine.setSampleRate (48000.0f);                          // main thread, processing stopped
        engine.setBlockSize (64);
        engine.setMetadata ("IRPath0", Variant (String ("/cabinets/4x12.wav")));
        engine.setParameter (Orlek<float, 2>::slotParameter (0, Orlek<float, 2>::panning), 0.5f);
        engine.processRoutedStereo (inL, inR, outL, outR, 64);   // audio thread
    @endcode

    Threads: one thread applies parameters at a time (the audio thread for automation, the main
    thread for programs), while the audio thread processes. Metadata, rate and block size
    belong to the main thread. The routines in use (live or consolidated) are one atomic choice,
    read once per block. Every slot keeps its response at the file's rate, so a new engine rate
    rebuilds it without the file.
*/
template <>
class Orlek<float, 2> : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    enum SlotParameter
    {
        status = 0,
        inputLevel,
        resonance,
        hpfFrequency,
        lpfFrequency,
        delay,
        panning,
        outputLevel,
        phase,
        solo
    };

    static constexpr int slotCount = 2;
    static constexpr int consolidateIndex = 20;
    static constexpr int parameterCount = 21;

    static constexpr int slotParameter (int slot, SlotParameter parameter) { return 10 * slot + parameter; }

    Orlek (const String& processorName, float rate);

    /** The slot of "IRPath0" or "IRPath1"; -1 for any other key. */
    static int slotFromKey (const String& key);

    /** Main thread: how long the output can go on after the input stops, whatever the slot
        parameters: the longest response of any cabinet, then a cabinet's ring with its settings
        at the far ends of their ranges (IRCabinetProcessor::ringBound). */
    int getTailBound();

    /** The slots' dual processors and the consolidation stage, for inspection. */
    IRCabinetDualChannelProcessor<float>& getLiveSlot (int slot) noexcept { return live[slot]; }
    CabinetConsolidationStage& getConsolidationStage() noexcept { return consolidation; }
    int getScratchCapacity() const noexcept { return scratchCapacity; }
    bool isConsolidated() const noexcept { return routines.load (std::memory_order_acquire) == &consolidatedRoutines; }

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
    using TwoChannelRoutine = void (Orlek::*) (const float*, const float*, float*, float*, int);

    struct Routines
    {
        void (Orlek::*mono) (const float*, float*, int);
        TwoChannelRoutine stereo;
        TwoChannelRoutine dualMono;
    };

    static const Routines liveRoutines;
    static const Routines consolidatedRoutines;

    void liveMono (const float* input, float* output, int frames);
    void liveStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);
    void liveDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);
    void consolidatedMono (const float* input, float* output, int frames);
    void consolidatedStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);
    void consolidatedDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

    void processTwoChannels (TwoChannelRoutine Routines::*routine, const float* inLeft, const float* inRight, float* outLeft,
                             float* outRight, int frames);

    /** A block longer than the scratch (a host beyond its declared size) runs in pieces. */
    template <typename Piece>
    void runInPieces (int frames, Piece&& piece)
    {
        for (int done = 0; done < frames; done += scratchCapacity)
            piece (done, frames - done < scratchCapacity ? frames - done : scratchCapacity);
    }

    void declareSlotParameters (int slot);
    void applySlotParameter (int slot, int k, float value);
    void updateSlotStates();
    void setConsolidated (bool on);
    int consolidationRenderLength();

    template <typename Action>
    void forEachCabinet (int slot, Action&& action)
    {
        action (live[slot].getLeft());
        action (live[slot].getRight());
        action (consolidation.getSlot (slot).getLeft());
        action (consolidation.getSlot (slot).getRight());
    }

    void publishSlotResponse (int slot);
    void clearSlotResponse (int slot);

    IRCabinetDualChannelProcessor<float> live[slotCount];
    AlignedArray<float> scratch[4];
    int scratchCapacity = 0;
    CabinetConsolidationStage consolidation;
    std::atomic<const Routines*> routines { &liveRoutines };
    bool consolidated = false;
    bool statusFlags[slotCount] { true, false };
    bool soloFlags[slotCount] { false, false };
    PreparedImpulseResponse sources[slotCount];   // each slot's response at its file's rate
    CheckedImpulseResponse checked[slotCount];     // each slot's file as last checked, for the load that follows
};
