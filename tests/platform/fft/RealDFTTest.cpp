/*
 * Checks RealDFT<float> against a double-precision direct DFT and against itself, on each path
 * (FFTW and AVX-512), for every power-of-two size that path serves, then checks path choice in
 * setSize and the double type. Each transform is called the way a block convolver uses it: forward
 * and its zero-padded form, inverse, inverseAdding that adds an addend to the first half, and
 * convolveBlock that joins these with a spectral product in a packed layout. Outputs start filled
 * with a value such as 9 or 7, so an unwritten bin or a write past an output's end shows as a
 * failure.
 */
#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/RealDFT.h"

#include "platform/fft/EachPathTest.h"
#include "support/AllocationCounter.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
    using Path = RealDFT<float>::Path;

    /** Bins 0 .. n/2 of the DFT, summed in double precision. */
    void directDFT (const std::vector<float>& input, std::vector<double>& real, std::vector<double>& imaginary)
    {
        // The tables hold cos and sin of 2πt/n once, so bin k at sample j reads entry (j·k) mod n
        // instead of computing a trigonometric function for each of the n·(n/2+1) terms.
        const std::size_t n = input.size();
        std::vector<double> cosines (n), sines (n);
        for (std::size_t t = 0; t < n; ++t)
        {
            cosines[t] = std::cos (2.0 * std::numbers::pi * static_cast<double> (t) / static_cast<double> (n));
            sines[t] = std::sin (2.0 * std::numbers::pi * static_cast<double> (t) / static_cast<double> (n));
        }

        real.assign (n / 2 + 1, 0.0);
        imaginary.assign (n / 2 + 1, 0.0);
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            // t follows j·k mod n by adding k each step, which keeps it inside the table without
            // forming the product; for n 8 and k 3, t runs 0, 3, 6, 1, 4, 7, 2, 5.
            for (std::size_t j = 0, t = 0; j < n; ++j, t = (t + k) % n)
            {
                // Each float sample is promoted to double before the product, and the minus on the
                // sine below gives bins of the e^(-2πi jk/n) form.
                real[k] += input[j] * cosines[t];
                imaginary[k] -= input[j] * sines[t];
            }
        }
    }

    /** Float rounding of a transform of n values in [-1, 1]: a few ulps of its typical bin per stage. */
    double toleranceFor (std::size_t n)
    {
        // It grows as √n, the typical size of a bin of noise, times log2 n stages; for n 1024 it
        // is 2e-7 · 32 · 10 = 6.4e-5.
        return 2.0e-7 * std::sqrt (static_cast<double> (n)) * std::log2 (static_cast<double> (n));
    }

    class RealDFTPaths : public EachPathTest
    {
    protected:
        // FFTW is tested from 2 samples upward and the AVX-512 path only from its smallest size;
        // both stop at the AVX-512 largest size.
        std::vector<std::size_t> sizes() const { return sizesFrom (GetParam() == Path::avx512 ? Avx512RealFFT::smallestSize : 2); }
    };
}

TEST_P (RealDFTPaths, ForwardMatchesTheDoublePrecisionDFT)
{
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<float> dft;
        // ASSERT returns from the whole test on a refusal, so no later size runs.
        ASSERT_TRUE (dft.setSize (n, GetParam()));

        const auto input = makeNoise (static_cast<int> (n), static_cast<std::uint32_t> (n));
        std::vector<double> expectedReal, expectedImaginary;
        directDFT (input, expectedReal, expectedImaginary);

        // Filled with 9 so a bin the transform fails to write shows as a mismatch.
        std::vector<float> real (n / 2 + 1, 9.0f), imaginary (n / 2 + 1, 9.0f);
        dft.forward (input.data(), real.data(), imaginary.data());

        const double tolerance = toleranceFor (n);
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            ASSERT_NEAR (real[k], expectedReal[k], tolerance) << "bin " << k;
            ASSERT_NEAR (imaginary[k], expectedImaginary[k], tolerance) << "bin " << k;
        }
        // DC and Nyquist of a real signal have no imaginary part, and the transform must write an
        // exact zero there, not a rounding residue.
        EXPECT_EQ (imaginary[0], 0.0f);
        EXPECT_EQ (imaginary[n / 2], 0.0f);
    }
}

