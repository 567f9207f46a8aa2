#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include "FilterResponseSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Resonance = SpeakerResonanceFilter<float>;
using ResonanceWrapper = FilterFactorizerWrapper<float, Resonance, 4>;

/** The wrapper with the construction values a cabinet passes. */
std::unique_ptr<ResonanceWrapper> cabinetWrapper(float rate)
{
    return std::make_unique<ResonanceWrapper>(std::make_unique<Resonance>(rate), 1, 0, 0, 1, 1000, 0);
}

/** The cascade's response in dB from its sections' digital coefficients. */
double cascadeGainDb(const ResonanceWrapper& wrapper, double omega)
{
    double sum = 0.0;
    for (int i = 0; i < wrapper.getActiveSectionCount(); ++i)
    {
        const auto& section = wrapper.getActiveSection(i);
        sum += digitalGainDb(section.digitalNumerator.data, section.digitalDenominator.data, section.order, omega);
    }
    return sum;
}

double prototypeGainDb(const Resonance& filter, double omega)
{
    return analogGainDb(filter.getAnalogNumerator(), filter.getAnalogDenominator(), 4, omega);
}
} // namespace

TEST(SpeakerResonanceFilter, PrototypeHasTheTabledResponse)
{
    const Resonance filter(44100.0f);
    const double twoPi = 2.0 * std::numbers::pi;
    EXPECT_NEAR(prototypeGainDb(filter, 0.0), -1.45, 0.005);
    EXPECT_NEAR(prototypeGainDb(filter, twoPi * 72.0), 6.72, 0.005);
    EXPECT_NEAR(prototypeGainDb(filter, twoPi * 80.0), 6.4, 0.05);
    EXPECT_NEAR(prototypeGainDb(filter, twoPi * 500.0), -0.06, 0.005);
    EXPECT_NEAR(prototypeGainDb(filter, twoPi * 3000.0), 3.12, 0.005);
    EXPECT_NEAR(prototypeGainDb(filter, twoPi * 20000.0), 5.8, 0.05);
}

TEST(SpeakerResonanceFilter, FactorisesIntoFirstSecondAndFirstOrderSections)
{
    const auto wrapper = cabinetWrapper(44100.0f);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 3);
    EXPECT_EQ(wrapper->getActiveSection(0).order, 1);
    EXPECT_EQ(wrapper->getActiveSection(1).order, 2);
    EXPECT_EQ(wrapper->getActiveSection(2).order, 1);
    EXPECT_FALSE(wrapper->isCrossfading());
    EXPECT_EQ(wrapper->getCrossfadeLength(), 441);

    // 28 Hz zero over 44 Hz pole, the pairs at 85.4 and 72 Hz, 1828 Hz zero over 3840 Hz pole
    // (roots in rad/s: |root| = 2π·f).
    const auto& low = wrapper->getActiveSection(0);
    EXPECT_NEAR(low.analogDenominator.data[0] / low.analogDenominator.data[1], 276.29, 0.05);
    const auto& high = wrapper->getActiveSection(2);
    EXPECT_NEAR(high.analogDenominator.data[0] / high.analogDenominator.data[1], 24127.4, 1.0);
    EXPECT_NEAR(high.analogNumerator.data[0] / high.analogNumerator.data[1], 11485.4, 1.0);
    const auto& middle = wrapper->getActiveSection(1);
    EXPECT_NEAR(std::sqrt(middle.analogDenominator.data[0]), 452.64, 0.05);
    EXPECT_NEAR(std::sqrt(middle.analogNumerator.data[0] / middle.analogNumerator.data[2]), 536.78, 0.05);

    // The gain is spread: the product of the sections' DC gains is the prototype's N(0)/D(0).
    double dcGain = 1.0;
    for (int i = 0; i < 3; ++i)
    {
        const auto& s = wrapper->getActiveSection(i);
        dcGain *= static_cast<double>(s.analogNumerator.data[0]) / s.analogDenominator.data[0];
    }
    EXPECT_NEAR(dcGain, -380933.875 / -450228.5, 1e-5);
}

