#pragma once

#include "dsp/filters/TBaseFilter.h"

#include <cmath>

/** A first-order section: (b_0 + b_1·s) / (a_0 + a_1·s). Subclasses choose how it runs. */
template <typename T>
class TBilinearFilter : public TBaseFilter<T>
{
public:
    explicit TBilinearFilter(int historyOrder)
        : TBaseFilter<T>(1, historyOrder)
    {
    }

    /**
        Of the two ratios b_0/a_0 (DC gain) and b_1/a_1 (high-frequency gain), the one of larger
        magnitude, with its sign. A ratio whose a_i is 0 does not count; 1 when neither does.
    */
    T gainEstimate() const override
    {
        const T* a = this->analogDenominator.data;
        const T* b = this->analogNumerator.data;
        bool found = false;
        T estimate = T(1);
        for (int i = 0; i <= 1; ++i)
        {
            if (a[i] == T(0))
                continue;
            const T ratio = b[i] / a[i];
            if (!found || std::fabs(ratio) > std::fabs(estimate))
                estimate = ratio;
            found = true;
        }
        return estimate;
    }

    T magnitude(bool inDecibels, T omega) const override
    {
        const T* a = this->digitalDenominator.data;
        const T* b = this->digitalNumerator.data;
        if (a[0] == T(0))
            return T(0);

        const T b0 = b[0] / a[0];
        const T b1 = b[1] / a[0];
        const T a1 = a[1] / a[0];
        const T c = std::cos(omega);
        const T r = (b0 * b0 + b1 * b1 + T(2) * b0 * b1 * c) / (T(1) + a1 * a1 + T(2) * a1 * c);
        const T linear = r < T(0) ? -std::sqrt(-r) : std::sqrt(r);
        return inDecibels ? T(20) * std::log10(linear) : linear;
    }
};
