#pragma once

#include "framework/processor/BaseSpecializedAudioProcessor.h"

template <typename Sample>
class SpecializedAudioProcessor;

/**
    A processor whose kernels are written for 32-bit samples only: 64-bit routed blocks are
    converted into the scratch buffers, run through the 32-bit per-mode entries and converted
    back. Bypassed blocks are copied at 64 bits and stay exact.

    Before the first block size there are no buffers to convert into, so 64-bit routed blocks
    come out silent.
*/
template <>
class SpecializedAudioProcessor<float> : public BaseSpecializedAudioProcessor<float>
{
public:
    SpecializedAudioProcessor (int numInputs, int numOutputs, float rate);

    void processRoutedMonoDouble (const double* input, double* output, int frames) override;
    void processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames) override;
    void processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames) override;
    void processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames) override;
    void processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames) override;

private:
    void convertThroughFloat (int mode, const double* const* inputs, double* const* outputs, int frames);
    void runFloatEntry (int mode, int frames);
};
