/*
 * Keeps one aligned float scratch buffer per input and output channel, and cuts each routed float
 * block into runs no longer than those buffers before handing each run to the per-mode entry. The
 * buffers only grow. setBlockSize rounds the block size up to a power of two and calls growBuffers
 * only when that exceeds bufferCapacity. growBuffers swaps in a complete new set only after every
 * allocation has succeeded, then records the capacity that forEachPiece reads.
 */
#include "framework/processor/BaseSpecializedAudioProcessor.h"

#include <bit>

BaseSpecializedAudioProcessor<float>::BaseSpecializedAudioProcessor (int numInputs, int numOutputs, float rate)
    : AudioProcessor (numInputs, numOutputs, rate),
      inputBuffers (makeBufferArray (numInputs)),
      outputBuffers (makeBufferArray (numOutputs))
{
}

BaseSpecializedAudioProcessor<float>::Buffers BaseSpecializedAudioProcessor<float>::makeBufferArray (int count)
{
    // With zero channels no array is made at all, so a processor without inputs has no input
    // buffers to index.
    return count > 0 ? std::make_unique<AlignedArray<float>[]> (static_cast<std::size_t> (count)) : nullptr;
}

void BaseSpecializedAudioProcessor<float>::setBlockSize (int frames)
{
    if (frames <= 0)
        return;

    // Rounds up to a power of two: 128 frames stay 128, while 129 give 256.
    const int capacity = static_cast<int> (std::bit_ceil (static_cast<unsigned> (frames)));
    // An equal or smaller capacity reuses the current buffers. A failed growth returns before the
    // base class records the new size, so the stored size never exceeds the buffers.
    if (capacity > bufferCapacity && ! growBuffers (capacity))
        return;

    AudioProcessor::setBlockSize (frames);
}

bool BaseSpecializedAudioProcessor<float>::growBuffers (int capacity)
{
    // All new buffers are obtained before any old one goes, so a failure changes nothing.
    const Buffers newInputs = makeBufferArray (getInputCount());
    const Buffers newOutputs = makeBufferArray (getOutputCount());
    const auto fill = [capacity] (const Buffers& buffers, int count) {
        for (int channel = 0; channel < count; ++channel)
        {
            buffers[channel] = allocateAligned<float> (static_cast<std::size_t> (capacity));
            // Stops at the first channel whose allocation comes back null; the old buffers are
            // still in place at that point.
            if (buffers[channel] == nullptr)
                return false;
        }
        return true;
    };
    // The output set is filled only when the input set succeeded.
    if (! fill (newInputs, getInputCount()) || ! fill (newOutputs, getOutputCount()))
        return false;

    // The old arrays were sized by makeBufferArray to these same counts, so the new buffers can be
    // moved in channel by channel.
    for (int channel = 0; channel < getInputCount(); ++channel)
        inputBuffers[channel] = std::move (newInputs[channel]);
    for (int channel = 0; channel < getOutputCount(); ++channel)
        outputBuffers[channel] = std::move (newOutputs[channel]);
    // The capacity is set last, so forEachPiece never sees a capacity larger than the buffers now
    // held.
    bufferCapacity = capacity;
    return true;
}

void BaseSpecializedAudioProcessor<float>::processRoutedMono (const float* input, float* output, int frames)
{
    // Input and output are offset by the same amount. For example, 300 frames with a capacity of
    // 128 run as (0, 128), (128, 128) and (256, 44).
    forEachPiece (frames, [&] (int at, int count) { runMonoEntry (input + at, output + at, count); });
}

void BaseSpecializedAudioProcessor<float>::processRoutedMonoToStereo (const float* input, float* left, float* right, int frames)
{
    forEachPiece (frames, [&] (int at, int count) { runMonoToStereoEntry (input + at, left + at, right + at, count); });
}

void BaseSpecializedAudioProcessor<float>::processRoutedMonoToStereoAlternate (const float* input, float* left, float* right, int frames)
{
    forEachPiece (frames, [&] (int at, int count) { runMonoToStereoAlternateEntry (input + at, left + at, right + at, count); });
}

void BaseSpecializedAudioProcessor<float>::processRoutedStereo (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    forEachPiece (frames, [&] (int at, int count) { runStereoEntry (left + at, right + at, outLeft + at, outRight + at, count); });
}

void BaseSpecializedAudioProcessor<float>::processRoutedDualMono (const float* left, const float* right, float* outLeft, float* outRight, int frames)
{
    forEachPiece (frames, [&] (int at, int count) { runDualMonoEntry (left + at, right + at, outLeft + at, outRight + at, count); });
}
