/*
 * Checks OouraFFTProcessor's real transforms against hand-worked four-point spectra and a direct
 * DFT, in both float and double. Split results hold n/2+1 bins in separate real and imaginary
 * arrays; interleaved ones hold the same bins as real–imaginary pairs in n+2 values, and the
 * in-place form uses an n+2 buffer. Every forward and inverse pair is checked to round-trip to its
 * input. Further tests cover exactly zero imaginary parts at DC and Nyquist, resizing, unaligned
 * pointers, and a zero-padded forward that must not read the upper half of its input.
 */
#include "dsp/convolution/OouraFFTProcessor.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
    struct FourPointCase
    {
        std::vector<float> input, real, imaginary, interleaved;
    };

    // An impulse at 0 gives 1 in every bin; an impulse at 1 gives e^(−2πik/4), which is 1, −i and
    // −1 for bins 0 to 2.
    const FourPointCase fourPointCases[] = {
        { { 1, 0, 0, 0 }, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 0, 1, 0, 1, 0 } },
        { { 0, 1, 0, 0 }, { 1, 0, -1 }, { 0, -1, 0 }, { 1, 0, 0, 1, -1, 0 } },
    };

    // Doubles from `from` until past `to`, so `from` must be positive for the loop to end.
    std::vector<int> powersOfTwo (int from, int to)
    {
        std::vector<int> sizes;
        for (int n = from; n <= to; n *= 2)
            sizes.push_back (n);
        return sizes;
    }
}

TEST (OouraFFTProcessor, FourPointSpectraInBothLayouts)
{
    OouraFFTProcessor fft (4);

    for (const auto& c : fourPointCases)
    {
        std::vector<float> real (3), imaginary (3), interleaved (6), inPlace (c.input);
        // Room for n+2 = 6 values, because the in-place transform writes three interleaved bins
        // over the input.
        inPlace.resize (6);

        fft.forwardSplit (c.input.data(), real.data(), imaginary.data());
        fft.forward (c.input.data(), interleaved.data());
        fft.forwardInPlace (inPlace.data());

        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR (real[k], c.real[k], 1e-7) << "bin " << k;
            EXPECT_NEAR (imaginary[k], c.imaginary[k], 1e-7) << "bin " << k;
        }

        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR (interleaved[i], c.interleaved[i], 1e-7) << "value " << i;
            EXPECT_NEAR (inPlace[i], c.interleaved[i], 1e-7) << "value " << i;
        }
    }
}

TEST (OouraFFTProcessor, SplitSpectrumIsTheUsualDFTInBothPrecisions)
{
    // Sizes below, at and well above one vector of bins, so that short spectra, vector steps
    // and the bins left after them are all checked.
    for (int n : powersOfTwo (2, 512))
    {
        SCOPED_TRACE (n);
        const auto noise = makeNoise (n, 7);
        // A double copy of the same samples drives the double-precision overloads and the
        // reference sums.
        std::vector<double> samples (noise.begin(), noise.end());

        OouraFFTProcessor fft (n);
        std::vector<float> real (n / 2 + 1), imaginary (n / 2 + 1);
        std::vector<double> realDouble (n / 2 + 1), imaginaryDouble (n / 2 + 1);
        fft.forwardSplit (noise.data(), real.data(), imaginary.data());
        fft.forwardSplit (samples.data(), realDouble.data(), imaginaryDouble.data());

        // Rounding grows with the number of samples summed, in the reference too.
        const double tolerance = 1e-5 * std::max (1, n / 64), doubleTolerance = 1e-12 * std::max (1, n / 64);
        for (int k = 0; k <= n / 2; ++k)
        {
            double expectedReal = 0, expectedImaginary = 0;
            for (int j = 0; j < n; ++j)
            {
                const double angle = 2.0 * std::numbers::pi * j * k / n;
                expectedReal += samples[j] * std::cos (angle);
                // Subtracting the sine gives the e^(−i·angle) sign convention of the forward
                // transform.
                expectedImaginary -= samples[j] * std::sin (angle);
            }

            ASSERT_NEAR (real[k], expectedReal, tolerance) << "bin " << k;
            ASSERT_NEAR (imaginary[k], expectedImaginary, tolerance) << "bin " << k;
            ASSERT_NEAR (realDouble[k], expectedReal, doubleTolerance) << "bin " << k;
            ASSERT_NEAR (imaginaryDouble[k], expectedImaginary, doubleTolerance) << "bin " << k;
        }
    }
}

