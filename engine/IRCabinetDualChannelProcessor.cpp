/*
 * Splits a cabinet slot's blocks between its two channel processors: mono runs only the left
 * channel and marks the right one idle, dual mono runs both side by side through
 * IRCabinetProcessor::processTogether, and stereo runs dual mono and then applies the pan gains.
 * Rate, block-size, reset and processing-state changes are passed on to both channels. monoLanes()
 * and dualMonoLanes() hand the same lanes to an owner that runs several slots together, or process
 * the block here themselves when the slot would not run its kernels.
 */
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
    // The channels are built at a fixed rate; these calls move them, and everything they derive
    // from it, to the slot's rate.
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
    // Any state but active marks both channels idle, so each one resets at its next block instead
    // of replaying its old tail.
    if (state != stateActive)
    {
        left.markIdle();
        right.markIdle();
    }
}

int IRCabinetDualChannelProcessor<float>::monoLanes (const float* input, float* output, int frames, Lane* lanes)
{
    // The slot's own routed entry processes the block, and the caller gets no lanes to run.
    if (! runsKernels())
    {
        processRoutedMono (input, output, frames);
        return 0;
    }
    lanes[0] = { &left, input, output };
    // The owner runs only the left lane, so the right channel is marked idle as processMono()
    // does.
    right.markIdle();
    return 1;
}

int IRCabinetDualChannelProcessor<float>::dualMonoLanes (const float* inLeft, const float* inRight, float* outLeft,
                                                         float* outRight, int frames, Lane* lanes)
{
    if (! runsKernels())
    {
        processRoutedDualMono (inLeft, inRight, outLeft, outRight, frames);
        return 0;
    }
    lanes[0] = { &left, inLeft, outLeft };
    lanes[1] = { &right, inRight, outRight };
    return 2;
}

void IRCabinetDualChannelProcessor<float>::processMono (const float* input, float* output, int frames)
{
    const Lane lane { &left, input, output };
    IRCabinetProcessor<float>::processTogether (&lane, 1, frames);
    right.markIdle();
}

void IRCabinetDualChannelProcessor<float>::processDualMono (const float* inLeft, const float* inRight, float* outLeft,
                                                            float* outRight, int frames)
{
    const Lane lanes[] = { { &left, inLeft, outLeft }, { &right, inRight, outRight } };
    IRCabinetProcessor<float>::processTogether (lanes, 2, frames);
}

void IRCabinetDualChannelProcessor<float>::processStereo (const float* inLeft, const float* inRight, float* outLeft,
                                                          float* outRight, int frames)
{
    processDualMono (inLeft, inRight, outLeft, outRight, frames);

    // The pan is read once per block: at 0.25 the left output is scaled by 0.75 and the right by
    // 0.25.
    const float position = pan.load (std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i)
        outLeft[i] *= 1.0f - position;
    for (int i = 0; i < frames; ++i)
        outRight[i] *= position;
}
