#pragma once

#include "containers/Uncopyable.h"
#include "foundation/data/Result.h"
#include "framework/processor/AudioComponent.h"

#include <atomic>
#include <cstdint>

/**
    The block processor every processing object of the system is built on.

    It holds the sample rate, block size, channel counts, a processing state and a routing mode,
    and turns one call per audio block into a call of the right routine: the kernels of the
    routing mode when active, a copy when bypassed, zeros when silenced. Subclasses write the
    kernels (processMono, processStereo, ...) and the change hooks; the framework does the rest.

    @code
    class Gain : public AudioProcessor
    {
    public:
        Gain() : AudioProcessor (2, 2, 44100.0f) { setRoutingMode (routingStereo); }
    protected:
        void processStereo (const float* l, const float* r, float* outL, float* outR, int frames) override;
    };
    @endcode

    Threads: the audio thread calls process, processDouble and the routed operations; the main
    thread sets the rate and block size while the host has processing stopped. States and modes
    may change on either thread (one at a time) while another thread processes: the entry table
    is one atomic word, adopted once at the start of each block, so a block never mixes the
    entries of two tables.
*/
class AudioProcessor : public AudioComponent, private Uncopyable
{
public:
    enum ProcessingState
    {
        stateActive = 10,
        stateBypass = 11,
        stateSilence = 12,
        stateWarmUp = 13
    };

    enum RoutingMode
    {
        routingMono = 0,
        routingMonoToStereo = 1,
        routingMonoToStereoAlternate = 2,
        routingStereo = 3,
        routingDualMono = 4
    };

    /** Active, in mode 0, block size 0; the rate sets a warm-up of 250 ms. */
    AudioProcessor (int numInputs, int numOutputs, float rate);
    ~AudioProcessor() override = default;

    //==============================================================================
    /** Checks, stores and announces a new rate; the same rate, or one that is not a positive
        finite number, changes nothing. */
    virtual void setSampleRate (float rate);
    /** Checks, stores and announces a new block size; the same size changes nothing. */
    virtual void setBlockSize (int frames);
    /** Clears whatever the processor carries from block to block (resetState). */
    virtual void reset();
    virtual void reservedOperation();
    virtual Result checkSampleRate (float rate);
    virtual Result checkBlockSize (int frames);

protected:
    virtual void sampleRateChanged (float newRate);
    virtual void sampleRateChangedFrom (float oldRate, float newRate);
    virtual void blockSizeChanged (int newFrames);
    virtual void blockSizeChangedFrom (int oldFrames, int newFrames);
    virtual void resetState();
    virtual void reservedHook();

public:
    //==============================================================================
    /** One block: the entry of the current state and routing mode runs. */
    virtual void process (const float* const* inputs, float* const* outputs, int numInputs, int numOutputs, int frames);
    virtual void processRoutedMono (const float* input, float* output, int frames);
    virtual void processRoutedMonoToStereo (const float* input, float* left, float* right, int frames);
    virtual void processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames);
    virtual void processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames);
    virtual void processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames);

    virtual void processDouble (const double* const* inputs, double* const* outputs, int numInputs, int numOutputs, int frames);
    virtual void processRoutedMonoDouble (const double* input, double* output, int frames);
    virtual void processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames);
    virtual void processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames);
    virtual void processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames);
    virtual void processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames);

protected:
    //==============================================================================
    virtual void overrideStateChanged (int state);
    virtual void processingStateChanged (int state);
    virtual void routingModeChanged (int mode);

    /** The kernels, one per routing mode; the base ones do nothing, except that the mono-to-stereo
        kernels run processMono on the left output and copy it to the right. */
    virtual void processMono (const float* input, float* output, int frames);
    virtual void processMonoToStereoAlternate (const float* input, float* left, float* right, int frames);
    virtual void processMonoToStereo (const float* input, float* left, float* right, int frames);
    virtual void processStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames);
    virtual void processDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames);

    virtual void processMonoDouble (const double* input, double* output, int frames);
    virtual void processMonoToStereoDouble (const double* input, double* left, double* right, int frames);
    virtual void processMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames);
    virtual void processStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames);
    virtual void processDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames);

