#include "engine/IRCabinetProcessor.h"

#include "engine/RingTime.h"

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
        sections[k].c = { designs[k].b0, designs[k].b1, designs[k].b2, designs[k].a1, designs[k].a2 };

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
    delayMilliseconds.store (milliseconds, std::memory_order_relaxed);
    delay.postChange (DelayMixer<float>::delayInMilliseconds, milliseconds);
}

int IRCabinetProcessor<float>::getTailLength() const
{
    int tail = convolvers.getLastPublished().getLastSoundingIndex();
    // A delay between two samples reaches one sample further.
    const float delayed = delayMilliseconds.load (std::memory_order_relaxed) * getSampleRate() / 1000.0f;
    if (delayed > 0.0f)
        tail += int (std::ceil (delayed)) + 1;
    for (int k = 0; k < 2; ++k)
        if (sectionMixes[k].load (std::memory_order_relaxed) > 0.0f)
            tail += RingTime::ofSection (designs[k].a1, designs[k].a2);
    if (resonanceMix.load (std::memory_order_relaxed) > 0.0f)
        tail += RingTime::ofResonance (getSampleRate());
    return tail;
}

void IRCabinetProcessor<float>::setSectionFrequency (Section section, float hertz)
{
    designs[section].frequency = hertz;
    designs[section].design();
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
        section.x1 = section.x2 = section.y1 = section.y2 = 0.0;
}

void IRCabinetProcessor<float>::processMono (const float* input, float* output, int frames)
{
    convolvers.adoptLatest();
    if (idle.exchange (false, std::memory_order_relaxed))
        resetState();
    if (sectionDesigns.adopt())
        for (int k = 0; k < 2; ++k)
            sections[k].c = sectionDesigns.current()[size_t (k)];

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

    delay.process (output, output, frames);

    const float magnitude = inputGain.load (std::memory_order_relaxed);
    const float gain = phaseInverted.load (std::memory_order_relaxed) ? -magnitude : magnitude;
    for (int i = 0; i < frames; ++i)
        output[i] *= gain;

    convolvers.getActive().process (output, output, frames);

    runSection (sections[highPass], sectionMixes[highPass], output, frames);
    runSection (sections[lowPass], sectionMixes[lowPass], output, frames);

    const float level = outputLevel.load (std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i)
        output[i] *= level;
}

void IRCabinetProcessor<float>::runSection (RunningSection& section, const std::atomic<float>& mix, float* samples, int frames) noexcept
{
    const Coefficients c = section.c;
    double x1 = section.x1, x2 = section.x2, y1 = section.y1, y2 = section.y2;
    for (int i = 0; i < frames; ++i)
    {
        const float x = samples[i];
        const float m = mix.load (std::memory_order_relaxed);
        const double v = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        samples[i] = float (double ((1.0f - m) * x) + double (m) * v);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = v;
    }
    section.x1 = x1;
    section.x2 = x2;
    section.y1 = y1;
    section.y2 = y2;
}
