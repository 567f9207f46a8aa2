#pragma once

#include "engine/IRCabinetProcessor.h"

template <typename Sample>
class IRCabinetDualChannelProcessor;

/**
    A cabinet slot's pair of channels, left and right, with a pan position. In mono only the left
    channel runs; in dual mono and stereo both do, stereo also panning them.

    A channel that does not run for a block (the right one in mono, both while the slot is
    silenced) is marked idle, so that when it runs again it starts from silence instead of
    replaying the tail it held when it stopped.
*/
template <>
class IRCabinetDualChannelProcessor<float> : public SpecializedAudioProcessor<float>
{
public:
    explicit IRCabinetDualChannelProcessor (float rate);

    IRCabinetProcessor<float>& getLeft() noexcept { return left; }
    IRCabinetProcessor<float>& getRight() noexcept { return right; }

    using Lane = IRCabinetProcessor<float>::Lane;

    /** For an owner that runs both slots' cabinets together (IRCabinetProcessor::processTogether):
        the lane of this slot's mono block (its left channel), or, when the slot's entries would
        not run its kernels, none: the routed mono entry then runs here (and silences a silenced
        slot's output). Answers the number of lanes written. */
    int monoLanes (const float* input, float* output, int frames, Lane* lanes);
    /** The same for a dual mono block: both channels' lanes, or none. */
    int dualMonoLanes (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames, Lane* lanes);

    /** 0 leaves only the left output, 1 only the right one (stereo routine only). */
    void setPan (float position) { pan.store (position, std::memory_order_relaxed); }
    float getPan() const { return pan.load (std::memory_order_relaxed); }

protected:
    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    void resetState() override;
    void processingStateChanged (int state) override;
    void processMono (const float* input, float* output, int frames) override;
    void processStereo (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) override;
    void processDualMono (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) override;

private:
    IRCabinetProcessor<float> left;
    IRCabinetProcessor<float> right;
    std::atomic<float> pan { 0.0f };
};