public:
    //==============================================================================
    /** A changed state rebuilds the entry table, then processingStateChanged runs. */
    void setProcessingState (int state);
    void setOverrideState (int state);

    /** Stores the mode; when active, points the block entries at it and runs routingModeChanged
        (also for the mode already set). A mode outside 0 .. 4 silences the block. */
    void setRoutingMode (int mode);

    /** Runs the kernels silently for the warm-up length when state is 13. */
    void startWarmUp (int state);
    void setWarmUpDuration (float milliseconds);

    /** Whether a block entered now runs the kernels (active, not overridden, not warming up):
        for an owner that runs several processors' kernels together instead of their entries. */
    bool runsKernels() const;

    float getSampleRate() const { return sampleRate.load (std::memory_order_relaxed); }
    int getBlockSize() const { return blockSize.load (std::memory_order_relaxed); }
    int getInputCount() const { return inputCount; }
    int getOutputCount() const { return outputCount; }
    int getProcessingState() const { return processingState.load (std::memory_order_relaxed); }
    int getOverrideState() const { return overrideState.load (std::memory_order_relaxed); }
    int getRoutingMode() const { return routingMode.load (std::memory_order_relaxed); }
    int getWarmUpLength() const { return warmUpLength.load (std::memory_order_relaxed); }

    void setMonoInputIndex (int index) { monoInputIndex.store (index, std::memory_order_relaxed); }
    void setMonoOutputIndex (int index) { monoOutputIndex.store (index, std::memory_order_relaxed); }
    void setSpareInteger (int value) { spareInteger = value; }

protected:
    //==============================================================================
    /** The per-mode entries of the current table, for subclasses that route blocks of their own
        (the specialised processor's conversions): the kernel, a copy or zeros, as the state says. */
    template <typename Sample>
    void runMonoEntry (const Sample* input, Sample* output, int frames);
    template <typename Sample>
    void runMonoToStereoEntry (const Sample* input, Sample* left, Sample* right, int frames);
    template <typename Sample>
    void runMonoToStereoAlternateEntry (const Sample* input, Sample* left, Sample* right, int frames);
    template <typename Sample>
    void runStereoEntry (const Sample* left, const Sample* right, Sample* outLeft, Sample* outRight, int frames);
    template <typename Sample>
    void runDualMonoEntry (const Sample* left, const Sample* right, Sample* outLeft, Sample* outRight, int frames);

private:
    /** Which routine the block entries and the per-mode entries run: one table, one word. */
    struct Entries
    {
        std::uint8_t block;
        std::uint8_t modes;
    };

    template <typename Sample>
    friend struct ProcessorOperations;

    template <typename Sample>
    struct ModeChannels;

    int effectiveState() const;
    Entries currentEntries() const;
    void publish (Entries table);
    void publishPart (int shift, std::uint8_t entry);
    void rebuildEntries();
    void advanceWarmUp (int frames);

    template <typename Sample>
    void runBlock (const Sample* const* inputs, Sample* const* outputs, int numInputs, int numOutputs, int frames);
    template <typename Sample, typename Kernel>
    void runModeEntry (const ModeChannels<Sample>& channels, int frames, Kernel&& kernel);

    std::atomic<float> sampleRate;
    std::atomic<int> blockSize { 0 };
    std::atomic<std::uint32_t> entryWord { 0 };
    std::atomic<int> overrideState { stateActive };
    std::atomic<int> processingState { stateActive };
    std::atomic<int> routingMode { routingMono };
    const int inputCount;
    const int outputCount;
    int spareInteger = 0;
    std::atomic<int> warmUpCounter { 0 };
    std::atomic<int> warmUpLength;
    float reciprocalRate;
    std::atomic<int> monoInputIndex { 0 };
    std::atomic<int> monoOutputIndex { 0 };

    // Audio thread only: the table adopted at the start of the block being processed.
    Entries blockEntries {};
    int blockDepth = 0;
};