TEST_P (RealDFTPaths, ZeroPaddedForwardEqualsForwardOfTheBlockWithItsZeros)
{
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<float> dft;
        ASSERT_TRUE (dft.setSize (n, GetParam()));

        // The plain transform sees the zeros; the zero-padded one must not read where they would be.
        auto padded = makeNoise (static_cast<int> (n), static_cast<std::uint32_t> (n + 1));
        std::fill (padded.begin() + static_cast<std::ptrdiff_t> (n / 2), padded.end(), 0.0f);
        // The plain transform sees zeros in the second half, this copy sees NaN there: any read of
        // those samples would carry NaN into the bins and fail the exact comparison.
        auto unread = padded;
        std::fill (unread.begin() + static_cast<std::ptrdiff_t> (n / 2), unread.end(), NAN);

        const std::size_t bins = n / 2 + 1;
        std::vector<float> expectedReal (bins), expectedImaginary (bins), real (bins, 9.0f), imaginary (bins, 9.0f);
        // Same object and size for both calls, so the only difference is whether the zeros are
        // read.
        dft.forward (padded.data(), expectedReal.data(), expectedImaginary.data());
        dft.forwardZeroPadded (unread.data(), real.data(), imaginary.data());

        // Adding a zero is exact, so skipping it changes nothing.
        EXPECT_EQ (real, expectedReal);
        EXPECT_EQ (imaginary, expectedImaginary);
    }
}

TEST_P (RealDFTPaths, InverseOfForwardReturnsTheSamplesAndLeavesTheSpectrum)
{
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<float> dft;
        ASSERT_TRUE (dft.setSize (n, GetParam()));

        const auto input = makeNoise (static_cast<int> (n), 3);
        std::vector<float> real (n / 2 + 1), imaginary (n / 2 + 1);
        dft.forward (input.data(), real.data(), imaginary.data());

        // The imaginary parts of DC and Nyquist are ignored.
        imaginary[0] = 5.0f;
        // n/2 is the Nyquist bin; 5 and -5 replace the zeros the forward wrote, so an inverse that
        // used them would change the samples.
        imaginary[n / 2] = -5.0f;
        const auto keptReal = real, keptImaginary = imaginary;

        std::vector<float> output (n, 9.0f);
        // A scale of 1/n must bring the samples back, so forward then inverse carries a gain of n
        // that this factor removes.
        dft.inverse (real.data(), imaginary.data(), output.data(), 1.0f / static_cast<float> (n));
        // The spectrum passed to inverse must come back bit for bit, including the altered DC and
        // Nyquist imaginary values.
        EXPECT_EQ (real, keptReal);
        EXPECT_EQ (imaginary, keptImaginary);

        // Dividing by √n turns the bin-sized tolerance into a sample-sized one; for n 1024 that is
        // 6.4e-5 / 32 = 2e-6.
        const double tolerance = toleranceFor (n) / std::sqrt (static_cast<double> (n));
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR (output[i], input[i], tolerance) << "sample " << i;
    }
}

