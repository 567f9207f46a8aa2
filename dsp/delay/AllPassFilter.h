#pragma once

#include "dsp/delay/BaseCombFilter.h"

/**
    Schroeder all-pass of delay D and coefficient g: v[n] = x[n] - g v[n - D],
    y[n] = g v[n] + v[n - D]. It smears an impulse over time and keeps its energy, which is
    what a reverb's diffusers need.
*/
template <typename T>
class AllPassFilter : public BaseCombFilter<T>
{
public:
    using BaseCombFilter<T>::BaseCombFilter;

    virtual T processSample(T x)
    {
        const T g = static_cast<T>(this->gain);
        const T v = x - g * this->line.readDelayed();
        this->line.write(v);
        // Read again after the write: a delay of 0 returns v itself.
        const T y = delayedGain * this->line.readDelayed() + g * v;
        this->line.advance();
        return y;
    }

    /** Input and output may be one buffer. */
    virtual void processBlock(const T* input, T* output, int count)
    {
        for (int i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }

private:
    T delayedGain = T(1);
};
