/*
 * Runs the two-slot cabinet engine. The constructor declares ten parameters per slot and
 * Consolidate, then applies every default. parameterChanged splits an index into slot and
 * parameter and pushes the value into the slot's four cabinets, two live and two in the
 * consolidation stage, through forEachCabinet. Each process entry outputs silence until a block
 * size has given it scratch buffers. Otherwise it loads the atomic routine table once per block
 * and splits longer blocks into pieces. The live routines run both slots' cabinets together and
 * mix them through scratch. The consolidated routines run the stage's rendered pairs.
 */
#include "engine/Orlek.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Indexed in SlotParameter order; declareSlotParameters appends the slot number to each name,
    // so the two slots' parameters differ.
    const char* const slotParameterNames[] = { "Status", "Input Level", "Resonance", "HPF Frequency", "LPF Frequency",
                                               "Delay", "Panning", "Output Level", "Phase", "Solo" };

    // The plain range and curve handed to declareParameter for one slot parameter.
    struct SlotParameterRange
    {
        float min, max;
        int32_t curve;
    };

    // In SlotParameter order. Only Delay uses curve 1. getTailBound reads Delay's maximum and the
    // filters' minimums from here.
    constexpr SlotParameterRange slotParameterRanges[] = {
        { 0.0f, 1.0f, 0 }, { -18.0f, 18.0f, 0 }, { 0.0f, 100.0f, 0 }, { 10.0f, 400.0f, 0 }, { 6000.0f, 22000.0f, 0 },
        { 0.0f, 20.0f, 1 }, { -100.0f, 100.0f, 0 }, { 0.0f, 1.0f, 0 }, { 0.0f, 1.0f, 0 }, { 0.0f, 1.0f, 0 }
    };

    // The shortest length consolidationRenderLength ever returns, even when both slots have no
    // response and no delay.
    constexpr int minimumRenderLength = 20000;

    // Switch parameters count as on from the normalized midpoint up.
    bool isOn (float value) { return value >= 0.5f; }

    /** Before the first block size there is no scratch to run the routines in. */
    void silence (float* left, float* right, int frames)
    {
        std::fill (left, left + frames, 0.0f);
        std::fill (right, right + frames, 0.0f);
    }

    // Writes a plain per-sample sum. The live routines use it to mix the two slots' scratch
    // buffers into the output.
    void add (const float* a, const float* b, float* sum, int frames)
    {
        for (int i = 0; i < frames; ++i)
            sum[i] = a[i] + b[i];
    }
}

// The two routine tables that the atomic routines pointer chooses between; setConsolidated swaps
// the pointer, not the table contents.
const Orlek<float, 2>::Routines Orlek<float, 2>::liveRoutines { &Orlek::liveMono, &Orlek::liveStereo, &Orlek::liveDualMono };
const Orlek<float, 2>::Routines Orlek<float, 2>::consolidatedRoutines { &Orlek::consolidatedMono, &Orlek::consolidatedStereo,
                                                                        &Orlek::consolidatedDualMono };

Orlek<float, 2>::Orlek (const String& processorName, float rate)
    : ProgrammableSpecializedAudioProcessor<float> (processorName, parameterCount, 2, 2, rate),
      live { IRCabinetDualChannelProcessor<float> (rate), IRCabinetDualChannelProcessor<float> (rate) },
      consolidation (rate)
{
    declareSlotParameters (0);
    declareSlotParameters (1);
    // Consolidate is a 0 to 1 switch that defaults to 0, so a new engine starts on the live
    // routines.
    declareParameter (consolidateIndex, "Consolidate", { 0.0f, 1.0f, 0, true, true }, 0.0f);

    // Declared, so that a stored path is kept in the program (and read back by hosts and banks).
    declareMetadata ("IRPath0", Variant (String ("")));
    declareMetadata ("IRPath1", Variant (String ("")));

    // The cabinets start from their own defaults; the parameters' defaults differ (sections
    // left out, slot 1 panned right), so each is applied once.
    for (int index = 0; index < parameterCount; ++index)
        parameterChanged (index, getParameterValue (index));
    // A final pass so that both stages reflect the status and solo flags together once every
    // parameter has been applied.
    updateSlotStates();
}

int Orlek<float, 2>::getTailBound()
{
    // Takes the longest response over all four cabinets of both slots.
    int longest = 0;
    for (int slot = 0; slot < slotCount; ++slot)
        forEachCabinet (slot, [&longest] (IRCabinetProcessor<float>& cabinet) { longest = std::max (longest, cabinet.getResponseTail()); });
    // Adds one ring computed with the longest delay (20) and the lowest filter frequencies (10 and
    // 6000), so the bound holds for any slot setting.
    return longest + IRCabinetProcessor<float>::ringBound (getSampleRate(), slotParameterRanges[delay].max,
                                                          slotParameterRanges[hpfFrequency].min, slotParameterRanges[lpfFrequency].min);
}

