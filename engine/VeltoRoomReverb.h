#pragma once

#include "engine/PlateReverberator.h"
#include "framework/processor/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>

template <typename Sample>
class VeltoRoomReverb;

/**
    The room added after the cabinets: one channel through a plate reverberator, with its
    Status, Dry Level and Wet Level as parameters.

    A reset (reset(), from any thread) is a request carried out at the start of the next
    processed block, so a main thread that switches the reverb on never clears it while a block
    runs, and the first block heard starts clear.
*/
template <>
class VeltoRoomReverb<float> : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    enum Parameter
    {
        status = 0,
        dryLevel = 1,
        wetLevel = 2
    };

    VeltoRoomReverb (const String& processorName, float rate);

    const PlateReverberator& getReverberator() const { return reverberator; }
    PlateReverberator& getReverberator() { return reverberator; }
    bool isResetPending() const { return resetPending.load (std::memory_order_relaxed); }

protected:
    void sampleRateChanged (float newRate) override;
    void blockSizeChanged (int newFrames) override;
    void resetState() override;
    void processMono (const float* input, float* output, int frames) override;
    void parameterChanged (int index, float value) override;

private:
    PlateReverberator reverberator;
    std::atomic<bool> resetPending { false };
};