TEST (OouraFFTProcessor, RoundTripsReturnTheInputForEverySize)
{
    for (int n : powersOfTwo (2, 4096))
    {
        SCOPED_TRACE (n);
        OouraFFTProcessor fft (n);
        // The seed follows the size, so each size is checked with different noise.
        const auto input = makeNoise (n, static_cast<std::uint32_t> (n));
        const std::vector<double> inputDouble (input.begin(), input.end());

        std::vector<float> real (n / 2 + 1), imaginary (n / 2 + 1), split (n), interleaved (n + 2), back (n);
        fft.forwardSplit (input.data(), real.data(), imaginary.data());
        fft.inverseSplit (split.data(), real.data(), imaginary.data());
        fft.forward (input.data(), interleaved.data());
        fft.inverse (back.data(), interleaved.data());

        std::vector<float> inPlace (input);
        // The in-place buffer needs two extra values for the Nyquist bin's pair.
        inPlace.resize (n + 2);
        fft.forwardInPlace (inPlace.data());
        fft.inverseInPlace (inPlace.data());

        std::vector<double> realDouble (n / 2 + 1), imaginaryDouble (n / 2 + 1), splitDouble (n), interleavedDouble (n + 2), backDouble (n);
        fft.forwardSplit (inputDouble.data(), realDouble.data(), imaginaryDouble.data());
        fft.inverseSplit (splitDouble.data(), realDouble.data(), imaginaryDouble.data());
        fft.forward (inputDouble.data(), interleavedDouble.data());
        fft.inverse (backDouble.data(), interleavedDouble.data());

        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (split[i], input[i], 1e-6) << i;
            ASSERT_NEAR (back[i], input[i], 1e-6) << i;
            ASSERT_NEAR (inPlace[i], input[i], 1e-6) << i;
            ASSERT_NEAR (splitDouble[i], inputDouble[i], 1e-12) << i;
            ASSERT_NEAR (backDouble[i], inputDouble[i], 1e-12) << i;
        }
    }
}

TEST (OouraFFTProcessor, ImaginaryPartsAtDCAndNyquistAreExactlyZero)
{
    for (int n : powersOfTwo (2, 1024))
    {
        SCOPED_TRACE (n);
        OouraFFTProcessor fft (n);
        const auto input = makeNoise (n, 99);
        const std::vector<double> inputDouble (input.begin(), input.end());

        // Every output starts at 5, so a zero can come only from the transform writing it.
        std::vector<float> real (n / 2 + 1, 5), imaginary (n / 2 + 1, 5), interleaved (n + 2, 5);
        std::vector<double> realDouble (n / 2 + 1, 5), imaginaryDouble (n / 2 + 1, 5), interleavedDouble (n + 2, 5);
        fft.forwardSplit (input.data(), real.data(), imaginary.data());
        fft.forward (input.data(), interleaved.data());
        fft.forwardSplit (inputDouble.data(), realDouble.data(), imaginaryDouble.data());
        fft.forward (inputDouble.data(), interleavedDouble.data());

        EXPECT_EQ (imaginary[0], 0.0f);
        EXPECT_EQ (imaginary[n / 2], 0.0f);
        // In the interleaved layout, index 1 is the imaginary part of DC and index n+1 that of
        // Nyquist.
        EXPECT_EQ (interleaved[1], 0.0f);
        EXPECT_EQ (interleaved[n + 1], 0.0f);
        EXPECT_EQ (imaginaryDouble[0], 0.0);
        EXPECT_EQ (imaginaryDouble[n / 2], 0.0);
        EXPECT_EQ (interleavedDouble[1], 0.0);
        EXPECT_EQ (interleavedDouble[n + 1], 0.0);
    }
}

