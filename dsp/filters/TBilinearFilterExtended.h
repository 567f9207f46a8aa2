#pragma once

#include "dsp/filters/TBilinearFilter.h"

/**
    A first-order section in direct form I that keeps two samples of history, so that it can
    take over half of a second-order section's state when a cascade is redesigned.
*/
template <typename T>
class TBilinearFilterExtended : public TBilinearFilter<T>
{
public:
    TBilinearFilterExtended()
        : TBilinearFilter<T>(2)
    {
    }

    T processSample(T x) override
    {
        T* xh = this->inputHistory.data;
        T* yh = this->outputHistory.data;
        const T* a = this->digitalDenominator.data;
        const T* b = this->digitalNumerator.data;

        const T y = b[0] * x + b[1] * xh[1] - a[1] * yh[1];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }
};
