#pragma once

#include "framework/core/AudioApplicationCore.h"
#include "framework/processor/BaseSpecializedAudioProcessor.h"

template <typename Sample>
class BaseSpecializedAudioApplicationCore;

/**
    An application core with one 32-bit scratch buffer per input and per output channel, for
    products whose kernels need room of their own. The buffers grow with the block size exactly
    as a specialised processor's do (they are one's): powers of two, aligned, zeroed, never
    shrunk.
*/
template <>
class BaseSpecializedAudioApplicationCore<float> : public AudioApplicationCore
{
public:
    BaseSpecializedAudioApplicationCore (const AudioApplicationDescriptor& applicationDescriptor, float rate);

    /** Grows the buffers, then stores the size; 0 or less does nothing, and when memory runs
        out the size stays as it was. Call only while processing is stopped. */
    void setBlockSize (int frames) override;

    /** Scratch buffers of getBufferCapacity() frames; null before the first block size. */
    float* getInputBuffer (int channel) const { return scratch.getInputBuffer (channel); }
    float* getOutputBuffer (int channel) const { return scratch.getOutputBuffer (channel); }
    int getBufferCapacity() const { return scratch.getBufferCapacity(); }

private:
    BaseSpecializedAudioProcessor<float> scratch;
};
