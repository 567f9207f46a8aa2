#pragma once

#include "dsp/delay/DelayLine.h"

#include <atomic>

/**
    A delay line with a dry/wet mix: 0 gives the input alone, 1 the delayed signal alone.
    The processor that ProcessorCrossfader runs twice to change a delay without clicks.

    Its settings are addressed by change type, as the crossfader's mailboxes carry them.
*/
template <typename T>
class DelayMixer : public DelayLine<T>
{
public:
    enum ChangeType
    {
        delayInMilliseconds = 0,
        delayInSamples = 1,
        mixLevel = 2
    };

    DelayMixer(float sampleRate, int delay)
        : DelayLine<T>(sampleRate, delay)
    {
    }

    /** Applies one setting; unknown types do nothing. A longer delay than fits allocates. */
    void applyChange(int type, float value)
    {
        switch (type)
        {
            case mixLevel: mix.store(value, std::memory_order_relaxed); break;
            case delayInSamples: this->setDelay(DelayLine<T>::samples, value); break;
            case delayInMilliseconds: this->setDelay(DelayLine<T>::milliseconds, value); break;
            default: break;
        }
    }

    /** The current value of the setting a change of this type sets. */
    float getSetting(int type) const
    {
        switch (type)
        {
            case mixLevel: return getMixLevel();
            case delayInSamples: return static_cast<float>(this->getDelay());
            case delayInMilliseconds: return this->getDelayInMilliseconds();
            default: return 0.0f;
        }
    }

    // Written by whichever thread changes the mix, read by the audio thread.
    float getMixLevel() const { return mix.load(std::memory_order_relaxed); }

    /** Delays and mixes count samples; input and output may be one buffer. */
    void process(const T* input, T* output, int count)
    {
        const T wet = static_cast<T>(getMixLevel());
        const T dry = T(1) - wet;
        // All wet and undelayed, each finite sample comes out as its own bits (x * 1 + 0 * x).
        if (wet == T(1) && this->getDelay() == 0)
        {
            this->passThrough(input, output, count);
            return;
        }
        this->processBlock(input, output, count, [wet, dry](T delayed, T x) { return delayed * wet + dry * x; });
    }

private:
    std::atomic<float> mix{1.0f};
};
