/*
 * Runs one second-order section on the digital coefficients a design leaves in
 * TFilterCoefficients, and estimates its analog gain and its digital magnitude from those same
 * arrays.
 */
#pragma once

#include "dsp/filters/PolynomialRoots.h"
#include "dsp/filters/TBaseFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>

/** A second-order section (b_0 + b_1·s + b_2·s²) / (a_0 + a_1·s + a_2·s²) in direct form I. */
template <typename T>
class TBiquadraticFilter : public TBaseFilter<T>
{
public:
    /* Filter and state order are both 2, so copyState exchanges full two-sample histories with
       TBilinearFilterExtended. */
    TBiquadraticFilter()
        : TBaseFilter<T>(2, 2)
    {
    }

    /**
        b_0/a_0 for a constant numerator. Otherwise the product over the numerator's roots of
        max(1, |zero| / |pole|), times b_2 when it is not 0. Ratios that would divide by 0 count
        as 1.
    */
    T gainEstimate() const override
    {
        const T* a = this->analogDenominator.data;
        const T* b = this->analogNumerator.data;
        if (b[1] == T(0) && b[2] == T(0))
            return a[0] != T(0) ? b[0] / a[0] : T(1);

        float numerator[3] = { float(b[0]), float(b[1]), float(b[2]) };
        float denominator[3] = { float(a[0]), float(a[1]), float(a[2]) };
        const PolynomialRoots zeros = polynomialRoots(numerator, 2);
        const PolynomialRoots poles = polynomialRoots(denominator, 2);

        const auto ratio = [&](int i) -> T
        {
            /* Guards against polynomialRoots returning fewer roots than were asked for; a missing
               root counts as a ratio of 1. */
            if (i >= zeros.getCount() || i >= poles.getCount())
                return T(1);
            const T pole = std::abs(poles.get(i));
            return pole != T(0) ? std::max(T(1), T(std::abs(zeros.get(i))) / pole) : T(1);
        };

        T g = ratio(0);
        if (b[2] != T(0))
            g *= ratio(1) * b[2];
        return g;
    }

    T magnitude(bool inDecibels, T omega) const override
    {
        const T* a = this->digitalDenominator.data;
        const T* b = this->digitalNumerator.data;
        if (a[0] == T(0))
            return T(0);

        const T s = std::sin(omega / T(2));
        /* phi = 4 sin²(ω/2) = 2 − 2 cos ω, and the lambda gives |c₀ + c₁z⁻¹ + c₂z⁻²|² on the unit
           circle. For example, c = {1, 2, 1} at ω = π gives phi = 4 and 16 + (4 − 8)·4 = 0, a zero
           at Nyquist. */
        const T phi = T(4) * s * s;
        const auto squared = [phi, scale = a[0]](const T* c)
        {
            const T c0 = c[0] / scale, c1 = c[1] / scale, c2 = c[2] / scale;
            const T sum = c0 + c1 + c2;
            return sum * sum + (c0 * c2 * phi - (T(4) * c0 * c2 + c1 * (c0 + c2))) * phi;
        };
        /* Both polynomials are divided by a₀ first, and a numerator that vanishes at omega gives
           minus infinity decibels. */
        const T decibels = T(10) * std::log10(squared(b)) - T(10) * std::log10(squared(a));
        return inDecibels ? decibels : std::pow(T(10), T(0.05) * decibels);
    }

    T processSample(T x) override
    {
        T* xh = this->inputHistory.data;
        T* yh = this->outputHistory.data;
        const T* a = this->digitalDenominator.data;
        const T* b = this->digitalNumerator.data;

        /* a[0] is not read, so this relies on the design leaving the digital denominator's
           constant term at 1. The histories shift only after y has been formed from the old
           values. */
        const T y = b[0] * x + b[1] * xh[1] + b[2] * xh[2] - a[1] * yh[1] - a[2] * yh[2];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }
};
