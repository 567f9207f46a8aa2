/*
 * Keeps the scratch processor's buffer size and the core's block size in step.
 */
#include "framework/core/BaseSpecializedAudioApplicationCore.h"

BaseSpecializedAudioApplicationCore<float>::BaseSpecializedAudioApplicationCore (const AudioApplicationDescriptor& applicationDescriptor,
                                                                                  float rate)
    : AudioApplicationCore (applicationDescriptor, rate),
      scratch (getInputCount(), getOutputCount(), rate)
{
}

void BaseSpecializedAudioApplicationCore<float>::setBlockSize (int frames)
{
    if (frames <= 0)
        return;
    scratch.setBlockSize (frames);
    // The scratch processor keeps its old size when the buffers could not grow.
    if (scratch.getBlockSize() == frames)
        AudioApplicationCore::setBlockSize (frames);
}
