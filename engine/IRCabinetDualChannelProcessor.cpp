#include "engine/IRCabinetDualChannelProcessor.h"

namespace
{
    constexpr float constructionRate = 44100.0f;
}

IRCabinetDualChannelProcessor<float>::IRCabinetDualChannelProcessor (float rate)
    : SpecializedAudioProcessor<float> (2, 2, rate),
      left (constructionRate),
      right (constructionRate)
{
    left.setSampleRate (rate);
    right.setSampleRate (rate);
}

void IRCabinetDualChannelProcessor<float>::sampleRateChanged (float newRate)
{
    left.setSampleRate (newRate);
    right.setSampleRate (newRate);
}

void IRCabinetDualChannelProcessor<float>::blockSizeChanged (int newFrames)
{
    left.setBlockSize (newFrames);
    right.setBlockSize (newFrames);
}

void IRCabinetDualChannelProcessor<float>::resetState()
{
    left.reset();
    right.reset();
}

void IRCabinetDualChannelProcessor<float>::processingStateChanged (int state)
{
    if (state != stateActive)
    {
        left.markIdle();
        right.markIdle();
    }
}

void IRCabinetDualChannelProcessor<float>::processMono (const float* input, float* output, int frames)
{
    left.processRoutedMono (input, output, frames);
    right.markIdle();
}

void IRCabinetDualChannelProcessor<float>::processDualMono (const float* inLeft, const float* inRight, float* outLeft,
                                                            float* outRight, int frames)
{
    left.processRoutedMono (inLeft, outLeft, frames);
    right.processRoutedMono (inRight, outRight, frames);
}

void IRCabinetDualChannelProcessor<float>::processStereo (const float* inLeft, const float* inRight, float* outLeft,
                                                          float* outRight, int frames)
{
    processDualMono (inLeft, inRight, outLeft, outRight, frames);

    const float position = pan.load (std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i)
        outLeft[i] *= 1.0f - position;
    for (int i = 0; i < frames; ++i)
        outRight[i] *= position;
}
