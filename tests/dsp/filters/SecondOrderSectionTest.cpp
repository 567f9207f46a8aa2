/*
 * Tests SecondOrderSection's design against tabled coefficients and against frequency responses
 * worked out from the coefficients themselves. They cover the alternative formulas, clamping of
 * the frequency, overdamped poles and the output gain. They also check that processSample runs the
 * difference equation with its dry/wet mix and that redesigning keeps the running state.
 */
#include "dsp/filters/SecondOrderSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace
{
// Sets every design input before design() computes the coefficients; gain defaults to 1.
SecondOrderSection designed(int type, float frequency, float q, float sampleRate, float gain = 1.0f)
{
    SecondOrderSection section;
    section.type = type;
    section.frequency = frequency;
    section.q = q;
    section.sampleRate = sampleRate;
    section.gain = gain;
    section.design();
    return section;
}

double gainDb(const SecondOrderSection& s, double frequency)
{
    // z here is e^(−jω), i.e. z⁻¹ on the unit circle, so the polynomials below in z are H(e^(jω));
    // at frequency 0, z = 1 and the result is the sum of the b's over the sum of the a's.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / s.sampleRate);
    return 20.0 * std::log10(std::abs((s.b0 + s.b1 * z + s.b2 * z * z) / (s.a0 + s.a1 * z + s.a2 * z * z)));
}

// 1/√2 rounded to a float, which puts the response 3.01 dB down at the cutoff.
constexpr float butterworthQ = 0.70710677f;
} // namespace

TEST(SecondOrderSection, CabinetSectionsMatchTheirTables)
{
    const auto highPass = designed(SecondOrderSection::highPass, 10.0f, butterworthQ, 44100.0f);
    EXPECT_NEAR(highPass.a1, -1.997985, 1e-6);
    EXPECT_NEAR(highPass.a2, 0.997987, 1e-6);
    EXPECT_NEAR(highPass.b0, 0.998993, 1e-6);
    EXPECT_NEAR(highPass.b1, -1.997986, 1e-6);
    // A high pass numerator is symmetric: b2 equals b0 exactly.
    EXPECT_EQ(highPass.b2, highPass.b0);
    EXPECT_EQ(highPass.a0, 1.0);
    EXPECT_NEAR(gainDb(highPass, 10.0), -3.01, 0.005);
    // At half the cutoff the response is already 12.3 dB down, about 12 dB per octave.
    EXPECT_NEAR(gainDb(highPass, 5.0), -12.3, 0.05);
    EXPECT_NEAR(gainDb(highPass, 1000.0), 0.0, 0.001);

    const auto lowPass = designed(SecondOrderSection::lowPass, 22000.0f, butterworthQ, 44100.0f);
    EXPECT_NEAR(lowPass.a1, 0.131168, 1e-6);
    EXPECT_NEAR(lowPass.a2, 0.011881, 1e-6);
    EXPECT_NEAR(lowPass.b0, 0.882900, 1e-6);
    EXPECT_NEAR(lowPass.b1, 0.260149, 1e-6);
    // This low pass design leaves b2 at exactly zero, even with the cutoff of 22000 Hz only just
    // under the 22050 Hz Nyquist frequency.
    EXPECT_EQ(lowPass.b2, 0.0);
    EXPECT_TRUE(std::isfinite(lowPass.b0) && std::isfinite(lowPass.b1));
    EXPECT_NEAR(gainDb(lowPass, 22000.0), -3.01, 0.005);
    EXPECT_NEAR(gainDb(lowPass, 10000.0), -0.53, 0.005);
}

TEST(SecondOrderSection, ResponsesOfTheOtherTypes)
{
    const auto peak = designed(SecondOrderSection::peaking, 1000.0f, 0.7071f, 48000.0f, 2.0f);
    // A gain of 2 gives 20·log10(2) = 6.02 dB at the centre.
    EXPECT_NEAR(gainDb(peak, 1000.0), 6.02, 0.005);
    EXPECT_NEAR(gainDb(peak, 100.0), 0.13, 0.01);
    EXPECT_NEAR(gainDb(peak, 10000.0), 0.13, 0.01);

    const auto bandPass = designed(SecondOrderSection::bandPass, 2000.0f, 2.0f, 48000.0f);
    EXPECT_NEAR(gainDb(bandPass, 2000.0), 0.0, 0.01);
    EXPECT_LT(gainDb(bandPass, 200.0), -15.0);

    const double sixDb = 20.0 * std::log10(2.0);
    const auto highShelf = designed(SecondOrderSection::highShelf, 1000.0f, butterworthQ, 48000.0f, 2.0f);
    EXPECT_NEAR(gainDb(highShelf, 0.0), 0.0, 1e-9);
    EXPECT_NEAR(gainDb(highShelf, 23000.0), sixDb, 0.2);
    // The high shelf has a2 and b2 both zero, which makes it a first-order filter held in the
    // biquad's slots.
    EXPECT_EQ(highShelf.a2, 0.0);
    EXPECT_EQ(highShelf.b2, 0.0);

    const auto lowShelf = designed(SecondOrderSection::lowShelf, 1000.0f, butterworthQ, 48000.0f, 2.0f);
    EXPECT_NEAR(gainDb(lowShelf, 0.0), sixDb, 1e-9);
    EXPECT_NEAR(gainDb(lowShelf, 23000.0), 0.0, 0.2);
}

