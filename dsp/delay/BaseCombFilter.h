#pragma once

#include "dsp/delay/DelayLine.h"

/**
    A delay line with a gain and a second gain: the base of the comb family of filters.
    The gain is the comb's coefficient; what the second gain means is up to each filter.
*/
template <typename T>
class BaseCombFilter
{
public:
    BaseCombFilter(float sampleRate, int delay, float gainValue, float secondGainValue)
        : line(sampleRate, delay),
          gain(gainValue),
          secondGain(secondGainValue)
    {
    }

    BaseCombFilter(const BaseCombFilter&) = delete;
    BaseCombFilter& operator=(const BaseCombFilter&) = delete;

    virtual ~BaseCombFilter() = default;

    /** Changes the rate keeping the delay's duration. */
    virtual void setSampleRate(float newRate) { line.setSampleRate(newRate); }

    virtual float getGain() const { return gain; }
    virtual float getSecondGain() const { return secondGain; }
    virtual void setGain(float newGain) { gain = newGain; }
    virtual void setSecondGain(float newSecondGain) { secondGain = newSecondGain; }

    virtual void reset() { line.reset(); }

    /** Takes over the other filter's delayed signal; both lines have one capacity. */
    virtual void copyState(const BaseCombFilter& other) { line.copyState(other.line); }

    float getSampleRate() const { return line.getSampleRate(); }
    DelayLine<T>& getLine() { return line; }
    const DelayLine<T>& getLine() const { return line; }

protected:
    DelayLine<T> line;
    float gain;
    float secondGain;
};
