/*
 * Checks SlicedRealDFT, which splits one forward or inverse real transform into numbered slices
 * that a caller runs in order, one call per slice, on the FFTW and AVX-512 paths. Running all
 * slices must reproduce RealDFT's spectrum and a double-precision one, and the inverse must scale
 * and leave its spectrum alone. Only the first quarter of the slices may read the inputs and only
 * the last quarter write the outputs, so a caller may change those buffers in between. The tests
 * also check slice costs, the zero-padded forward, allocation during slices and the sizes setSize
 * refuses.
 */
#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/RealDFT.h"
#include "platform/fft/SlicedRealDFT.h"

#include "platform/fft/EachPathTest.h"
#include "support/AllocationCounter.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    using Path = SlicedRealDFT::Path;

    // Every output starts at this value, so a slice that writes where it should not is caught.
    constexpr float untouched = 9.0f;

    struct Spectrum
    {
        // Bins 0 .. n/2, the layout RealDFT uses, all starting as untouched.
        explicit Spectrum (std::size_t n) : real (n / 2 + 1, untouched), imaginary (n / 2 + 1, untouched) {}

        std::vector<float> real, imaginary;
    };

    /** Runs the forward slices first .. end - 1 of the input into the spectrum. */
    void forwardSlices (SlicedRealDFT& dft, int first, int end, const std::vector<float>& input, Spectrum& spectrum, bool zeroPadded = false)
    {
        // Slices run in ascending order with the full input and spectrum buffers each time; only
        // the slice index changes between calls.
        for (int s = first; s < end; ++s)
        {
            if (zeroPadded)
                dft.forwardZeroPaddedSlice (s, input.data(), spectrum.real.data(), spectrum.imaginary.data());
            else
                dft.forwardSlice (s, input.data(), spectrum.real.data(), spectrum.imaginary.data());
        }
    }

    // Runs inverse slices first .. end - 1 of the spectrum into the output, passing the same scale
    // to each slice.
    void inverseSlices (SlicedRealDFT& dft, int first, int end, const Spectrum& spectrum, std::vector<float>& output, float scale)
    {
        for (int s = first; s < end; ++s)
            dft.inverseSlice (s, spectrum.real.data(), spectrum.imaginary.data(), output.data(), scale);
    }

    bool allUntouched (const std::vector<float>& values)
    {
        return std::all_of (values.begin(), values.end(), [] (float value) { return value == untouched; });
    }

    // The AVX-512 path is tested from 1024 and FFTW from 16, both up to the AVX-512 largest size.
    class SlicedRealDFTPaths : public EachPathTest
    {
    protected:
        /** Every length the path slices, up to the largest our own code serves. */
        std::vector<std::size_t> sizes() const { return sizesFrom (GetParam() == Path::avx512 ? 1024 : 16); }
    };
}

TEST_P (SlicedRealDFTPaths, AllSlicesInOrderGiveTheSpectrumOfTheDoubleDFTAndOfRealDFT)
{
    for (const std::size_t n : sizes())
    {
        RealDFT<float> whole;
        ASSERT_TRUE (whole.setSize (n, GetParam()));
        RealDFT<double> precise;
        ASSERT_TRUE (precise.setSize (n));

        const auto input = makeNoise (static_cast<int> (n), 7);
        const std::size_t bins = n / 2 + 1;
        std::vector<double> preciseInput (input.begin(), input.end()), expectedReal (bins), expectedImaginary (bins);
        precise.forward (preciseInput.data(), expectedReal.data(), expectedImaginary.data());
        Spectrum fromWhole (n);
        whole.forward (input.data(), fromWhole.real.data(), fromWhole.imaginary.data());
        double peak = 0;
        for (std::size_t k = 0; k < bins; ++k)
            peak = std::max (peak, std::hypot (expectedReal[k], expectedImaginary[k]));

        // Requests range from below the minimum count to 256, so the count setSize chooses is
        // checked rather than assumed.
        for (const int slices : { 2, 4, 8, 32, 256 })
        {
            SCOPED_TRACE (testing::Message() << "n " << n << " slices " << slices);
            SlicedRealDFT sliced;
            ASSERT_TRUE (sliced.setSize (n, slices, GetParam()));
            // The count is at least 2 on AVX-512 and 4 on FFTW, never above the request unless
            // that is below 4, and a power of two.
            ASSERT_GE (sliced.getSliceCount(), GetParam() == Path::avx512 ? 2 : 4);
            ASSERT_LE (sliced.getSliceCount(), slices < 4 ? 4 : slices);
            ASSERT_TRUE (std::has_single_bit (static_cast<unsigned> (sliced.getSliceCount())));
            for (int s = 0; s < sliced.getSliceCount(); ++s)
                EXPECT_GT (sliced.getSliceCost (s), 0.0) << s;

            Spectrum spectrum (n);
            forwardSlices (sliced, 0, sliced.getSliceCount(), input, spectrum);
            for (std::size_t k = 0; k < bins; ++k)
            {
                // Against the double transform the error is the length of the complex difference,
                // within 1e-6 of the largest bin; against RealDFT each part may differ by 2e-6 of
                // it, since both sides round.
                ASSERT_LE (std::hypot (spectrum.real[k] - expectedReal[k], spectrum.imaginary[k] - expectedImaginary[k]), 1.0e-6 * peak) << k;
                ASSERT_NEAR (spectrum.real[k], fromWhole.real[k], 2.0e-6 * peak) << k;
                ASSERT_NEAR (spectrum.imaginary[k], fromWhole.imaginary[k], 2.0e-6 * peak) << k;
            }
            EXPECT_EQ (spectrum.imaginary[0], 0.0f);
            EXPECT_EQ (spectrum.imaginary[n / 2], 0.0f);

            // The inverse scales; the spectrum is left as it was.
            const auto kept = spectrum.real;
            std::vector<float> output (n, untouched);
            // A scale of 3/n must give three times the input, so the scale is applied once over
            // all slices.
            inverseSlices (sliced, 0, sliced.getSliceCount(), spectrum, output, 3.0f / static_cast<float> (n));
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_NEAR (output[i], 3.0f * input[i], 1.0e-5) << i;
            EXPECT_EQ (spectrum.real, kept);
        }
    }
}

