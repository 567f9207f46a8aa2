/*
 * Maps analog polynomials to digital ones by expanding each s^k term of the substitution into
 * binomial coefficients, summing them, then dividing both results by the denominator's constant
 * term. bilinearTransform checks the order's range before transforming; the fourth-order entry
 * goes straight to transform, since 4 lies within that range.
 */
#include "dsp/filters/BilinearTransform.h"

#include <cmath>
#include <cstdint>

namespace
{
/** Coefficients of (1 − z^−1)^k · (1 + z^−1)^(order − k), ascending powers of z^−1. */
void expandTerm(std::int64_t* expansion, int order, int k) noexcept
{
    expansion[0] = 1;
    for (int j = 1; j <= order; ++j)
        expansion[j] = 0;

    for (int factor = 0; factor < order; ++factor)
    {
        // Multiplies in one factor per pass, the first k being (1 − z^−1) and the rest (1 + z^−1);
        // j descends so each coefficient is read before it is updated. For order 2 and k 1:
        // [1,0,0] → [1,−1,0] → [1,0,−1].
        const std::int64_t sign = factor < k ? -1 : 1;
        for (int j = factor + 1; j > 0; --j)
            expansion[j] += sign * expansion[j - 1];
    }
}

/** Σ p_k·K^k·(1 − z^−1)^k·(1 + z^−1)^(order − k), single precision. */
void transformPolynomial(const float* analog, float* digital, int order, float k2fs) noexcept
{
    for (int j = 0; j <= order; ++j)
        digital[j] = 0.0f;

    // Sized for the largest supported order, which is why bilinearTransform silences higher orders
    // before reaching here.
    std::int64_t expansion[maximumBilinearOrder + 1];
    for (int k = 0; k <= order; ++k)
    {
        // Multiplied step by step: K^k alone may overflow a float where p_k·K^k does not.
        float term = analog[k];
        for (int i = 0; i < k; ++i)
            term *= k2fs;

        expandTerm(expansion, order, k);
        for (int j = 0; j <= order; ++j)
            digital[j] += term * static_cast<float>(expansion[j]);
    }
}

void makeSilent(float* digitalDenominator, float* digitalNumerator, int order) noexcept
{
    for (int j = 0; j <= order; ++j)
    {
        digitalDenominator[j] = 0.0f;
        digitalNumerator[j] = 0.0f;
    }
    digitalDenominator[0] = 1.0f;
}

void transform(const float* analogDenominator, const float* analogNumerator,
                      float* digitalDenominator, float* digitalNumerator, int order,
                      float sampleRate) noexcept
{
    // For order 1, a denominator [a0, a1] becomes [a0 + a1·K, a0 − a1·K] before scaling.
    const float k2fs = 2.0f * sampleRate;
    transformPolynomial(analogDenominator, digitalDenominator, order, k2fs);
    transformPolynomial(analogNumerator, digitalNumerator, order, k2fs);

    const float scale = digitalDenominator[0];
    // Dividing by 0 or by a non-finite constant would fill the coefficients with non-finite
    // values, so the filter is made silent instead.
    if (scale == 0.0f || !std::isfinite(scale))
    {
        makeSilent(digitalDenominator, digitalNumerator, order);
        return;
    }
    for (int j = 0; j <= order; ++j)
    {
        digitalDenominator[j] /= scale;
        digitalNumerator[j] /= scale;
    }
}
} // namespace

void bilinearTransform(const float* analogDenominator, const float* analogNumerator,
                       float* digitalDenominator, float* digitalNumerator, int order,
                       float sampleRate)
{
    // A negative order writes nothing, since the arrays would hold no elements.
    if (order < 0)
        return;
    if (order > maximumBilinearOrder)
    {
        makeSilent(digitalDenominator, digitalNumerator, order);
        return;
    }

    transform(analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order, sampleRate);
}

void bilinearTransformOrder4(const float* analogDenominator, const float* analogNumerator,
                             float* digitalDenominator, float* digitalNumerator, float sampleRate)
{
    transform(analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, 4, sampleRate);
}
