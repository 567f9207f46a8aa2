#pragma once

#include <cstddef>

/**
    A real FFT of one power-of-two length n, in two spectrum layouts.

    With R[k] = sum x[j] cos(2 pi j k / n) and S[k] = sum x[j] sin(2 pi j k / n):
    - interleaved, n + 2 values: R[0], 0, R[1], S[1], ..., R[n/2 - 1], S[n/2 - 1], R[n/2], 0;
    - split, two arrays of n/2 + 1 values: real[k] = R[k], imaginary[k] = -S[k], the usual DFT,
      with imaginary[0] and imaginary[n/2] exactly 0.

    Forward transforms are unscaled; inverse transforms are scaled so that an inverse of a forward
    transform returns the input. Forward operations take the input first, inverse operations the
    output first. A processor serves one caller at a time and allocates nothing in its transforms.
*/
class BaseFFTProcessor
{
public:
    virtual ~BaseFFTProcessor() = default;

    /** Prepares for length n (a power of two, at least 2); the same size again costs nothing. */
    virtual void setSize (std::size_t n) = 0;

    /** Reads n samples and writes the interleaved spectrum over them; data holds n + 2 values. */
    virtual void forwardInPlace (float* data) = 0;
    virtual void forward (const float* input, float* output) = 0;
    virtual void forwardSplit (const float* input, float* real, float* imaginary) = 0;
    virtual void inverseSplit (float* output, const float* real, const float* imaginary) = 0;

    virtual void forwardInPlace (double* data) = 0;
    virtual void forward (const double* input, double* output) = 0;
    virtual void forwardSplit (const double* input, double* real, double* imaginary) = 0;
    virtual void inverseSplit (double* output, const double* real, const double* imaginary) = 0;
};
