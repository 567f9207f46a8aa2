#include "engine/IRCabinetProcessor.h"

#include "dsp/filters/CascadeLanes.h"
#include "engine/RingTime.h"
#include "platform/memory/StreamingStores.h"

#include <bit>
#include <cmath>
#include <memory>
#include <new>

namespace
{
    // Blocks before the first block size still have room for the resonance filter's output.
    constexpr int initialScratchCapacity = 64;

    SecondOrderSection makeSection (int type, float frequency, float rate)
    {
        SecondOrderSection section;
        section.type = type;
        section.frequency = frequency;
        section.sampleRate = rate;
        section.design();
        return section;
    }
}

IRCabinetProcessor<float>::IRCabinetProcessor (float rate)
    : SpecializedAudioProcessor<float> (1, 1, rate),
      resonance (std::make_unique<SpeakerResonanceFilter<float>> (rate), 1, 0, 0, 1, 1000.0f, false),
      designs { makeSection (SecondOrderSection::highPass, 10.0f, rate), makeSection (SecondOrderSection::lowPass, 22000.0f, rate) },
      sectionDesigns (SectionCoefficients {}),
      delay (rate),
      scratch (allocateAligned<float> (initialScratchCapacity))
{
    if (scratch == nullptr)
        throw std::bad_alloc();
    scratchCapacity = initialScratchCapacity;

    for (int k = 0; k < 2; ++k)
        sections[k] = { designs[k].b0, designs[k].b1, designs[k].b2, designs[k].a1, designs[k].a2 };

    // The lines start undelayed (keeping their one-second room); every later change, to 0 as
    // to any other delay, fades through the milliseconds mailbox.
    delay.postChange (DelayMixer<float>::delayInSamples, 0.0f);
    delay.addMailbox (DelayMixer<float>::delayInMilliseconds, -1.0f);
    delay.addMailbox (DelayMixer<float>::delayInSamples, -1.0f);
}

