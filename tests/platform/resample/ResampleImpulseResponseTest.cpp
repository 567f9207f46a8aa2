/*
 * Tests resampleImpulseResponse against signal expectations and against libsoxr itself. Each test
 * converts an input from one rate to another through the resampled helper and measures the output
 * away from its ends: where an impulse lands, the gain of passband sines, the removal of a tone
 * above the new Nyquist frequency, the length and zero fill written, refused arguments, and
 * bit-exact agreement with one whole double-precision libsoxr conversion.
 */
#include "platform/resample/ResampleImpulseResponse.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
    struct Rates
    {
        double in;
        double out;
    };

    std::vector<float> resampled (const std::vector<float>& input, Rates rates)
    {
        const double ratio = rates.out / rates.in;
        // The output is one more than the scaled input length and is prefilled with -1 so
        // unwritten samples stand out; 20000 samples from 48000 to 44100 give 18375 + 1 = 18376.
        std::vector<float> output (static_cast<size_t> (static_cast<double> (input.size()) * ratio) + 1, -1.0f);
        EXPECT_TRUE (resampleImpulseResponse (input.data(), static_cast<int> (input.size()), output.data(),
                                              static_cast<int> (output.size()), rates.in, rates.out));
        return output;
    }

    std::vector<float> sine (double frequency, double rate, int length)
    {
        std::vector<float> samples (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
            samples[static_cast<size_t> (i)] = static_cast<float> (std::sin (2.0 * std::numbers::pi * frequency * i / rate));
        return samples;
    }

    double decibels (double x) { return 20.0 * std::log10 (x); }

    constexpr int length = 20000;
    constexpr int edge = 2000; // the filter's ringing at both ends stays out of the measurements
}

TEST (ResampleImpulseResponse, AnInnerImpulseLandsAtItsScaledPosition)
{
    for (const Rates rates : { Rates { 48000, 44100 }, Rates { 44100, 48000 }, Rates { 44100, 192000 }, Rates { 96000, 44100 } })
    {
        for (const int k : { 1000, 5003, 12345 })
        {
            SCOPED_TRACE (testing::Message() << rates.in << " -> " << rates.out << ", impulse at " << k);
            std::vector<float> input (length, 0.0f);
            input[static_cast<size_t> (k)] = 1.0f;
            const std::vector<float> output = resampled (input, rates);

            const auto peak = std::max_element (output.begin(), output.end(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
            // An impulse at k should peak at k times the rate ratio, within one sample; for k =
            // 1000 from 48000 to 44100 that is 918.75, which rounds to 919.
            const double expected = std::round (k * rates.out / rates.in);
            EXPECT_NEAR (static_cast<double> (peak - output.begin()), expected, 1.0);
        }
    }
}

TEST (ResampleImpulseResponse, SinesInThePassbandComeOutAsTheAnalyticSines)
{
    for (const Rates rates : { Rates { 48000, 44100 }, Rates { 44100, 48000 }, Rates { 44100, 192000 }, Rates { 96000, 44100 } })
    {
        const double lowerNyquist = std::min (rates.in, rates.out) / 2;
        // A low tone and one at 90 percent of the lower Nyquist frequency, for example 0.9 × 22050
        // = 19845 Hz for 44100 to 192000.
        for (const double frequency : { 1000.0, 0.9 * lowerNyquist })
        {
            SCOPED_TRACE (testing::Message() << rates.in << " -> " << rates.out << ", " << frequency << " Hz");
            const std::vector<float> output = resampled (sine (frequency, rates.in, length), rates);
            const int end = static_cast<int> (output.size()) - static_cast<int> (edge * rates.out / rates.in);
            // The ringing margin counts output samples, so edge is scaled by the ratio: 2000 ×
            // 48000 / 44100 truncates to 2176.
            const int start = static_cast<int> (edge * rates.out / rates.in);

            // Amplitude and phase by least squares against sin and cos, then the worst difference.
            double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
            for (int i = start; i < end; ++i)
            {
                const double phase = 2.0 * std::numbers::pi * frequency * i / rates.out;
                const double s = std::sin (phase), c = std::cos (phase), x = output[static_cast<size_t> (i)];
                ss += s * s; sc += s * c; cc += c * c; xs += x * s; xc += x * c;
            }
            // Cramer's rule solves the 2×2 normal equations for output ≈ a·sin + b·cos, so hypot
            // (a, b) is the fitted amplitude whatever the phase; it must lie within 0.01 dB of 1.
            const double determinant = ss * cc - sc * sc;
            const double a = (xs * cc - xc * sc) / determinant;
            const double b = (xc * ss - xs * sc) / determinant;
            EXPECT_LT (std::abs (decibels (std::hypot (a, b))), 0.01);

            // Only the 1000 Hz tone is compared sample by sample with the exact zero-phase sine.
            if (frequency == 1000.0)
            {
                double worst = 0;
                for (int i = start; i < end; ++i)
                {
                    const double exact = std::sin (2.0 * std::numbers::pi * frequency * i / rates.out);
                    worst = std::max (worst, std::abs (output[static_cast<size_t> (i)] - exact));
                }
                EXPECT_LT (decibels (worst), -130.0);
            }
        }
    }
}

TEST (ResampleImpulseResponse, AToneAboveTheNewNyquistIsRemoved)
{
    const Rates rates { 96000, 44100 };
    // 30000 Hz lies above 22050 Hz, half the output rate, so every sample between the edges must
    // stay below -150 dB.
    const std::vector<float> output = resampled (sine (30000.0, rates.in, length), rates);

    double worst = 0;
    for (size_t i = edge; i + edge < output.size(); ++i)
        worst = std::max (worst, static_cast<double> (std::abs (output[i])));
    EXPECT_LT (decibels (worst), -150.0);
}

TEST (ResampleImpulseResponse, WritesExactlyTheAskedLengthWithZerosAfterWhatItDelivers)
{
    const std::vector<float> input (100, 0.5f);
    std::vector<float> output (300, -1.0f);
    // 100 samples from 44100 to 48000 deliver about 108.8, but 250 are asked for: index 50 lies in
    // the delivered part at the constant 0.5, index 249 is zero fill, and index 250 past the asked
    // length keeps its -1.
    ASSERT_TRUE (resampleImpulseResponse (input.data(), 100, output.data(), 250, 44100, 48000));

    EXPECT_NEAR (output[50], 0.5f, 1e-3f);
    EXPECT_EQ (output[249], 0.0f);
    EXPECT_EQ (output[250], -1.0f);
}

TEST (ResampleImpulseResponse, RefusesNonsenseWithSilence)
{
    const std::vector<float> input (100, 0.5f);
    std::vector<float> output (50, -1.0f);
    // A zero rate, a NaN rate and an empty input are each refused, and the output ends all zero
    // rather than at its -1 prefill.
    EXPECT_FALSE (resampleImpulseResponse (input.data(), 100, output.data(), 50, 0.0, 48000));
    EXPECT_FALSE (resampleImpulseResponse (input.data(), 100, output.data(), 50, 44100, std::nan ("")));
    EXPECT_FALSE (resampleImpulseResponse (input.data(), 0, output.data(), 50, 44100, 48000));
    EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x) { return x == 0.0f; }));
}