void Orlek<float, 2>::declareSlotParameters (int slot)
{
    // The defaults are normalized values. Slot 0 is on and slot 1 off. The levels sit at 0.5. LPF
    // at 1 and HPF at 0 are the outer ends, which leave both sections out. Panning equals the
    // slot, so slot 0 is hard left and slot 1 hard right.
    for (int k = 0; k < 10; ++k)
    {
        const auto& range = slotParameterRanges[k];
        float defaultValue = 0.0f;
        if (k == status)
            defaultValue = slot == 0 ? 1.0f : 0.0f;
        else if (k == inputLevel || k == outputLevel)
            defaultValue = 0.5f;
        else if (k == lpfFrequency)
            defaultValue = 1.0f;
        else if (k == panning)
            defaultValue = float (slot);

        declareParameter (slotParameter (slot, SlotParameter (k)), String::plusNumber (slotParameterNames[k], slot),
                          { range.min, range.max, range.curve, true, true }, defaultValue);
    }
    // Matches the status and solo defaults above, so updateSlotStates sees slot 0 sounding before
    // any parameter is applied.
    statusFlags[slot] = slot == 0;
    soloFlags[slot] = false;
}

//==============================================================================
void Orlek<float, 2>::parameterChanged (int index, float value)
{
    // Indices below 20 decode as 10 x slot + k. For example, 13 is slot 1, HPF Frequency. Negative
    // or larger indices are ignored.
    if (index == consolidateIndex)
        setConsolidated (isOn (value));
    else if (index >= 0 && index < consolidateIndex)
        applySlotParameter (index / 10, index % 10, value);
}

void Orlek<float, 2>::applySlotParameter (int slot, int k, float value)
{
    using Section = IRCabinetProcessor<float>::Section;
    // Only levels, frequencies and the delay need the plain value: automation sets every
    // parameter per block, and the range's mapping is not free.
    const auto plainValue = [this, slot, k] { return getParameterPlainValue (slotParameter (slot, SlotParameter (k))); };

    switch (k)
    {
        case status:
            statusFlags[slot] = isOn (value);
            updateSlotStates();
            break;
        case inputLevel:
        {
            // Decibels to linear gain. A plain value of 6 gives 10^0.3, about 2.0. The range's -18
            // gives about 0.126.
            const float gain = std::pow (10.0f, 0.05f * plainValue());
            forEachCabinet (slot, [gain] (auto& cabinet) { cabinet.setInputGain (gain); });
            break;
        }
        case resonance:
            forEachCabinet (slot, [value] (auto& cabinet) { cabinet.setResonanceMix (value); });
            break;
        case hpfFrequency:
        case lpfFrequency:
        {
            // The frequency is designed even when the section is left out. Leaving it out only
            // sets the mix to 0, so moving back inside the range needs no redesign.
            const auto section = k == hpfFrequency ? Section::highPass : Section::lowPass;
            // At the range's outer end the section is left out entirely.
            const bool leftOut = k == hpfFrequency ? value == 0.0f : value == 1.0f;
            const float plain = plainValue();
            // One design for the slot's four cabinets, which share the rate: each design costs
            // a sine, a cosine and two exponentials.
            IRCabinetProcessor<float>& designed = live[slot].getLeft();
            designed.setSectionFrequency (section, plain);
            forEachCabinet (slot, [section, leftOut, &designed] (auto& cabinet) {
                if (&cabinet != &designed)
                    cabinet.copySectionDesign (section, designed);
                cabinet.setSectionMix (section, leftOut ? 0.0f : 1.0f);
            });
            break;
        }
        case delay:
        {
            const float plain = plainValue();
            forEachCabinet (slot, [plain] (auto& cabinet) { cabinet.setDelay (plain); });
            break;
        }
        // The normalized value is the pan itself, 0 hard left and 1 hard right. Only the dual
        // processors hold it, and liveStereo reads it from there.
        case panning:
            live[slot].setPan (value);
            consolidation.getSlot (slot).setPan (value);
            break;
        case outputLevel:
            forEachCabinet (slot, [value] (auto& cabinet) { cabinet.setOutputLevel (value); });
            break;
        case phase:
        {
            const bool inverted = isOn (value);
            forEachCabinet (slot, [inverted] (auto& cabinet) { cabinet.setPhaseInverted (inverted); });
            break;
        }
        case solo:
            // Solo is exclusive. Turning one slot on clears the other slot's flag and its stored
            // parameter value. Turning it off clears only its own flag.
            if (isOn (value))
            {
                // Only the stored value: the other slot's handler must not run from here.
                const int other = 1 - slot;
                soloFlags[other] = false;
                // Written through atomic_ref because the other thread may read the stored value
                // concurrently.
                std::atomic_ref<float> (getParameter (slotParameter (other, solo))->value).store (0.0f, std::memory_order_relaxed);
            }
            soloFlags[slot] = isOn (value);
            updateSlotStates();
            break;
        default:
            break;
    }
}