TEST_P (RealDFTPaths, InverseAddingEqualsInverseThenAddAtAnyAlignment)
{
    for (const std::size_t n : sizes())
    {
        // Offsets of 1 and 3 floats shift every pointer inverseAdding gets away from the start of
        // its buffer, while 0 leaves them there.
        for (const std::size_t offset : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 3 } })
        {
            SCOPED_TRACE (testing::Message() << "n " << n << ", offset " << offset);
            RealDFT<float> dft;
            ASSERT_TRUE (dft.setSize (n, GetParam()));

            const auto input = makeNoise (static_cast<int> (n), 4);
            const auto addend = makeNoise (static_cast<int> (n / 2), 5);
            std::vector<float> real (n / 2 + 1), imaginary (n / 2 + 1);
            dft.forward (input.data(), real.data(), imaginary.data());

            std::vector<float> whole (n);
            // The whole inverse at the same scale 0.25 is the reference both halves are compared
            // with exactly.
            dft.inverse (real.data(), imaginary.data(), whole.data(), 0.25f);

            // Two halves and an addend that start anywhere, one buffer each, guarded on both sides.
            const std::size_t half = n / 2;
            // Each buffer has offset leading floats and one trailing float as guards; the outputs
            // start at 7 so a write outside the half shows.
            std::vector<float> addendAt (half + offset + 1, 0.0f), firstAt (half + offset + 1, 7.0f), secondAt (half + offset + 1, 7.0f);
            std::copy (addend.begin(), addend.end(), addendAt.begin() + static_cast<std::ptrdiff_t> (offset));
            // Arguments are the spectrum, the scale, the addend, then the first and second half
            // outputs, each n/2 long.
            dft.inverseAdding (real.data(), imaginary.data(), 0.25f, addendAt.data() + offset, firstAt.data() + offset, secondAt.data() + offset);

            for (std::size_t i = 0; i < half; ++i)
            {
                // Exact equality: the first half must round like inverse followed by one float
                // addition, and the second half must be the plain inverse, without the addend.
                ASSERT_EQ (firstAt[offset + i], whole[i] + addend[i]) << "sample " << i;
                ASSERT_EQ (secondAt[offset + i], whole[half + i]) << "sample " << half + i;
            }
            for (std::size_t i = 0; i < offset; ++i)
                ASSERT_TRUE (firstAt[i] == 7.0f && secondAt[i] == 7.0f);
            // The trailing guard sits at half + offset, one past the last sample written.
            ASSERT_TRUE (firstAt.back() == 7.0f && secondAt.back() == 7.0f);
        }
    }
}

