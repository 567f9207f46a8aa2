#pragma once

#include "dsp/convolution/ConvolverHandOver.h"
#include "engine/IRCabinetDualChannelProcessor.h"

/**
    The engine's frozen copy of both slots: a second pair of cabinet slots that follows every
    setting and response, and four convolvers into which the whole chain of both slots is
    rendered when the engine consolidates, so that one convolution per channel replaces the
    slot chains.

    The slots' delays apply at once (nobody hears them, and a render must see the new delay).
    Consolidation and block-size changes publish from the main thread; the audio thread only
    runs the four convolvers.
*/
class CabinetConsolidationStage : private Uncopyable
{
public:
    enum Pair
    {
        mono = 0,       ///< mono, and left in dual mono
        dualRight = 1,  ///< right in dual mono
        stereoLeft = 2,
        stereoRight = 3
    };

    explicit CabinetConsolidationStage (float rate);

    IRCabinetDualChannelProcessor<float>& getSlot (int slot) noexcept { return slots[slot]; }
    ConvolverHandOver& getPair (Pair pair) noexcept { return pairs[pair]; }

    /** Renders both slots as they stand over length samples (long enough for the longest
        response and its delay) and publishes their sums to the four pairs. Main thread. */
    void consolidate (int length);

    /** Re-blocks the four pairs when the size differs from theirs. Main thread, processing stopped. */
    void setBlockSize (int frames);

private:
    void renderBoth (const float* impulse, float* first, float* second, int length);
    void publishRender (ConvolverHandOver& pair, const float* response, int length);

    IRCabinetDualChannelProcessor<float> slots[2];
    ConvolverHandOver pairs[4];
    int blockSize = 64;
};
