#pragma once

#include "framework/processor/AudioProcessor.h"
#include "platform/memory/AlignedMemory.h"

#include <memory>

template <typename Sample>
class BaseSpecializedAudioProcessor;

/**
    A processor with one 32-bit scratch buffer per input and per output channel, for kernels
    that need room of their own and for the conversion of 64-bit blocks.

    setBlockSize grows the buffers to the next power of two of the block size (100 frames give
    128), zeroed and aligned for vector code; they never shrink, so smaller blocks reuse them.
    A routed block longer than the buffers (a host that exceeds the block size it declared) runs
    through the kernels in pieces the buffers can hold.
*/
template <>
class BaseSpecializedAudioProcessor<float> : public AudioProcessor
{
public:
    BaseSpecializedAudioProcessor (int numInputs, int numOutputs, float rate);

    /** Grows the buffers, then stores the size; 0 or less does nothing. When memory runs out the
        buffers and the size stay as they were. Call only while processing is stopped. */
    void setBlockSize (int frames) override;

    void processRoutedMono (const float* input, float* output, int frames) override;
    void processRoutedMonoToStereo (const float* input, float* left, float* right, int frames) override;
    void processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames) override;
    void processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;
    void processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames) override;

    /** Scratch buffers of bufferCapacity frames each; null before the first block size. */
    float* getInputBuffer (int channel) const { return inputBuffers[channel].get(); }
    float* getOutputBuffer (int channel) const { return outputBuffers[channel].get(); }
    int getBufferCapacity() const { return bufferCapacity; }

protected:
    /** Runs piece (offset, count) over frames in runs the buffers can hold; one run of the whole
        block when it fits or no buffers exist yet. */
    template <typename Piece>
    void forEachPiece (int frames, Piece&& piece)
    {
        if (bufferCapacity == 0 || frames <= bufferCapacity)
        {
            piece (0, frames);
            return;
        }

        for (int offset = 0; offset < frames; offset += bufferCapacity)
            piece (offset, frames - offset < bufferCapacity ? frames - offset : bufferCapacity);
    }

private:
    using Buffers = std::unique_ptr<AlignedArray<float>[]>;

    static Buffers makeBufferArray (int count);
    bool growBuffers (int capacity);

    Buffers inputBuffers;
    Buffers outputBuffers;
    int bufferCapacity = 0;
};