TEST_P (RealDFTPaths, ConvolveBlockEqualsItsStepsAtEverySize)
{
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<float> dft;
        ASSERT_TRUE (dft.setSize (n, GetParam()));
        const std::size_t m = n / 2;
        const float scale = 1.0f / static_cast<float> (n);

        const auto input = makeNoise (static_cast<int> (m), 6);
        const auto addend = makeNoise (static_cast<int> (m), 7);
        const auto responseReal = makeNoise (static_cast<int> (m), 8), responseImaginary = makeNoise (static_cast<int> (m), 9);
        const auto olderReal = makeNoise (static_cast<int> (m), 10), olderImaginary = makeNoise (static_cast<int> (m), 11);

        // The steps: the zero-padded forward, packed; the sum of the product and the older
        // partitions, unpacked; the inverse for an overlap-add.
        std::vector<float> expectedReal (m + 1), expectedImaginary (m + 1);
        dft.forwardZeroPadded (input.data(), expectedReal.data(), expectedImaginary.data());
        // Packing moves the Nyquist real into the imaginary slot of bin 0, which is zero for a
        // real input, so the half spectrum fits m slots; slot m is left as it was.
        expectedImaginary[0] = expectedReal[m];
        std::vector<float> sumReal (m + 1), sumImaginary (m + 1, 0.0f);
        for (std::size_t k = 1; k < m; ++k)
        {
            const double xr = expectedReal[k], xi = expectedImaginary[k], hr = responseReal[k], hi = responseImaginary[k];
            // Bins 1 .. m-1 are full complex products of input and response, taken in double,
            // added to the older partitions' sum and rounded once to float.
            sumReal[k] = static_cast<float> (olderReal[k] + (xr * hr - xi * hi));
            sumImaginary[k] = static_cast<float> (olderImaginary[k] + (xr * hi + xi * hr));
        }
        // Bins 0 and m are real, so each multiplies alone: DC with the response's real slot 0, and
        // the Nyquist, held in imaginary slot 0, with the response's imaginary slot 0, each plus
        // the older sum's matching slot.
        sumReal[0] = static_cast<float> (olderReal[0] + static_cast<double> (expectedReal[0]) * responseReal[0]);
        // The Nyquist sum is unpacked into real bin m for inverseAdding; the imaginary parts at 0
        // and m stay at the zeros they were made with.
        sumReal[m] = static_cast<float> (olderImaginary[0] + static_cast<double> (expectedImaginary[0]) * responseImaginary[0]);
        std::vector<float> expectedFirst (m), expectedSecond (m);
        dft.inverseAdding (sumReal.data(), sumImaginary.data(), scale, addend.data(), expectedFirst.data(), expectedSecond.data());

        double peak = 0;
        for (std::size_t i = 0; i < m; ++i)
            peak = std::max ({ peak, std::abs (static_cast<double> (expectedFirst[i])), std::abs (static_cast<double> (expectedSecond[i])) });
        // The tolerance follows the largest output sample, since convolveBlock's float arithmetic
        // may round differently from these double steps; for n 1024 and a peak of 10 it is 1e-6 ·
        // 10 · 10 = 1e-4.
        const double tolerance = 1.0e-6 * std::log2 (static_cast<double> (n)) * peak;

        // The next block's older sum for a response of two partitions, in double precision.
        const auto nextResponseReal = makeNoise (static_cast<int> (m), 12), nextResponseImaginary = makeNoise (static_cast<int> (m), 13);
        // m slots in the same packed layout as the older sums, because the in-place variant writes
        // this result into the older buffers.
        std::vector<double> nextReal (m), nextImaginary (m);
        for (std::size_t k = 1; k < m; ++k)
        {
            const double xr = expectedReal[k], xi = expectedImaginary[k], hr = nextResponseReal[k], hi = nextResponseImaginary[k];
            nextReal[k] = xr * hr - xi * hi;
            nextImaginary[k] = xr * hi + xi * hr;
        }
        // Slot 0 again pairs DC and Nyquist as two real products rather than one complex one.
        nextReal[0] = static_cast<double> (expectedReal[0]) * nextResponseReal[0];
        nextImaginary[0] = static_cast<double> (expectedImaginary[0]) * nextResponseImaginary[0];

        // Every output guarded behind its end; the input apart, in the first half, and the next
        // older sum made where the older one was read.
        enum class Variant { inputApart, inputInFirstHalf, nextOlderInPlace };
        for (const Variant variant : { Variant::inputApart, Variant::inputInFirstHalf, Variant::nextOlderInPlace })
        {
            SCOPED_TRACE (testing::Message() << "variant " << static_cast<int> (variant));
            std::vector<float> newestReal (m + 2, 7.0f), newestImaginary (m + 2, 7.0f), first (m + 1, 7.0f), second (m + 1, 7.0f);
            // Copies of the older sums, because the in-place variant overwrites them and every
            // variant must start from the same values.
            std::vector<float> sharedReal (olderReal), sharedImaginary (olderImaginary);
            std::copy (input.begin(), input.end(), first.begin());
            PackedBlockSpectra<float> spectra { newestReal.data(), newestImaginary.data(), responseReal.data(), responseImaginary.data(),
                                                sharedReal.data(), sharedImaginary.data() };
            // The ten-pointer form adds a next response and a destination for the next older sum;
            // aiming that destination at the older buffers means the results only match if each
            // older bin is read before it is overwritten.
            if (variant == Variant::nextOlderInPlace)
                spectra = { newestReal.data(), newestImaginary.data(), responseReal.data(), responseImaginary.data(), sharedReal.data(), sharedImaginary.data(),
                            nextResponseReal.data(), nextResponseImaginary.data(), sharedReal.data(), sharedImaginary.data() };
            // In inputInFirstHalf the input is the first output buffer itself, so writing the
            // first half of the result overwrites the samples being transformed.
            dft.convolveBlock (variant == Variant::inputInFirstHalf ? first.data() : input.data(), spectra, scale, addend.data(), first.data(), second.data());

            for (std::size_t k = 0; k <= m; ++k)
            {
                // The newest spectrum is the packed zero-padded forward and must match exactly in
                // all m + 1 slots, slot m included; the time-domain outputs only need the
                // tolerance.
                ASSERT_EQ (newestReal[k], expectedReal[k]) << "bin " << k;
                ASSERT_EQ (newestImaginary[k], expectedImaginary[k]) << "bin " << k;
            }
            for (std::size_t i = 0; i < m; ++i)
            {
                ASSERT_NEAR (first[i], expectedFirst[i], tolerance) << "sample " << i;
                ASSERT_NEAR (second[i], expectedSecond[i], tolerance) << "sample " << m + i;
            }
            // Slot m + 1 of the spectra and slot m of the halves, one past each output, must still
            // hold 7.
            ASSERT_TRUE (newestReal[m + 1] == 7.0f && newestImaginary[m + 1] == 7.0f && first[m] == 7.0f && second[m] == 7.0f);

            for (std::size_t k = 0; variant == Variant::nextOlderInPlace && k < m; ++k)
            {
                const double bin = std::abs (nextReal[k]) + std::abs (nextImaginary[k]);
                // Relative check per bin; the 1e-12 term keeps a nonzero allowance for a bin whose
                // products are near zero.
                ASSERT_NEAR (sharedReal[k], nextReal[k], 1.0e-6 * bin + 1.0e-12) << "bin " << k;
                ASSERT_NEAR (sharedImaginary[k], nextImaginary[k], 1.0e-6 * bin + 1.0e-12) << "bin " << k;
            }
        }

    }
}