TEST_P (SlicedRealDFTPaths, ReadsItsInputsOnlyInTheFirstQuarterAndWritesItsOutputsOnlyInTheLast)
{
    const float scribble = std::numeric_limits<float>::quiet_NaN();
    for (const std::size_t n : sizes())
    {
        for (const int requested : { 2, 4, 16, 256 })
        {
            SCOPED_TRACE (testing::Message() << "n " << n << " slices " << requested);
            SlicedRealDFT dft;
            ASSERT_TRUE (dft.setSize (n, requested, GetParam()));
            // Of two slices, the first reads and the last writes.
            const int slices = dft.getSliceCount(), quarter = std::max (slices / 4, 1);

            const auto input = makeNoise (static_cast<int> (n), 3);
            Spectrum expected (n);
            forwardSlices (dft, 0, slices, input, expected);
            std::vector<float> expectedOutput (n);
            inverseSlices (dft, 0, slices, expected, expectedOutput, 1.0f);

            // The same object has just run the full sequence for the reference; now the input is
            // replaced by NaN after the first quarter.
            auto scribbled = input;
            Spectrum spectrum (n);
            forwardSlices (dft, 0, quarter, scribbled, spectrum);
            std::fill (scribbled.begin(), scribbled.end(), scribble);
            // With 2 slices quarter is 1, and this middle range 1 .. 1 is empty.
            forwardSlices (dft, quarter, slices - quarter, scribbled, spectrum);
            // The middle slices must not have written the spectrum yet.
            EXPECT_TRUE (allUntouched (spectrum.real) && allUntouched (spectrum.imaginary));
            forwardSlices (dft, slices - quarter, slices, scribbled, spectrum);
            // Exact match despite the NaN input: the last quarter used only what the first quarter
            // read.
            EXPECT_EQ (spectrum.real, expected.real);
            EXPECT_EQ (spectrum.imaginary, expected.imaginary);

            std::vector<float> output (n, untouched);
            inverseSlices (dft, 0, quarter, spectrum, output, 1.0f);
            std::fill (spectrum.real.begin(), spectrum.real.end(), scribble);
            std::fill (spectrum.imaginary.begin(), spectrum.imaginary.end(), scribble);
            inverseSlices (dft, quarter, slices - quarter, spectrum, output, 1.0f);
            // The same rule in reverse: with the spectrum replaced by NaN, nothing reaches the
            // output before the last quarter, and the result still equals the reference bit for
            // bit.
            EXPECT_TRUE (allUntouched (output));
            inverseSlices (dft, slices - quarter, slices, spectrum, output, 1.0f);
            EXPECT_EQ (output, expectedOutput);
        }
    }
}