bool IRCabinetProcessor<float>::setImpulseResponse (const float* samples, int count)
{
    try
    {
        convolvers.publish (samples, count);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool IRCabinetProcessor<float>::clearImpulseResponse()
{
    try
    {
        convolvers.publishUnitImpulse();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

void IRCabinetProcessor<float>::setDelay (float milliseconds)
{
    // The delay posted last is the one that will play: posting it again per block of automation
    // only made the audio thread compare it, and, where the line rounds it to whole samples,
    // fade between two equal delays.
    if (milliseconds == delayMilliseconds.load (std::memory_order_relaxed))
        return;
    delayMilliseconds.store (milliseconds, std::memory_order_relaxed);
    delay.postChange (DelayMixer<float>::delayInMilliseconds, milliseconds);
}

int IRCabinetProcessor<float>::ringBound (float rate, float longestDelayMilliseconds, float lowestHighPass, float lowestLowPass)
{
    // A delay between two samples reaches one sample further.
    int ring = int (std::ceil (longestDelayMilliseconds * rate / 1000.0f)) + 1;
    // The lower a section's frequency, the nearer its poles lie to the unit circle: its lowest rings longest.
    for (const SecondOrderSection& slowest : { makeSection (SecondOrderSection::highPass, lowestHighPass, rate),
                                               makeSection (SecondOrderSection::lowPass, lowestLowPass, rate) })
        ring += RingTime::ofSection (slowest.a1, slowest.a2);
    return ring + RingTime::ofResonance (rate);
}

void IRCabinetProcessor<float>::setSectionFrequency (Section section, float hertz)
{
    // Hosts send automation every block, mostly unchanged: the same frequency gives the same
    // coefficients, which the audio thread already has or will adopt.
    if (hertz == designs[section].frequency)
        return;
    designs[section].frequency = hertz;
    designs[section].design();
    postSectionDesigns();
}

void IRCabinetProcessor<float>::copySectionDesign (Section section, const IRCabinetProcessor& designed)
{
    const SecondOrderSection& source = designed.designs[section];
    SecondOrderSection& own = designs[section];
    // Every cabinet's section of a kind has the same type, Q and gains: the rate and the
    // frequency alone decide the design.
    if (source.sampleRate != own.sampleRate)
    {
        setSectionFrequency (section, source.frequency);
        return;
    }
    if (source.frequency == own.frequency)
        return;
    own.frequency = source.frequency;
    own.a1 = source.a1;
    own.a2 = source.a2;
    own.b0 = source.b0;
    own.b1 = source.b1;
    own.b2 = source.b2;
    postSectionDesigns();
}

void IRCabinetProcessor<float>::postSectionDesigns()
{
    SectionCoefficients record;
    for (int k = 0; k < 2; ++k)
        record[size_t (k)] = { designs[k].b0, designs[k].b1, designs[k].b2, designs[k].a1, designs[k].a2 };
    sectionDesigns.post (record);
}

void IRCabinetProcessor<float>::sampleRateChanged (float newRate)
{
    for (SecondOrderSection& design : designs)
    {
        design.sampleRate = newRate;
        design.design();
    }
    postSectionDesigns();
    resonance.setSampleRate (newRate);
    delay.setSampleRate (newRate);
}

void IRCabinetProcessor<float>::blockSizeChanged (int newFrames)
{
    convolvers.publishBlockSize (newFrames);

    const int capacity = int (std::bit_ceil (unsigned (newFrames)));
    if (capacity > scratchCapacity)
    {
        AlignedArray<float> grown = allocateAligned<float> (size_t (capacity));
        if (grown == nullptr)
            throw std::bad_alloc();
        scratch = std::move (grown);
        scratchCapacity = capacity;
    }
    delay.setBlockSize (newFrames);
}

void IRCabinetProcessor<float>::resetState()
{
    resonance.resetSections();
    convolvers.getActive().reset();
    // From silence there is nothing to fade from: a restored or new delay holds at once.
    delay.settle();
    for (RunningSection& section : sections)
        section.resetState();
}

//==============================================================================
void IRCabinetProcessor<float>::processMono (const float* input, float* output, int frames)
{
    const Lane lane { this, input, output };
    runKernels (&lane, 1, frames);
}

void IRCabinetProcessor<float>::processTogether (const Lane* lanes, int count, int frames)
{
    Lane running[maxLanes];
    int runningCount = 0;
    for (int i = 0; i < count && i < maxLanes; ++i)
    {
        if (lanes[i].cabinet->runsKernels())
            running[runningCount++] = lanes[i];
        else
            lanes[i].cabinet->processRoutedMono (lanes[i].input, lanes[i].output, frames);
    }
    runKernels (running, runningCount, frames);
}

void IRCabinetProcessor<float>::runKernels (const Lane* lanes, int count, int frames)
{
    if (count <= 0 || frames <= 0)
        return;

    // The resonance, mixed with the input: the cascades that are heard alone run in lanes.
    CascadeLanes cascades;
    const float* inputs[maxLanes] {};
    float* outputs[maxLanes] {};
    float wets[maxLanes];
    IRCabinetProcessor<float>* inLanes[maxLanes];
    bool ranAlone[maxLanes] {};
    int laneCount = 0;
    bool onlyFollow = true;
    for (int i = 0; i < count; ++i)
    {
        IRCabinetProcessor<float>& cabinet = *lanes[i].cabinet;
        if (! cabinet.prepareBlock())
        {
            cabinet.runResonanceAlone (lanes[i].input, lanes[i].output, frames);
            ranAlone[i] = true;
            continue;
        }
        wets[laneCount] = cabinet.resonanceMix.load (std::memory_order_relaxed);
        onlyFollow = onlyFollow && wets[laneCount] == 0.0f;
        cascades.load (laneCount, cabinet.resonanceSnapshot);
        inputs[laneCount] = lanes[i].input;
        outputs[laneCount] = lanes[i].output;
        inLanes[laneCount++] = &cabinet;
    }
    // A resonance mixed in at 0 gives the input itself: its cascade only follows the input, which
    // goes on to the delay as it is. Nothing then waits for the cascade, so it runs last, where its
    // chain of dependent operations overlaps the work after it instead of holding up the
    // convolvers; unless an output overwrites an input it still has to read.
    const bool followLast = onlyFollow && ! outputOverwritesInput (lanes, count);
    if (! onlyFollow)
        for (int j = 0; j < laneCount; ++j)
            cascades.setMix (j, 1.0f - wets[j], wets[j]);
    if (! followLast)
        runCascades (cascades, inputs, onlyFollow ? nullptr : outputs, inLanes, laneCount, frames);

    for (int i = 0; i < count; ++i)
    {
        const bool passedOn = onlyFollow && ! ranAlone[i];
        lanes[i].cabinet->runMiddle (passedOn ? lanes[i].input : lanes[i].output, lanes[i].output, frames);
    }

    // The high-pass and low-pass sections and the output level, in lanes.
    SecondOrderSectionLanes chains;
    for (int i = 0; i < count; ++i)
    {
        IRCabinetProcessor<float>& cabinet = *lanes[i].cabinet;
        const float mixes[] = { cabinet.sectionMixes[highPass].load (std::memory_order_relaxed),
                                cabinet.sectionMixes[lowPass].load (std::memory_order_relaxed) };
        chains.load (i, cabinet.sections, mixes, cabinet.outputLevel.load (std::memory_order_relaxed));
        outputs[i] = lanes[i].output;
    }
    chains.process (outputs, count, frames);
    for (int i = 0; i < count; ++i)
        chains.store (i, lanes[i].cabinet->sections);

    if (followLast)
        runCascades (cascades, inputs, nullptr, inLanes, laneCount, frames);
    // An undelayed line is fed past the caches: its samples are in order for any thread by the
    // time the block is handed back.
    fenceStreamingStores();
}

void IRCabinetProcessor<float>::runCascades (CascadeLanes& cascades, const float* const* inputs, float* const* outputs,
                                             IRCabinetProcessor<float>* const* cabinets, int laneCount, int frames)
{
    cascades.process (inputs, outputs, laneCount, frames);
    for (int j = 0; j < laneCount; ++j)
    {
        cascades.store (j, cabinets[j]->resonance.getActiveCascade(), cabinets[j]->resonance.getActiveSectionCount());
        cascades.store (j, cabinets[j]->resonanceSnapshot);
    }
}

bool IRCabinetProcessor<float>::outputOverwritesInput (const Lane* lanes, int count)
{
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (lanes[i].output == lanes[j].input)
                return true;
    return false;
}

bool IRCabinetProcessor<float>::prepareBlock()
{
    convolvers.adoptLatest();
    if (idle.load (std::memory_order_relaxed) && idle.exchange (false, std::memory_order_relaxed))
        resetState();
    if (sectionDesigns.adopt())
        for (int k = 0; k < 2; ++k)
        {
            const Coefficients& c = sectionDesigns.current()[size_t (k)];
            sections[k].b0 = c.b0;
            sections[k].b1 = c.b1;
            sections[k].b2 = c.b2;
            sections[k].a1 = c.a1;
            sections[k].a2 = c.a2;
        }
    if (! resonance.prepareBlock())
        return false;
    // The snapshot holds what the sections hold until the resonance changes or runs them itself.
    if (! snapshotTaken || resonanceChanges != resonance.getChangeCount())
    {
        snapshotTaken = CascadeLanes::take (resonanceSnapshot, resonance.getActiveCascade(), resonance.getActiveSectionCount());
        resonanceChanges = resonance.getChangeCount();
    }
    return snapshotTaken;
}

void IRCabinetProcessor<float>::runResonanceAlone (const float* input, float* output, int frames)
{
    const float wet = resonanceMix.load (std::memory_order_relaxed);
    const float dry = 1.0f - wet;
    for (int at = 0; at < frames; at += scratchCapacity)
    {
        const int count = frames - at < scratchCapacity ? frames - at : scratchCapacity;
        float* resonant = scratch.get();
        resonance.process (input + at, resonant, count);
        for (int i = 0; i < count; ++i)
            output[at + i] = input[at + i] * dry + resonant[i] * wet;
    }
}

void IRCabinetProcessor<float>::runMiddle (const float* input, float* samples, int frames)
{
    delay.process (input, samples, frames);

    const float magnitude = inputGain.load (std::memory_order_relaxed);
    const float gain = phaseInverted.load (std::memory_order_relaxed) ? -magnitude : magnitude;
    // At unity every sample would stay as it is.
    if (gain != 1.0f)
        for (int i = 0; i < frames; ++i)
            samples[i] *= gain;

    convolvers.getActive().process (samples, samples, frames);
}