TEST_P (RealDFTPaths, AcceptsAnyAlignmentAndOverlap)
{
    for (const std::size_t n : { std::size_t (64), std::size_t (128), std::size_t (2048) })
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<float> dft;
        ASSERT_TRUE (dft.setSize (n, GetParam()));

        const auto input = makeNoise (static_cast<int> (n), 4);
        const std::size_t bins = n / 2 + 1;
        std::vector<float> expectedReal (bins), expectedImaginary (bins), expectedOutput (n);
        dft.forward (input.data(), expectedReal.data(), expectedImaginary.data());
        dft.inverse (expectedReal.data(), expectedImaginary.data(), expectedOutput.data(), 0.5f);

        for (const std::size_t offset : { std::size_t (1), std::size_t (3), std::size_t (8) })
        {
            SCOPED_TRACE (testing::Message() << "offset " << offset);

            // One buffer for samples and spectrum, off the cache-line boundary: in place both ways.
            std::vector<float> buffer (offset + 2 * bins, 9.0f);
            float* samples = buffer.data() + offset;
            float* real = samples;
            // Real and imaginary share the buffer with the samples: real starts on the first
            // sample, imaginary bins floats later, and 2 · bins = n + 2 floats cover all n
            // samples.
            float* imaginary = samples + bins;
            std::copy (input.begin(), input.end(), samples);

            dft.forward (samples, real, imaginary);
            // std::equal demands bit-identical results, so the misaligned, aliased call must
            // compute exactly what separate buffers gave.
            EXPECT_TRUE (std::equal (real, real + bins, expectedReal.begin()));
            EXPECT_TRUE (std::equal (imaginary, imaginary + bins, expectedImaginary.begin()));

            dft.inverse (real, imaginary, samples, 0.5f);
            EXPECT_TRUE (std::equal (samples, samples + n, expectedOutput.begin()));

            // The zero-padded forward of the first half, in place too.
            std::vector<float> padded (input.begin(), input.begin() + static_cast<std::ptrdiff_t> (n / 2));
            padded.resize (n, 0.0f);
            std::vector<float> paddedReal (bins), paddedImaginary (bins);
            dft.forward (padded.data(), paddedReal.data(), paddedImaginary.data());
            // Only the first half is copied back; the second half still holds the inverse's
            // output, which forwardZeroPadded must ignore to match the explicitly padded block.
            std::copy (padded.begin(), padded.begin() + static_cast<std::ptrdiff_t> (n / 2), samples);
            dft.forwardZeroPadded (samples, real, imaginary);
            EXPECT_TRUE (std::equal (real, real + bins, paddedReal.begin()));
            EXPECT_TRUE (std::equal (imaginary, imaginary + bins, paddedImaginary.begin()));
        }
    }
}