TEST_P (SlicedRealDFTPaths, EachDirectionsSlicesCostWhatItsOwnStepsCost)
{
    // Callers weigh slices by these costs: the inverse's must follow its own steps, which on our
    // code are the forward's in the same order less the gathering pass, and on FFTW's are the
    // forward's with the first and last steps swapped.
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        SlicedRealDFT dft;
        ASSERT_TRUE (dft.setSize (n, 16, GetParam()));
        const int slices = dft.getSliceCount(), quarter = slices / 4;

        // On AVX-512, all slice costs in one direction must add up to the sum over that
        // direction's passes of group count times group cost.
        if (GetParam() == Path::avx512)
        {
            Avx512RealFFT fft;
            ASSERT_TRUE (fft.setSize (n));
            for (const bool inverse : { false, true })
            {
                double expected = 0, sliced = 0;
                for (int pass = 0; pass < fft.getPassCount (inverse); ++pass)
                    expected += static_cast<double> (fft.getGroupCount (pass, inverse)) * fft.getGroupCost (pass, inverse);
                for (int s = 0; s < slices; ++s)
                    sliced += dft.getSliceCost (s, inverse);
                EXPECT_DOUBLE_EQ (sliced, expected) << (inverse ? "inverse" : "forward");
            }
        }
        else
        {
            for (int s = 0; s < slices; ++s)
            {
                // FFTW's slices fall into four steps of quarter slices each; the inverse's step 0
                // costs what the forward's step 3 does and the reverse, while steps 1 and 2 map to
                // themselves. With 16 slices and quarter 4, slice 1 is in step 0, so its inverse
                // cost is compared with forward slice 13.
                const int step = s / quarter, mirrored = step == 0 || step == 3 ? 3 - step : step;
                EXPECT_EQ (dft.getSliceCost (s, true), dft.getSliceCost (mirrored * quarter + s % quarter)) << s;
            }
        }
    }
}

TEST_P (SlicedRealDFTPaths, ZeroPaddedSlicesNeverReadTheZerosAndGiveTheSpectrumOfTheBlockWithThem)
{
    for (const std::size_t n : sizes())
    {
        SCOPED_TRACE (testing::Message() << "n " << n);
        SlicedRealDFT dft;
        ASSERT_TRUE (dft.setSize (n, 16, GetParam()));
        auto padded = makeNoise (static_cast<int> (n), 11);
        // The reference runs the ordinary slices over a block whose second half is zero; the NaN
        // copy below then shows the zero-padded slices never read it.
        std::fill (padded.begin() + static_cast<std::ptrdiff_t> (n / 2), padded.end(), 0.0f);
        Spectrum expected (n);
        forwardSlices (dft, 0, dft.getSliceCount(), padded, expected);

        auto unread = padded;
        std::fill (unread.begin() + static_cast<std::ptrdiff_t> (n / 2), unread.end(), std::numeric_limits<float>::quiet_NaN());
        Spectrum spectrum (n);
        forwardSlices (dft, 0, dft.getSliceCount(), unread, spectrum, true);
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            // Here the zero-padded slices need only agree within 1e-5, not bit for bit.
            ASSERT_NEAR (spectrum.real[k], expected.real[k], 1.0e-5) << k;
            ASSERT_NEAR (spectrum.imaginary[k], expected.imaginary[k], 1.0e-5) << k;
        }
    }
}

TEST_P (SlicedRealDFTPaths, SlicesAllocateNothing)
{
    SlicedRealDFT dft;
    // 4096 samples with 32 requested slices; all three kinds of slice run inside the counter,
    // after setSize.
    ASSERT_TRUE (dft.setSize (4096, 32, GetParam()));
    const auto input = makeNoise (4096, 5);
    Spectrum spectrum (4096);
    std::vector<float> output (4096);

    const long counted = AllocationCounter::countDuring ([&]
    {
        forwardSlices (dft, 0, dft.getSliceCount(), input, spectrum);
        forwardSlices (dft, 0, dft.getSliceCount(), input, spectrum, true);
        inverseSlices (dft, 0, dft.getSliceCount(), spectrum, output, 1.0f / 4096);
    });
    EXPECT_EQ (counted, 0);
}

INSTANTIATE_TEST_SUITE_P (EachPath, SlicedRealDFTPaths, testing::Values (Path::fftw, Path::avx512), EachPathTest::nameOf);

TEST (SlicedRealDFT, RefusesSizesItCannotSlice)
{
    SlicedRealDFT dft;
    // 0, 8 and 100 are refused, and each refusal leaves no slices.
    for (std::size_t n : { 0u, 8u, 100u })
    {
        EXPECT_FALSE (dft.setSize (n, 4)) << n;
        EXPECT_EQ (dft.getSliceCount(), 0);
    }

    // FFTW serves the lengths our own code does not.
    EXPECT_FALSE (dft.setSize (512, 4, Path::avx512));
    // Forcing AVX-512 refuses 512 and twice its largest size, where the default path accepts both.
    EXPECT_FALSE (dft.setSize (2 * Avx512RealFFT::largestSize, 4, Path::avx512));
    EXPECT_TRUE (dft.setSize (512, 4));
    EXPECT_TRUE (dft.setSize (2 * Avx512RealFFT::largestSize, 4));
}
