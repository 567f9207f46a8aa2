#pragma once

#include "dsp/filters/BaseIIRFilter.h"
#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/ZTransformMethod.h"

/**
    An IIR filter of order N given by its analog prototype N(s)/D(s), designed for its sample
    rate and run directly in the state form StateForm (transposed direct form II).

    Coefficients are in ascending powers of s (analog) and z^−1 (digital). Subclasses give the
    prototype with setPrototype(); a new sample rate redesigns the digital coefficients and
    keeps the state. The factorised filter reads the prototype from here and runs sections
    instead, which stay accurate in single precision.
*/
template <typename T, int N, template <typename> class StateForm, ZTransformMethod Method>
class IIRFilter : public BaseIIRFilter<T>
{
    static_assert(Method == bilinearZTransform, "only the bilinear transform is provided");
    static_assert(N >= 1 && N <= maximumBilinearOrder, "order out of range");

public:
    static constexpr int order = N;

    /** All coefficients 0 and the state zeroed. */
    explicit IIRFilter(float rate)
        : sampleRate(rate),
          state(N)
    {
    }

    float getSampleRate() const override { return sampleRate; }

    /** A different rate redesigns the digital coefficients; the state is kept. */
    void setSampleRate(float rate) override
    {
        if (rate == sampleRate)
            return;
        sampleRate = rate;
        design();
    }

    void reset() override { state.reset(); }

    T processSample(T x) override
    {
        return state.processSample(x, digitalDenominator, digitalNumerator);
    }

    void processBlock(const T* input, T* output, int count) override
    {
        for (int i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }

    const T* getAnalogNumerator() const noexcept { return analogNumerator; }
    const T* getAnalogDenominator() const noexcept { return analogDenominator; }
    const T* getDigitalNumerator() const noexcept { return digitalNumerator; }
    const T* getDigitalDenominator() const noexcept { return digitalDenominator; }

protected:
    /** Takes N + 1 coefficients of each polynomial and designs the digital filter. */
    void setPrototype(const T* numerator, const T* denominator)
    {
        for (int i = 0; i <= N; ++i)
        {
            analogNumerator[i] = numerator[i];
            analogDenominator[i] = denominator[i];
        }
        design();
    }

private:
    void design()
    {
        if constexpr (N == 4)
            bilinearTransformOrder4(analogDenominator, analogNumerator,
                                    digitalDenominator, digitalNumerator, sampleRate);
        else
            bilinearTransform(analogDenominator, analogNumerator,
                              digitalDenominator, digitalNumerator, N, sampleRate);
    }

    float sampleRate;
    T analogDenominator[N + 1] = {};
    T analogNumerator[N + 1] = {};
    T digitalDenominator[N + 1] = {};
    T digitalNumerator[N + 1] = {};
    StateForm<T> state;
};