TEST_P (RealDFTPaths, TransformsAllocateNothing)
{
    RealDFT<float> dft;
    ASSERT_TRUE (dft.setSize (1024, GetParam()));
    const auto input = makeNoise (1024, 5);
    std::vector<float> real (513), imaginary (513), output (1024);

    // Every transform runs inside the counter, after setSize has done any allocating, and together
    // they must make no heap allocation.
    const long counted = AllocationCounter::countDuring ([&]
    {
        dft.forward (input.data(), real.data(), imaginary.data());
        dft.forwardZeroPadded (input.data(), real.data(), imaginary.data());
        dft.inverse (real.data(), imaginary.data(), output.data(), 1.0f / 1024);
        dft.inverseAdding (real.data(), imaginary.data(), 1.0f / 1024, input.data(), output.data(), output.data() + 512);
        // The response and older spectra reuse halves of the input as arbitrary values; only the
        // allocation count is checked here.
        const PackedBlockSpectra<float> spectra { real.data(), imaginary.data(), input.data(), input.data() + 512, input.data(), input.data() + 512 };
        dft.convolveBlock (input.data(), spectra, 1.0f / 1024, input.data(), output.data(), output.data() + 512);
    });
    EXPECT_EQ (counted, 0);
}

// Every TEST_P above runs once per path, named FFTW or AVX512, and the AVX512 run is skipped in
// SetUp on a processor without it.
INSTANTIATE_TEST_SUITE_P (EachPath, RealDFTPaths, testing::Values (Path::fftw, Path::avx512), EachPathTest::nameOf);

TEST (RealDFT, ForcedAvx512RefusesWhatItCannotServe)
{
    RealDFT<float> tooShort, tooLong;
    // Half the smallest and twice the largest size fall outside what the AVX-512 code serves, so
    // forcing that path must fail.
    EXPECT_FALSE (tooShort.setSize (Avx512RealFFT::smallestSize / 2, Path::avx512));
    EXPECT_FALSE (tooLong.setSize (Avx512RealFFT::largestSize * 2, Path::avx512));
    // A refused setSize leaves the object with size 0.
    EXPECT_EQ (tooShort.getSize(), 0u);

    RealDFT<double> precise;
    // RealDFT<double> refuses the forced AVX-512 path, while the default path serves the same
    // size.
    EXPECT_FALSE (precise.setSize (1024, RealDFT<double>::Path::avx512));
    EXPECT_TRUE (precise.setSize (1024));
}

TEST (RealDFT, DoublePrecisionZeroPaddedForwardEqualsForwardOfTheBlockWithItsZeros)
{
    // n 2 is the edge where the zero-padded block keeps a single sample.
    for (const std::size_t n : { std::size_t (2), std::size_t (64), std::size_t (1024) })
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        RealDFT<double> dft;
        ASSERT_TRUE (dft.setSize (n));
        const auto noise = makeNoise (static_cast<int> (n / 2), 7);
        // unread starts all NaN and gets the noise in its first half only.
        std::vector<double> padded (noise.begin(), noise.end()), unread (n, NAN);
        padded.resize (n, 0.0);
        std::copy (noise.begin(), noise.end(), unread.begin());

        std::vector<double> expectedReal (n / 2 + 1), expectedImaginary (n / 2 + 1), real (n / 2 + 1), imaginary (n / 2 + 1);
        dft.forward (padded.data(), expectedReal.data(), expectedImaginary.data());
        dft.forwardZeroPadded (unread.data(), real.data(), imaginary.data());
        EXPECT_EQ (real, expectedReal);
        EXPECT_EQ (imaginary, expectedImaginary);
    }
}

TEST (RealDFT, SwitchingPathsAtOneSizeGivesTheSameSpectrumWithinRounding)
{
    RealDFT<float> dft;
    const auto input = makeNoise (512, 6);
    std::vector<float> fftwReal (257), fftwImaginary (257), real (257), imaginary (257);
    ASSERT_TRUE (dft.setSize (512, Path::fftw));
    dft.forward (input.data(), fftwReal.data(), fftwImaginary.data());
    // setSize without a path lets RealDFT choose; the spectrum must match FFTW's within
    // toleranceFor (512), about 4.1e-5, whichever path it picks.
    ASSERT_TRUE (dft.setSize (512));
    dft.forward (input.data(), real.data(), imaginary.data());

    for (std::size_t k = 0; k < 257; ++k)
    {
        ASSERT_NEAR (real[k], fftwReal[k], toleranceFor (512)) << k;
        ASSERT_NEAR (imaginary[k], fftwImaginary[k], toleranceFor (512)) << k;
    }
}
