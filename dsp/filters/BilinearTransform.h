#pragma once

/**
    Takes an analog transfer function to the digital domain with s = K·(1 − z^−1)/(1 + z^−1),
    K = 2·sampleRate, without pre-warping.

    Coefficients are in ascending powers: element i multiplies s^i (analog) or z^−i (digital).
    Each of the four arrays holds order + 1 floats. The digital polynomials are scaled so that
    the denominator's constant term is 1. Orders 0 to maximumBilinearOrder are supported; a
    design that cannot be scaled (a transformed denominator whose constant term is 0 or not
    finite, or an order outside that range) yields a filter that outputs silence: denominator
    1, numerator 0.
*/
void bilinearTransform(const float* analogDenominator, const float* analogNumerator,
                       float* digitalDenominator, float* digitalNumerator,
                       int order, float sampleRate);

/** The fourth-order case, as the fourth-order IIR filter calls it. */
void bilinearTransformOrder4(const float* analogDenominator, const float* analogNumerator,
                             float* digitalDenominator, float* digitalNumerator, float sampleRate);

constexpr int maximumBilinearOrder = 17;
