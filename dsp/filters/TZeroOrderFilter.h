#pragma once

#include "dsp/filters/TBaseFilter.h"

/** A plain gain, the cascade of a design that yields no section. */
template <typename T>
class TZeroOrderFilter : public TBaseFilter<T>
{
public:
    TZeroOrderFilter()
        : TBaseFilter<T>(0, 0)
    {
        setGain(T(1));
    }

    /** Makes the section the gain g in both domains. */
    void setGain(T g) noexcept
    {
        this->analogNumerator.data[0] = g;
        this->analogDenominator.data[0] = T(1);
        this->digitalNumerator.data[0] = g;
        this->digitalDenominator.data[0] = T(1);
    }

    T gainEstimate() const override { return this->digitalNumerator.data[0]; }

    T processSample(T x) override { return this->digitalNumerator.data[0] * x; }
};
