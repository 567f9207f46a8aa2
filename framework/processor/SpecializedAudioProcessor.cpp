/*
 * Serves 64-bit routed blocks with 32-bit kernels. Each 64-bit routed method packs its channel
 * pointers into small arrays and passes them, with a routing mode, to convertThroughFloat. That
 * method converts each piece into the input scratch buffers, runs runFloatEntry on them, and
 * converts the output buffers back. A block longer than the buffer capacity therefore makes
 * several round trips, and every piece overwrites the shared scratch buffers.
 */
#include "framework/processor/SpecializedAudioProcessor.h"

#include "framework/processor/ChannelRoutines.h"

namespace
{
// Relies on the numeric order of the routing constants: every mode at or above routingStereo reads
// two inputs.
int inputsOfMode (int mode) { return mode >= AudioProcessor::routingStereo ? 2 : 1; }
// Mono to stereo and every mode numbered above it write two outputs; any lower mode writes one.
int outputsOfMode (int mode) { return mode >= AudioProcessor::routingMonoToStereo ? 2 : 1; }
}

SpecializedAudioProcessor<float>::SpecializedAudioProcessor (int numInputs, int numOutputs, float rate)
    : BaseSpecializedAudioProcessor<float> (numInputs, numOutputs, rate)
{
}

void SpecializedAudioProcessor<float>::processRoutedMonoDouble (const double* input, double* output, int frames)
{
    // Single-element arrays let the mono case use the same pointer-array interface as the stereo
    // modes.
    const double* inputs[] { input };
    double* outputs[] { output };
    convertThroughFloat (routingMono, inputs, outputs, frames);
}

void SpecializedAudioProcessor<float>::processRoutedMonoToStereoDouble (const double* input, double* left, double* right, int frames)
{
    const double* inputs[] { input };
    double* outputs[] { left, right };
    convertThroughFloat (routingMonoToStereo, inputs, outputs, frames);
}

void SpecializedAudioProcessor<float>::processRoutedMonoToStereoAlternateDouble (const double* input, double* left, double* right, int frames)
{
    const double* inputs[] { input };
    double* outputs[] { left, right };
    convertThroughFloat (routingMonoToStereoAlternate, inputs, outputs, frames);
}

void SpecializedAudioProcessor<float>::processRoutedStereoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    const double* inputs[] { left, right };
    double* outputs[] { outLeft, outRight };
    convertThroughFloat (routingStereo, inputs, outputs, frames);
}

void SpecializedAudioProcessor<float>::processRoutedDualMonoDouble (const double* left, const double* right, double* outLeft, double* outRight, int frames)
{
    const double* inputs[] { left, right };
    double* outputs[] { outLeft, outRight };
    convertThroughFloat (routingDualMono, inputs, outputs, frames);
}

void SpecializedAudioProcessor<float>::convertThroughFloat (int mode, const double* const* inputs, double* const* outputs, int frames)
{
    // Without buffers no kernel can run, so the mode's outputs are zeroed for the whole block and
    // the inputs are ignored.
    if (getBufferCapacity() == 0)
    {
        ChannelRoutines::zeroAll (outputs, outputsOfMode (mode), frames);
        return;
    }

    // The offset at indexes into the 64-bit channels, while the scratch buffers always start at 0
    // and hold count samples.
    forEachPiece (frames, [&] (int at, int count) {
        for (int channel = 0; channel < inputsOfMode (mode); ++channel)
        {
            float* buffer = getInputBuffer (channel);
            for (int i = 0; i < count; ++i)
                buffer[i] = static_cast<float> (inputs[channel][at + i]);
        }

        // The entry reads and writes only the scratch buffers, for count frames.
        runFloatEntry (mode, count);

        for (int channel = 0; channel < outputsOfMode (mode); ++channel)
        {
            const float* buffer = getOutputBuffer (channel);
            for (int i = 0; i < count; ++i)
                outputs[channel][at + i] = static_cast<double> (buffer[i]);
        }
    });
}

void SpecializedAudioProcessor<float>::runFloatEntry (int mode, int frames)
{
    switch (mode)
    {
        case routingMono:
            runMonoEntry<float> (getInputBuffer (0), getOutputBuffer (0), frames);
            break;
        case routingMonoToStereo:
            runMonoToStereoEntry<float> (getInputBuffer (0), getOutputBuffer (0), getOutputBuffer (1), frames);
            break;
        case routingMonoToStereoAlternate:
            runMonoToStereoAlternateEntry<float> (getInputBuffer (0), getOutputBuffer (0), getOutputBuffer (1), frames);
            break;
        case routingStereo:
            runStereoEntry<float> (getInputBuffer (0), getInputBuffer (1), getOutputBuffer (0), getOutputBuffer (1), frames);
            break;
        // Any mode not listed above, routingDualMono included, ends up here.
        default:
            runDualMonoEntry<float> (getInputBuffer (0), getInputBuffer (1), getOutputBuffer (0), getOutputBuffer (1), frames);
            break;
    }
}