TEST(SpeakerResonanceFilter, CascadeMatchesThePrototypeAtTheWarpedFrequencyAt44And48Kilohertz)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE(rate);
        const auto wrapper = cabinetWrapper(rate);
        const Resonance& filter = const_cast<ResonanceWrapper&>(*wrapper).getFilter();

        // The bilinear transform without pre-warping maps the prototype's response at
        // 2·fs·tan(πf/fs) to the digital frequency f: that is the response the cascade must keep.
        for (double f = 20.0; f <= 20000.0; f *= 1.05)
        {
            const double omega = angleOf(f, rate);
            EXPECT_NEAR(cascadeGainDb(*wrapper, omega), prototypeGainDb(filter, warpedAnalogFrequency(omega, rate)), 0.05) << f;
        }
        EXPECT_NEAR(cascadeGainDb(*wrapper, 0.0), -1.45, 0.05);
        EXPECT_NEAR(cascadeGainDb(*wrapper, angleOf(72.0, rate)), 6.72, 0.05);
        EXPECT_NEAR(cascadeGainDb(*wrapper, angleOf(3000.0, rate)), 3.12, 0.05);

        // Compared at f itself, the warping alone parts the two above a few kHz: the top of the
        // band sits where the prototype is still rising (+5.84 dB at 20 kHz, +5.95 dB digital).
        for (double f = 20.0; f <= 3000.0; f *= 1.05)
            EXPECT_NEAR(cascadeGainDb(*wrapper, angleOf(f, rate)), prototypeGainDb(filter, 2.0 * std::numbers::pi * f), 0.05) << f;
        EXPECT_GT(cascadeGainDb(*wrapper, angleOf(20000.0, rate)) - prototypeGainDb(filter, 2.0 * std::numbers::pi * 20000.0), 0.09);
    }
}

TEST(SpeakerResonanceFilter, RunningCascadeHasThePrototypesResponse)
{
    for (const double f : { 30.0, 72.0, 500.0, 3000.0, 15000.0 })
    {
        SCOPED_TRACE(f);
        auto wrapper = cabinetWrapper(44100.0f);
        const double expected = prototypeGainDb(wrapper->getFilter(), warpedAnalogFrequency(angleOf(f, 44100.0), 44100.0));
        const double measured = steadyStateSineGainDb(
            [&](const float* in, float* out, int n) { wrapper->process(in, out, n); }, f, 44100.0);
        EXPECT_NEAR(measured, expected, 0.05);
    }
}

TEST(SpeakerResonanceFilter, DirectFormRunsItsOwnCoefficients)
{
    // Run in single precision, the whole fourth-order filter drifts far from its response near
    // its low poles (which is why the cabinet runs the cascade); its first samples show that it
    // computes the transposed direct form II of its coefficients.
    Resonance direct(44100.0f);
    const float* b = direct.getDigitalNumerator();
    const float* a = direct.getDigitalDenominator();
    EXPECT_EQ(a[0], 1.0f);

    double x[16] = { 1.0, 0.0, 0.0, -0.5, 0.25 };
    double y[16] = {};
    for (int n = 0; n < 16; ++n)
    {
        for (int i = 0; i <= 4 && i <= n; ++i)
            y[n] += static_cast<double>(b[i]) * x[n - i] - (i > 0 ? static_cast<double>(a[i]) * y[n - i] : 0.0);
        const float input = static_cast<float>(x[n]);
        EXPECT_NEAR(direct.processSample(input), y[n], 1e-4 * std::max(1.0, std::fabs(y[n]))) << n;
    }
}

TEST(SpeakerResonanceFilter, DirectFormKeepsItsStateAcrossARateChange)
{
    Resonance filter(44100.0f);
    float x = 1.0f, y = 0.0f;
    filter.processBlock(&x, &y, 1);
    const float before[5] = { filter.getDigitalDenominator()[1], 0, 0, 0, 0 };

    filter.setSampleRate(48000.0f);
    EXPECT_EQ(filter.getSampleRate(), 48000.0f);
    EXPECT_NE(filter.getDigitalDenominator()[1], before[0]);
    float next = 0.0f, zero = 0.0f;
    filter.processBlock(&zero, &next, 1);
    EXPECT_NE(next, 0.0f) << "the state was lost";

    filter.reset();
    filter.processBlock(&zero, &next, 1);
    EXPECT_EQ(next, 0.0f);
}