void Orlek<float, 2>::updateSlotStates()
{
    // A solo overrides status. With status 0 on, status 1 off and solo 1 on, slot 1 becomes active
    // and slot 0 silent.
    const bool anySolo = soloFlags[0] || soloFlags[1];
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const bool sounds = anySolo ? soloFlags[slot] : statusFlags[slot];
        const int state = sounds ? stateActive : stateSilence;
        live[slot].setProcessingState (state);
        consolidation.getSlot (slot).setProcessingState (state);
    }
}

void Orlek<float, 2>::setConsolidated (bool on)
{
    // The render runs only on the off-to-on transition, so a repeated on value keeps the existing
    // render.
    if (on && ! consolidated)
        consolidation.consolidate (consolidationRenderLength());
    consolidated = on;
    // The release store pairs with the acquire loads in the process entries, so the audio thread
    // sees the render before it uses the consolidated routines.
    routines.store (on ? &consolidatedRoutines : &liveRoutines, std::memory_order_release);
}

int Orlek<float, 2>::consolidationRenderLength()
{
    // Long responses at high rates run past 20000 samples; a delayed one later still.
    int longest = minimumRenderLength;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        // The published response of each slot's consolidation left cabinet sets the length. The
        // delay is added in whole samples, rounded up.
        const int responseLength = consolidation.getSlot (slot).getLeft().getLastPublished().getLength();
        const float milliseconds = getParameterPlainValue (slotParameter (slot, delay));
        const int delaySamples = int (std::ceil (double (milliseconds) * getSampleRate() / 1000.0));
        // Example: a 48000-sample response with 20 ms of delay at 48000 Hz gives 48000 + 960 + 1 =
        // 48961.
        longest = std::max (longest, responseLength + delaySamples + 1);
    }
    return longest;
}

//==============================================================================
void Orlek<float, 2>::sampleRateChanged (float newRate)
{
    // All four dual processors take the new rate before the responses are republished for it.
    live[0].setSampleRate (newRate);
    live[1].setSampleRate (newRate);
    consolidation.getSlot (0).setSampleRate (newRate);
    consolidation.getSlot (1).setSampleRate (newRate);

    // From the responses kept at their files' rates: a file deleted since still plays.
    publishSlotResponse (0);
    publishSlotResponse (1);
}

void Orlek<float, 2>::blockSizeChanged (int newFrames)
{
    // The base may run pieces up to its own (power-of-two) capacity, so the scratch holds as many.
    const int needed = std::max (newFrames, getBufferCapacity());
    if (scratchCapacity < needed)
    {
        // All four buffers are allocated before any is replaced. On a failed allocation the old
        // scratch and capacity stay in place, and the processors keep their old block size.
        AlignedArray<float> grown[4];
        for (auto& buffer : grown)
        {
            buffer = allocateAligned<float> (size_t (needed));
            if (buffer == nullptr)
                return;
        }
        for (int i = 0; i < 4; ++i)
            scratch[i] = std::move (grown[i]);
        scratchCapacity = needed;
    }
    live[0].setBlockSize (newFrames);
    live[1].setBlockSize (newFrames);
    consolidation.setBlockSize (newFrames);
}

void Orlek<float, 2>::resetState()
{
    // Only the live processors are reset here; the consolidation stage keeps its state.
    live[0].reset();
    live[1].reset();
}

void Orlek<float, 2>::routingModeChanged (int)
{
    // The caller picks the process entry; the engine follows no routing mode of its own.
}

//==============================================================================
void Orlek<float, 2>::processMono (const float* input, float* output, int frames)
{
    // Zero capacity means no block size has yet been allocated, so there is no scratch to run in.
    if (scratchCapacity == 0)
    {
        std::fill (output, output + frames, 0.0f);
        return;
    }
    // Loaded once for the whole block, so a switch partway through cannot mix live and
    // consolidated pieces.
    const Routines& inUse = *routines.load (std::memory_order_acquire);
    // Example: 300 frames with a capacity of 128 run as pieces of 128, 128 and 44.
    runInPieces (frames, [&] (int done, int count) { (this->*inUse.mono) (input + done, output + done, count); });
}

