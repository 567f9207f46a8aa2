#pragma once

/** The interface of an IIR filter that runs at a sample rate of its own. */
template <typename T>
class BaseIIRFilter
{
public:
    virtual ~BaseIIRFilter() = default;

    virtual float getSampleRate() const = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual void reset() = 0;
    virtual T processSample(T x) = 0;
    virtual void processBlock(const T* input, T* output, int count) = 0;
};
