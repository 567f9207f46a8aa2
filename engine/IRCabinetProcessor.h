#pragma once

#include "dsp/convolution/ConvolverHandOver.h"
#include "dsp/delay/ConcurrentObject.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"
#include "dsp/filters/CascadeLanes.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SecondOrderSection.h"
#include "dsp/filters/SecondOrderSectionLanes.h"
#include "dsp/filters/SpeakerResonanceFilter.h"
#include "framework/processor/SpecializedAudioProcessor.h"
#include "platform/memory/AlignedMemory.h"

#include <array>
#include <atomic>

template <typename Sample>
class IRCabinetProcessor;

/**
    One channel of a cabinet slot: the signal goes through a dry/wet speaker-resonance filter, a
    click-free delay, the input gain, the zero-latency convolution with the slot's impulse
    response, a high-pass and a low-pass section and the output level, in that order.

    @code
        IRCabinetProcessor<float> cabinet (44100.0f);
        cabinet.setBlockSize (256);                              // main thread, processing stopped
        cabinet.setImpulseResponse (response, length);           // main thread, any time
        cabinet.processRoutedMono (input, output, 256);          // audio thread
    @endcode

    Threads: responses are built on the main thread and adopted by the audio thread at the start
    of a block; settings are single atomic values, read once per block; a section redesign
    travels as one record of coefficients, taken at the start of the next block; a new delay
    fades in over 10 ms. The delay and section changes take one writer at a time. Nothing on the
    audio path allocates.

    Several cabinets run side by side through processTogether(): their resonance filters and
    sections share SIMD lanes, each cabinet computing what it computes alone. A stage at the end
    of its range (resonance mix 0, a section's mix 0) still follows its input, so that bringing
    it in later starts from the state it would have had.
*/
template <>
class IRCabinetProcessor<float> : public SpecializedAudioProcessor<float>
{
public:
    enum Section
    {
        highPass = 0,
        lowPass = 1
    };

    /** One cabinet's block for processTogether(). */
    struct Lane
    {
        IRCabinetProcessor<float>* cabinet;
        const float* input;
        float* output;
    };

    static constexpr int maxLanes = 4;

    explicit IRCabinetProcessor (float rate);

    /** Audio thread: each lane's block as the cabinet's routed mono entry would run it, the
        cabinets whose entries run their kernels side by side. Up to maxLanes lanes; lanes may
        share an input, each has its own cabinet and output. */
    static void processTogether (const Lane* lanes, int count, int frames);

    //==============================================================================
    /** Publishes a convolver built from a copy of the samples (trailing samples below 1e-6
        trimmed); false, with nothing published, when memory runs out. Main thread. */
    bool setImpulseResponse (const float* samples, int count);
    /** Publishes the 64-sample unit impulse, as setImpulseResponse. */
    bool clearImpulseResponse();

    /** Fades from the current delay to this one over 10 ms; 0 is the undelayed signal. */
    void setDelay (float milliseconds);
    /** Off, a delay change is applied at once (for a processor that is not heard). */
    void setDelayFading (bool shouldFade) { delay.setEnabled (shouldFade); }
    /** For a processor that only renders, on the thread that publishes its responses: they are
        kept as published, and only buildConvolver() builds the last one, in uniform partitions. */
    void setBuildsOnDemand()
    {
        convolvers.setPartitioning (PartitionPlan::Choice::uniform);
        convolvers.setBuildsDeferred (true);
    }
    /** Builds the response kept last, where setBuildsOnDemand() was called; before processing. */
    void buildConvolver() { convolvers.buildDeferred(); }

    void setInputGain (float linear) { inputGain.store (linear, std::memory_order_relaxed); }
    void setPhaseInverted (bool inverted) { phaseInverted.store (inverted, std::memory_order_relaxed); }
    void setOutputLevel (float linear) { outputLevel.store (linear, std::memory_order_relaxed); }
    void setResonanceMix (float mix) { resonanceMix.store (mix, std::memory_order_relaxed); }
    /** Redesigns the section; the audio thread takes the new coefficients at its next block. */
    void setSectionFrequency (Section section, float hertz);
    /** As setSectionFrequency (section, the frequency designed has for it), taking designed's
        coefficients when both run at one rate: they are the ones this cabinet would design. */
    void copySectionDesign (Section section, const IRCabinetProcessor& designed);
    void setSectionMix (Section section, float mix) { sectionMixes[section].store (mix, std::memory_order_relaxed); }

    /** Audio thread: this channel did not run this block, so it forgets its past before it runs
        again instead of replaying a stale tail. */
    void markIdle() noexcept { idle.store (true, std::memory_order_relaxed); }

    /** Main thread: the last sounding sample of the response published last. */
    int getResponseTail() const { return convolvers.getLastPublished().getLastSoundingIndex(); }

    /** The samples a cabinet at this rate can go on sounding after its response, whatever its
        settings within their ranges: the longest delay, each section's ring at the lowest
        frequency it can be given, and the resonance's ring. */
    static int ringBound (float rate, float longestDelayMilliseconds, float lowestHighPass, float lowestLowPass);

    //==============================================================================
    const FFTConvolver<float>& getLastPublished() const noexcept { return convolvers.getLastPublished(); }
    int getScratchCapacity() const noexcept { return scratchCapacity; }
    int getDelayFadeLength() const { return delay.getFadeLength(); }
    const SecondOrderSection& getSectionDesign (Section section) const noexcept { return designs[section]; }

protected:
    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    void resetState() override;
    void processMono (const float* input, float* output, int frames) override;

private:
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };
    using SectionCoefficients = std::array<Coefficients, 2>;

    /** The kernels of several cabinets, each in its active state. */
    static void runKernels (const Lane* lanes, int count, int frames);
    /** The cascades in lanes, then their histories back to each cabinet. */
    static void runCascades (CascadeLanes& cascades, const float* const* inputs, float* const* outputs,
                             IRCabinetProcessor<float>* const* cabinets, int laneCount, int frames);
    /** True where some lane writes over a lane's input, which must then be read first. */
    static bool outputOverwritesInput (const Lane* lanes, int count);

    /** Start of a block: adoptions and a pending reset. True when the resonance's cascade can
        run in lanes; otherwise runResonanceAlone() runs it. */
    bool prepareBlock();
    void runResonanceAlone (const float* input, float* output, int frames);
    /** Delay from the input into the samples, then input gain and convolution in place. */
    void runMiddle (const float* input, float* samples, int frames);
    void postSectionDesigns();

    FilterFactorizerWrapper<float, SpeakerResonanceFilter<float>, 4> resonance;
    CascadeLanes::Snapshot resonanceSnapshot;   // audio thread: the cascade heard, kept beside the rest of the cabinet
    unsigned resonanceChanges = 0;               // the resonance's change count when it was taken
    bool snapshotTaken = false;
    ConvolverHandOver convolvers;
    SecondOrderSection designs[2];          // main thread: settings and the latest design
    ConcurrentObject<SectionCoefficients> sectionDesigns;
    RunningSection sections[2];             // audio thread: coefficients in use and state
    std::atomic<float> sectionMixes[2] { 1.0f, 1.0f };
    ProcessorCrossfader<DelayMixer<float>, float> delay;
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputLevel { 1.0f };
    std::atomic<float> resonanceMix { 0.0f };
    std::atomic<float> delayMilliseconds { 0.0f };
    std::atomic<bool> phaseInverted { false };
    std::atomic<bool> idle { false };
    AlignedArray<float> scratch;
    int scratchCapacity = 0;
};