TEST (ResampleImpulseResponse, GivesLibsoxrsWholeConversionInDoublePrecisionToTheBit)
{
    // The input goes in in pieces and the samples in and out in single precision: what comes out
    // must still be the library's conversion of the whole response in double precision, rounded.
    for (const Rates rates : { Rates { 44100, 192000 }, Rates { 48000, 44100 }, Rates { 44100, 48000 } })
    {
        for (const int n : { 3000, 20000 })
        {
            SCOPED_TRACE (testing::Message() << rates.in << " -> " << rates.out << ", " << n << " samples");
            // Seeding by n makes each run repeatable; the noise decays as exp (-i / 3000), like
            // the tail of a response.
            std::mt19937 random (static_cast<unsigned> (n));
            std::normal_distribution<double> noise;
            std::vector<float> input (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i)
                input[static_cast<size_t> (i)] = static_cast<float> (noise (random) * std::exp (-i / 3000.0));

            const std::vector<double> in (input.begin(), input.end());
            // The reference converts the whole input in one libsoxr call: double precision in and
            // out, very high quality, linear phase, passband end 0.98 and one thread. It is sized
            // by the same formula as the helper's output, so the sizes must agree.
            std::vector<double> whole (static_cast<size_t> (n * rates.out / rates.in) + 1, 0.0);
            const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT64_I, SOXR_FLOAT64_I);
            soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
            quality.passband_end = 0.98;
            const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);
            size_t delivered = 0;
            ASSERT_EQ (soxr_oneshot (rates.in, rates.out, 1, in.data(), in.size(), nullptr, whole.data(), whole.size(), &delivered,
                                     &io, &quality, &runtime), nullptr);

            const std::vector<float> output = resampled (input, rates);
            ASSERT_EQ (output.size(), whole.size());
            int differing = 0;
            for (size_t i = 0; i < output.size(); ++i)
                differing += output[i] == static_cast<float> (whole[i]) ? 0 : 1;
            EXPECT_EQ (differing, 0);
        }
    }
}