TEST (OouraFFTProcessor, ResizingReplacesTheTransformAndKeepingTheSizeKeepsIt)
{
    OouraFFTProcessor fft (8);
    // Setting the current size again must leave the size unchanged.
    fft.setSize (8);
    EXPECT_EQ (fft.getSize(), 8u);

    fft.setSize (16);
    EXPECT_EQ (fft.getSize(), 16u);

    std::vector<float> impulse (16, 0.0f), real (9), imaginary (9), back (16);
    impulse[0] = 1.0f;
    fft.forwardSplit (impulse.data(), real.data(), imaginary.data());
    // A 16-point impulse must give 1 in all nine bins.
    for (float value : real)
        EXPECT_NEAR (value, 1.0f, 1e-7);

    // The scale follows the size: 1/16 now, so the round trip still returns the impulse.
    fft.inverseSplit (back.data(), real.data(), imaginary.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (back[i], impulse[i], 1e-7);
}

TEST (OouraFFTProcessor, UnalignedBuffersGiveTheSameResults)
{
    constexpr int n = 256;
    OouraFFTProcessor fft (n);
    const auto input = makeNoise (n, 3);

    std::vector<float> storage (4 * n + 16);
    // Starting one float into the storage gives the buffers an alignment that the vector's own
    // start does not have.
    float* shiftedInput = storage.data() + 1;
    // Each region begins past the end of the one before it, so the buffers never overlap.
    float* shiftedReal = shiftedInput + n + 1;
    float* shiftedImaginary = shiftedReal + n / 2 + 2;
    float* shiftedOutput = shiftedImaginary + n / 2 + 2;
    std::copy (input.begin(), input.end(), shiftedInput);

    std::vector<float> real (n / 2 + 1), imaginary (n / 2 + 1);
    fft.forwardSplit (input.data(), real.data(), imaginary.data());
    fft.forwardSplit (shiftedInput, shiftedReal, shiftedImaginary);
    fft.inverseSplit (shiftedOutput, shiftedReal, shiftedImaginary);

    for (int k = 0; k <= n / 2; ++k)
    {
        // Exact equality: alignment must not change a single rounding.
        EXPECT_EQ (shiftedReal[k], real[k]);
        EXPECT_EQ (shiftedImaginary[k], imaginary[k]);
    }

    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (shiftedOutput[i], input[i], 1e-6);
}

TEST (OouraFFTProcessor, ZeroPaddedForwardSplitEqualsTheForwardOfTheBlockWithItsZeros)
{
    for (int n : powersOfTwo (2, 4096))
    {
        SCOPED_TRACE (n);
        OouraFFTProcessor fft (n);
        auto padded = makeNoise (n, static_cast<std::uint32_t> (n + 2));
        // The block is zero in its upper half, the layout the zero-padded transform assumes.
        std::fill (padded.begin() + n / 2, padded.end(), 0.0f);
        auto unread = padded;
        // NaN in the upper half means any read of it would turn the bins to NaN and break the
        // equality below.
        std::fill (unread.begin() + n / 2, unread.end(), NAN);

        std::vector<float> expectedReal (n / 2 + 1), expectedImaginary (n / 2 + 1), real (n / 2 + 1), imaginary (n / 2 + 1);
        fft.forwardSplit (padded.data(), expectedReal.data(), expectedImaginary.data());
        fft.forwardSplitZeroPadded (unread.data(), real.data(), imaginary.data());
        // The padded transform must match the plain transform of the zeroed block bit for bit.
        EXPECT_EQ (real, expectedReal);
        EXPECT_EQ (imaginary, expectedImaginary);
    }
}