void Orlek<float, 2>::processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    processTwoChannels (&Routines::stereo, inLeft, inRight, outLeft, outRight, frames);
}

void Orlek<float, 2>::processDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    processTwoChannels (&Routines::dualMono, inLeft, inRight, outLeft, outRight, frames);
}

void Orlek<float, 2>::processTwoChannels (TwoChannelRoutine Routines::*routine, const float* inLeft, const float* inRight,
                                          float* outLeft, float* outRight, int frames)
{
    if (scratchCapacity == 0)
    {
        silence (outLeft, outRight, frames);
        return;
    }
    // Picks the stereo or dual-mono member from whichever table is current.
    const auto run = routines.load (std::memory_order_acquire)->*routine;
    runInPieces (frames, [&] (int done, int count) {
        (this->*run) (inLeft + done, inRight + done, outLeft + done, outRight + done, count);
    });
}

// The routines read all input into the scratch buffers before writing any output, so that
// input and output may be the same buffers. The slots' cabinets that run go through their
// chains together, sharing SIMD lanes.
void Orlek<float, 2>::liveMono (const float* input, float* output, int frames)
{
    float* s0 = scratch[0].get();
    float* s1 = scratch[1].get();
    IRCabinetProcessor<float>::Lane lanes[2];
    // Each slot appends its running cabinets' lanes after those already gathered; count is the
    // running total handed to processTogether.
    int count = live[0].monoLanes (input, s0, frames, lanes);
    count += live[1].monoLanes (input, s1, frames, lanes + count);
    IRCabinetProcessor<float>::processTogether (lanes, count, frames);
    add (s0, s1, output, frames);
}

void Orlek<float, 2>::liveStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    float* s0 = scratch[0].get();
    float* s2 = scratch[2].get();
    IRCabinetProcessor<float>::Lane lanes[2];
    // In stereo, slot 0 takes the left input and slot 1 the right. Each slot renders mono into its
    // own scratch buffer.
    int count = live[0].monoLanes (inLeft, s0, frames, lanes);
    count += live[1].monoLanes (inRight, s2, frames, lanes + count);
    IRCabinetProcessor<float>::processTogether (lanes, count, frames);

    // Each slot's share of each side, summed in one pass: left = s0 (1 - p0) + s2 (1 - p1),
    // right = s2 p1 + s0 p0.
    const float pan0 = live[0].getPan();
    const float pan1 = live[1].getPan();
    for (int i = 0; i < frames; ++i)
    {
        const float slot0 = s0[i], slot1 = s2[i];
        // With the default pans of 0 and 1, left is slot 0 alone and right is slot 1 alone.
        outLeft[i] = slot0 * (1.0f - pan0) + slot1 * (1.0f - pan1);
        outRight[i] = slot1 * pan1 + slot0 * pan0;
    }
}

void Orlek<float, 2>::liveDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
{
    float* s0 = scratch[0].get();
    float* s1 = scratch[1].get();
    float* s2 = scratch[2].get();
    float* s3 = scratch[3].get();
    IRCabinetProcessor<float>::Lane lanes[4];
    // Each slot may add up to two lanes. Its left cabinet renders into s0 or s1 and its right into
    // s2 or s3, so each side sums the two slots.
    int count = live[0].dualMonoLanes (inLeft, inRight, s0, s2, frames, lanes);
    count += live[1].dualMonoLanes (inLeft, inRight, s1, s3, frames, lanes + count);
    IRCabinetProcessor<float>::processTogether (lanes, count, frames);
    add (s0, s1, outLeft, frames);
    add (s2, s3, outRight, frames);
}

void Orlek<float, 2>::consolidatedMono (const float* input, float* output, int frames)
{
    // Mono reads through the stage's mono pair.
    consolidation.getPair (CabinetConsolidationStage::mono).process (input, output, frames);
}

void Orlek<float, 2>::consolidatedStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                          int frames)
{
    // Left output may be the right input: the right channel is read first then.
    float* s0 = scratch[0].get();
    std::copy (inRight, inRight + frames, s0);
    consolidation.getPair (CabinetConsolidationStage::stereoLeft).process (inLeft, outLeft, frames);
    consolidation.getPair (CabinetConsolidationStage::stereoRight).process (s0, outRight, frames);
}

void Orlek<float, 2>::consolidatedDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                            int frames)
{
    float* s0 = scratch[0].get();
    // As in stereo, the right input is copied before the left output is written, because the two
    // may share a buffer.
    std::copy (inRight, inRight + frames, s0);
    consolidation.getPair (CabinetConsolidationStage::mono).process (inLeft, outLeft, frames);
    consolidation.getPair (CabinetConsolidationStage::dualRight).process (s0, outRight, frames);
}
