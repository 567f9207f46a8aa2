#pragma once

#include "engine/ParameterApplierGate.h"
#include "engine/VeltoLite.h"
#include "framework/core/SpecializedAudioApplicationCore.h"

#include <atomic>

/**
    The product's application core: it declares the 21 host parameters and the two
    impulse-response paths, offers "Mono", "Dual Mono" and "Stereo", owns the processing graph,
    applies the input and output gains after it, keeps non-finite output from the host, reads
    the older binary state and starts from the default bank.

    Threads: host automation arrives on the audio thread through automationChanged; it
    reaches the graph when the gate is free, else at the next block, in the order it arrived,
    and is kept for the program. Everything else that reaches the graph runs on the main thread
    and holds the gate; what it applies is the program's own value, so it drops what was kept
    for that parameter before, and the program and the graph end alike whichever came last.
*/
class VeltoApplicationCore : public SpecializedAudioApplicationCore<float>
{
public:
    enum ParameterIndex
    {
        inputLevel = 16,
        balance = 17,
        roomLevel = 18,
        outputLevel = 19,
        mode = 20,
        parameterCount = 21
    };

    VeltoApplicationCore();
    ~VeltoApplicationCore() override;

    Result setState (const ByteBlock& block, bool programOnly) override;

    /** The linear factor of a normalised level over -18 .. +18 dB. */
    static float gainOf (float normalised);

    VeltoLite<float>& getGraph() noexcept { return graph; }
    float getInputGain() const noexcept { return inputGain.load (std::memory_order_relaxed); }
    float getOutputGain() const noexcept { return outputGain.load (std::memory_order_relaxed); }

    void processRoutedMono (const float* input, float* output, int frames) override;
    void processRoutedMonoToStereo (const float* input, float* left, float* right, int frames) override;
    void processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames) override;
    void processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;
    void processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;
    void processRoutedMonoDouble (const double* input, double* output, int frames) override;
    void processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames) override;
    void processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames) override;
    void processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames) override;
    void processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames) override;

protected:
    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    void resetState() override;
    void processMono (const float* input, float* output, int frames) override;
    void processStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;
    void processDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;

    Result checkMetadata (const String& key, const Variant& value) override;
    void automationChanged (int index, float value) override;
    void parameterChanged (int index, float value) override;
    void metadataChanged (const String& key, const Variant& value) override;
    void programChanged (const Program& program) override;

private:
    enum class Route { mono, monoToStereo, monoToStereoAlternate, stereo, dualMono };

    void declareParameters();
    void declareSlot (int slot);
    void loadDefaultBank();

    /** Applies one value to the gains, the mode or the graph; the caller holds the gate.
        Answers the index of the other slot's "Solo" to clear, or -1. */
    int applyParameter (int index, float value);
    void selectMode (float value);
    /** Audio thread, holding the gate: applies one automation value and keeps it for the program. */
    void applyAutomation (int index, float value);
    void applyParked();
    /** Main thread, after a change of the responses or the rate: the graph's tail bound, when it
        differs from the one reported (parameters never change it). */
    void refreshTail();

    template <typename Sample>
    void routeBlock (Route route, const Sample* const* inputs, int inputChannels, Sample* const* outputs, int outputChannels, int frames);
    void runRoute (Route route, const float* inLeft, const float* inRight, int frames);

    VeltoLite<float> graph;
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f };
    ParameterApplierGate gate;
    bool gainsDue = false;   // audio thread: the graph's kernels wrote the piece, which takes the gains on its way out
    static constexpr int noSoloToClear = -1;
};
