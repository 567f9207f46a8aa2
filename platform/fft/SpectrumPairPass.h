#pragma once

#include <fftw3.h>

#include <cmath>
#include <cstddef>
#include <numbers>

/**
    The pass between a real transform of n samples and the complex transform of its m = n/2
    sample pairs z[j] = x[2j] + i x[2j+1]: bins X[k] = E[k] + w^k O[k], with
    E[k] = (Z[k] + conj Z[m-k]) / 2 and O[k] = (Z[k] - conj Z[m-k]) / 2i, and back. Each call does
    bins first .. end - 1 within 1 .. m - 1, so a transform may do them in slices; Z is in natural
    order. cosines and sines hold cos and -sin of 2 pi k / n for k = 0 .. m. Float spectra take
    AVX2 where the processor has it.
*/
struct SpectrumPairPass
{
    /** w^k = cos + i sine for k = 0 .. n/2, reduced to the first eighth of the circle so that
        quarter and half turns come out exact. */
    template <typename Sample>
    static void fillTwiddles (Sample* cosines, Sample* sines, std::size_t n)
    {
        const auto eighthTurn = [n] (std::size_t k, bool sine)
        {
            const double angle = 2.0 * std::numbers::pi * static_cast<double> (k) / static_cast<double> (n);
            return sine ? std::sin (angle) : std::cos (angle);
        };

        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            const bool secondQuarter = 4 * k > n;
            const std::size_t j = secondQuarter ? n / 2 - k : k;   // angle pi - phi
            const bool nearQuarter = 8 * j > n;
            const std::size_t r = nearQuarter ? n / 4 - j : j;    // angle pi/2 - phi
            const double cosine = nearQuarter ? eighthTurn (r, true) : eighthTurn (r, false);
            const double sine = nearQuarter ? eighthTurn (r, false) : eighthTurn (r, true);
            cosines[k] = static_cast<Sample> (secondQuarter ? -cosine : cosine);
            sines[k] = static_cast<Sample> (-sine);
        }
    }

    template <typename Sample, typename Complex>
    static void separate (const Complex* z, const Sample* cosines, const Sample* sines,
                          Sample* real, Sample* imaginary, std::size_t m, std::size_t first, std::size_t end) noexcept
    {
        for (std::size_t k = first; k < end; ++k)
        {
            const Sample sumReal = z[k][0] + z[m - k][0], sumImaginary = z[k][1] - z[m - k][1];
            const Sample differenceReal = z[k][0] - z[m - k][0], differenceImaginary = z[k][1] + z[m - k][1];
            const Sample c = cosines[k], s = sines[k];
            real[k] = Sample (0.5) * (sumReal + c * differenceImaginary + s * differenceReal);
            imaginary[k] = Sample (0.5) * (sumImaginary + s * differenceImaginary - c * differenceReal);
        }
    }

    /** Z[k] times 2 scale; the complex inverse transform then gives the samples times n scale. */
    template <typename Sample, typename Complex>
    static void combine (const Sample* real, const Sample* imaginary, const Sample* cosines, const Sample* sines,
                         Complex* z, Sample scale, std::size_t m, std::size_t first, std::size_t end) noexcept
    {
        for (std::size_t k = first; k < end; ++k)
        {
            const Sample sumReal = real[k] + real[m - k], sumImaginary = imaginary[k] - imaginary[m - k];
            const Sample differenceReal = real[k] - real[m - k], differenceImaginary = imaginary[k] + imaginary[m - k];
            const Sample c = cosines[k], s = sines[k];
            z[k][0] = scale * (sumReal - (differenceImaginary * c - differenceReal * s));
            z[k][1] = scale * (sumImaginary + (differenceReal * c + differenceImaginary * s));
        }
    }

    static void separate (const fftwf_complex* z, const float* cosines, const float* sines,
                          float* real, float* imaginary, std::size_t m, std::size_t first, std::size_t end) noexcept;

    static void combine (const float* real, const float* imaginary, const float* cosines, const float* sines,
                         fftwf_complex* z, float scale, std::size_t m, std::size_t first, std::size_t end) noexcept;
};
