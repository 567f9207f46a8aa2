#pragma once

#include "containers/HeapBlock.h"
#include "dsp/delay/AllPassFilter.h"
#include "dsp/delay/DelayLine.h"
#include "dsp/delay/FractionalTappedDelayLine.h"

#include <atomic>

/**
    A short plate-style room for one channel: two lines of early reflections and a figure-eight
    tank after Dattorro's plate (input diffusers, two modulated all-passes, damping and decay).

    Every delay, tap and cut-off is kept in its own unit (milliseconds or hertz) and turned into
    samples for the current rate each time the rate changes, so a reverb moved to a rate is
    exactly a reverb built at that rate.

    @code
        PlateReverberator plate (44100.0f);
        plate.setSampleRate (48000.0f);             // main thread, not processing: allocates
        plate.process (input, output, frames);      // audio thread
    @endcode

    Processing runs in chunks of up to maxChunk samples, each stage over a whole chunk in vector
    arithmetic (built for AVX-512, AVX2 and the baseline, the widest the processor has taken at
    construction); the samples are those of the plate run sample by sample, to the bit. The output
    reads every line well behind its newest sample (over a hundred samples at 48 kHz): the wet
    output is made up to getAheadFrames() samples before it plays, so blocks shorter than a chunk
    still run the plate in whole chunks, every second or fourth block, rather than in short ones
    every block.

    Dry and wet levels are atomic values, read once per block; the rest is touched only by the
    thread that processes, or by the main thread while nothing processes.
*/
class PlateReverberator
{
public:
    enum AllPass
    {
        diffuser1 = 0,
        diffuser2,
        diffuser3,
        diffuser4,
        tankA,
        tankB,
        tankC,
        tankD,
        allPassCount
    };

    enum Side
    {
        left = 0,
        right = 1
    };

    enum OnePoleFilter
    {
        bandwidthFilter = 0,
        dampingLeft,
        dampingRight,
        reflectionsLeft,
        reflectionsRight,
        onePoleCount
    };

    /** The builds of the processing: each gives the same samples. */
    enum class Path
    {
        baseline,
        avx2,
        avx512
    };

    static constexpr int tapsPerOutput = 7;
    static constexpr int reflectionsPerSide = 5;
    /** The longest run of samples processed stage by stage in one pass. */
    static constexpr int maxChunk = 64;
    /** Lower rates are taken as this one: below it the plate's shortest lines would have no length. */
    static constexpr float lowestRate = 1000.0f;

    explicit PlateReverberator (float rate);

    PlateReverberator (const PlateReverberator&) = delete;
    PlateReverberator& operator= (const PlateReverberator&) = delete;

    /** Derives every sample length and coefficient for the rate (at least lowestRate), then resets.
        May allocate. */
    void setSampleRate (float rate);
    /** Silences every line and filter and restarts the oscillator. */
    void reset();

    /** Input and output may be one buffer. */
    void process (const float* input, float* output, int frames) noexcept;

    static bool isSupported (Path which) noexcept;
    /** The fastest path this processor runs is taken at construction; one it cannot run falls back
        to the next narrower one it can. Not while processing. */
    void setPath (Path which) noexcept;
    Path getPath() const { return path; }

    void setDryLevel (float level) { dryLevel.store (level, std::memory_order_relaxed); }
    void setWetLevel (float level) { wetLevel.store (level, std::memory_order_relaxed); }
    float getDryLevel() const { return dryLevel.load (std::memory_order_relaxed); }
    float getWetLevel() const { return wetLevel.load (std::memory_order_relaxed); }

    //==============================================================================
    float getSampleRate() const { return sampleRate; }
    /** How far ahead of its input's arrival a wet sample may be made at this rate. */
    int getAheadFrames() const { return aheadFrames; }
    const DelayLine<float>& getPreDelay() const { return preDelay; }
    /** D1 .. D4 as 0 .. 3. */
    const DelayLine<float>& getTankDelay (int index) const { return tankDelays[index]; }
    const AllPassFilter<float>& getAllPass (AllPass which) const { return allPasses[which]; }
    const FractionalTappedDelayLine<float>& getReflections (Side side) const { return reflections[side]; }
    float getOutputTap (Side side, int index) const { return outputTaps[side][index]; }
    float getOnePoleCoefficient (OnePoleFilter which) const { return onePoles[which].input; }
    int getExcursion() const { return excursion; }
    /** The whole-sample delay around which tank all-pass A (left) or C (right) is modulated. */
    int getModulatedBase (Side side) const { return modulatedBases[side]; }
    float getOscillatorIncrement() const { return oscillatorIncrement; }

private:
    struct OnePole
    {
        double cutoff;   // hertz: the coefficient is derived from it at each rate
        float input;
        float feedback;
        float state;
    };

    void processChunkBaseline (const float* input, float* sums, int frames) noexcept;
    void processChunkAvx2 (const float* input, float* sums, int frames) noexcept;
    void processChunkAvx512 (const float* input, float* sums, int frames) noexcept;
    void processAnyChunk (const float* input, float* sums, int frames) noexcept;
    void processChunk (const float* input, float* sums, int frames) noexcept;
    void allPassChunk (AllPass which, const float* input, float* output, int frames) noexcept;
    void modulatedAllPassChunk (AllPass which, Side side, const float* diffused, const float* feedback, const float* swing,
                                float* output, int frames) noexcept;
    void tankHalfChunk (Side side, const float* diffused, const float* feedback, const float* decayed, const float* swing,
                        int frames) noexcept;
    float* scratchSlot (int index) noexcept { return scratch.data + index * scratchSlotSize; }
    void deriveForRate();

    float sampleRate;
    DelayLine<float> preDelay;
    DelayLine<float> tankDelays[4];
    FractionalTappedDelayLine<float> reflections[2];
    AllPassFilter<float> allPasses[allPassCount];
    OnePole onePoles[onePoleCount];

    float oscillatorPhase = 0.0f;
    float oscillatorIncrement = 0.0f;
    float outputTaps[2][tapsPerOutput] {};
    const DelayLine<float>* outputTapLines[2][tapsPerOutput] {};
    int excursion = 0;
    int modulatedBases[2] {};
    int chunkFrames = 1;                 // the longest run that no recursion within the plate sees into
    HeapBlock<float> scratch { 0 };      // slots for the runs of lines copied out where they wrap
    int scratchSlotSize = 0;
    Path path = Path::baseline;

    // The wet sums made ahead and not yet played, and the input that has arrived but not yet gone
    // through the plate: between two calls there are aheadFrames of them together.
    int aheadFrames = 0;
    float pendingInput[maxChunk] {};
    int pendingCount = 0;
    float readySums[maxChunk] {};
    int readyStart = 0, readyCount = 0;

    std::atomic<float> dryLevel { 1.0f };
    std::atomic<float> wetLevel { 0.0f };
};