TEST(SecondOrderSection, AlternativeFormulasKeepTheirCharacter)
{
    // Leaves q and gain at their defaults.
    const auto alternative = [](int type)
    {
        SecondOrderSection section;
        section.type = type;
        section.frequency = 1000.0f;
        section.sampleRate = 48000.0f;
        section.alternativeFormula = true;
        section.design();
        return section;
    };

    const auto lowPass = alternative(SecondOrderSection::lowPass);
    EXPECT_NEAR(gainDb(lowPass, 0.0), 0.0, 1e-9);
    EXPECT_EQ(lowPass.b2, 0.0);

    const auto highPass = alternative(SecondOrderSection::highPass);
    EXPECT_NEAR(gainDb(highPass, 1000.0), -3.01, 0.01);
    // b1 is exactly −2·b0, as in a numerator (1 − z⁻¹)² scaled by b0.
    EXPECT_EQ(highPass.b1, -2.0 * highPass.b0);

    const auto bandPass = alternative(SecondOrderSection::bandPass);
    // Numerator coefficients summing to zero put a zero at z = 1.
    EXPECT_NEAR(bandPass.b0 + bandPass.b1 + bandPass.b2, 0.0, 1e-12);   // no DC
}

TEST(SecondOrderSection, FrequenciesAboveSevenTenthsOfTheRateAreClamped)
{
    // 40000 Hz is above 0.7 × 44100 = 30870 Hz, so it must give bit-for-bit the coefficients of a
    // design at that limit.
    const auto clamped = designed(SecondOrderSection::lowPass, 40000.0f, butterworthQ, 44100.0f);
    const auto limit = designed(SecondOrderSection::lowPass, 0.7f * 44100.0f, butterworthQ, 44100.0f);
    EXPECT_EQ(clamped.a1, limit.a1);
    EXPECT_EQ(clamped.a2, limit.a2);
    EXPECT_EQ(clamped.b0, limit.b0);
    EXPECT_EQ(clamped.b1, limit.b1);
}

TEST(SecondOrderSection, OverdampedSectionsHaveTwoRealPoles)
{
    // A q of 0.3 is below 0.5, so the section is overdamped.
    const auto section = designed(SecondOrderSection::highPass, 5000.0f, 0.3f, 44100.0f);
    // Poles are the roots of z² + a1·z + a2; a positive discriminant makes both of them real.
    const double discriminant = section.a1 * section.a1 - 4.0 * section.a2;
    EXPECT_GT(discriminant, 0.0);
    EXPECT_NEAR(section.a1, -0.9066207, 1e-6);
    EXPECT_NEAR(section.a2, 0.0930519, 1e-6);
    for (double root : { (-section.a1 - std::sqrt(discriminant)) / 2.0, (-section.a1 + std::sqrt(discriminant)) / 2.0 })
    {
        // Both roots lie in (0, 1): the section is stable and does not ring.
        EXPECT_GT(root, 0.0);
        EXPECT_LT(root, 1.0);
    }
}

TEST(SecondOrderSection, OutputGainScalesOnlyTheNumerator)
{
    auto plain = designed(SecondOrderSection::peaking, 300.0f, 1.0f, 44100.0f, 1.5f);
    SecondOrderSection doubled = plain;
    doubled.outputGain = 2.0f;
    doubled.design();
    EXPECT_EQ(doubled.a1, plain.a1);
    EXPECT_EQ(doubled.a2, plain.a2);
    // Only the numerator is scaled by outputGain; the poles stay exactly where they were.
    EXPECT_DOUBLE_EQ(doubled.b0, 2.0 * plain.b0);
    EXPECT_DOUBLE_EQ(doubled.b1, 2.0 * plain.b1);
    EXPECT_DOUBLE_EQ(doubled.b2, 2.0 * plain.b2);
}

TEST(SecondOrderSection, ProcessingRunsTheDifferenceEquationAndMixes)
{
    auto section = designed(SecondOrderSection::lowPass, 1000.0f, butterworthQ, 44100.0f);
    section.mix = 0.25f;
    const double inputs[] = { 1.0, -0.5, 0.25, 0.0 };
    // The reference difference equation is run in double alongside the section, keeping v unmixed
    // in its output history.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double x : inputs)
    {
        const double v = section.b0 * x + section.b1 * x1 + section.b2 * x2 - section.a1 * y1 - section.a2 * y2;
        EXPECT_DOUBLE_EQ(section.processSample(x), 0.75 * x + 0.25 * v);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = v;
    }
    // The section's own output history holds v, not the mixed sample.
    EXPECT_EQ(section.y1, y1);

    // Redesigning keeps the state.
    section.frequency = 2000.0f;
    // Redesigning changes only the coefficients, so a filter can be retuned mid-stream without
    // losing its history.
    section.design();
    EXPECT_EQ(section.y1, y1);
    EXPECT_EQ(section.x1, x1);
}
