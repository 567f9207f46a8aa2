#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TZeroOrderFilter.h"

#include "FilterResponseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Copies order + 1 coefficients, so each vector needs at least that many entries.
template <typename Section>
void setAnalog(Section& section, const std::vector<float>& numerator, const std::vector<float>& denominator)
{
    for (int i = 0; i <= section.order; ++i)
    {
        section.analogNumerator.data[i] = numerator[static_cast<size_t>(i)];
        section.analogDenominator.data[i] = denominator[static_cast<size_t>(i)];
    }
}
} // namespace

TEST(FilterSections, OrdersAndHistories)
{
    const TZeroOrderFilter<float> gain;
    EXPECT_EQ(gain.order, 0);
    EXPECT_EQ(gain.stateOrder, 0);

    const TBilinearFilterExtended<float> first;
    EXPECT_EQ(first.order, 1);
    EXPECT_EQ(first.stateOrder, 2);
    // A first-order section keeps two samples of history in 3-slot arrays, the same size as the
    // biquad's. Because of this, StatesCopyAndReset can copy a biquad's state into it.
    EXPECT_EQ(first.inputHistory.capacity, 3);

    const TBiquadraticFilter<float> second;
    EXPECT_EQ(second.order, 2);
    EXPECT_EQ(second.stateOrder, 2);
    EXPECT_EQ(second.analogNumerator.capacity, 3);
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(second.analogNumerator.data[i], 0.0f);
}

TEST(FilterSections, FirstOrderGainEstimate)
{
    struct Case
    {
        const char* what;
        std::vector<float> numerator, denominator;
        float expected;
    };
    // The estimate is the ratio at DC or at high frequency, whichever has the larger magnitude. In
    // the first case DC gives 2/4 = 0.5 and high frequency gives 1/1 = 1, so the answer is 1. A
    // zero DC denominator leaves only the high-frequency ratio, and with no usable ratio at all
    // the estimate is 1.
    const Case cases[] = {
        { "high-frequency gain is larger", { 2.0f, 1.0f }, { 4.0f, 1.0f }, 1.0f },
        { "DC gain is larger", { 8.0f, 1.0f }, { 2.0f, 1.0f }, 4.0f },
        { "the sign is kept", { -8.0f, -1.0f }, { 2.0f, 1.0f }, -4.0f },
        { "a pole at 0 leaves the high-frequency gain", { 3.0f, 2.0f }, { 0.0f, 1.0f }, 2.0f },
        { "no ratio at all", { 3.0f, 2.0f }, { 0.0f, 0.0f }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TBilinearFilterExtended<float> section;
        setAnalog(section, c.numerator, c.denominator);
        EXPECT_FLOAT_EQ(section.gainEstimate(), c.expected);
    }
}

TEST(FilterSections, SecondOrderGainEstimate)
{
    struct Case
    {
        const char* what;
        std::vector<float> numerator, denominator;
        float expected;
    };
    // The zero and pole magnitudes are √c0. With √13 zeros over √5 poles the DC ratio 13/5 wins;
    // with the roles swapped the high-frequency ratio 2/1 wins.
    const Case cases[] = {
        { "constant numerator", { 3.0f, 0.0f, 0.0f }, { 6.0f, 1.0f, 1.0f }, 0.5f },
        { "zeros beyond the poles", { 13.0f, 4.0f, 1.0f }, { 5.0f, 2.0f, 1.0f }, 13.0f / 5.0f },
        { "zeros inside the poles", { 5.0f, 2.0f, 2.0f }, { 13.0f, 4.0f, 1.0f }, 2.0f },
        { "one zero", { 3.0f, 1.0f, 0.0f }, { 5.0f, 2.0f, 1.0f }, 3.0f / std::sqrt(5.0f) },
        { "poles at 0", { 13.0f, 4.0f, 1.0f }, { 0.0f, 0.0f, 1.0f }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TBiquadraticFilter<float> section;
        setAnalog(section, c.numerator, c.denominator);
        EXPECT_NEAR(section.gainEstimate(), c.expected, 1e-5f);
    }
}

TEST(FilterSections, MagnitudeOfTheDigitalDesign)
{
    TBilinearFilterExtended<float> first;
    // The first section has its zero at 300 rad/s and its pole at 2000 rad/s. The biquad has zeros
    // of magnitude 1000 and poles of magnitude 2000.
    setAnalog(first, { 300.0f, 1.0f }, { 2000.0f, 1.0f });
    first.designDigital(48000.0f);
    TBiquadraticFilter<float> second;
    setAnalog(second, { 1.0e6f, 100.0f, 1.0f }, { 4.0e6f, 400.0f, 1.0f });
    second.designDigital(48000.0f);

    // The angles run from near DC to just under π, the Nyquist angle.
    for (const float omega : { 0.01f, 0.1f, 1.0f, 3.0f })
    {
        SCOPED_TRACE(omega);
        const double firstDb = digitalGainDb(first.digitalNumerator.data, first.digitalDenominator.data, 1, omega);
        // magnitude(true, ω) is in dB and magnitude(false, ω) is linear; they are checked to 0.01
        // dB and 0.001 respectively.
        EXPECT_NEAR(first.magnitude(true, omega), firstDb, 1e-2);
        EXPECT_NEAR(first.magnitude(false, omega), std::pow(10.0, firstDb / 20.0), 1e-3);
        const double secondDb = digitalGainDb(second.digitalNumerator.data, second.digitalDenominator.data, 2, omega);
        EXPECT_NEAR(second.magnitude(true, omega), secondDb, 1e-2);
        EXPECT_NEAR(second.magnitude(false, omega), std::pow(10.0, secondDb / 20.0), 1e-3);
    }
    // With its default unit gain, a zero-order section reads 0 dB at any angle.
    EXPECT_EQ(TZeroOrderFilter<float>().magnitude(true, 1.0f), 0.0f);
}

TEST(FilterSections, DirectFormOneWithHistoryShift)
{
    TBiquadraticFilter<float> section;
    section.digitalNumerator.data[0] = 0.5f;
    section.digitalNumerator.data[1] = 0.25f;
    section.digitalNumerator.data[2] = -0.125f;
    section.digitalDenominator.data[0] = 1.0f;
    section.digitalDenominator.data[1] = -0.5f;
    section.digitalDenominator.data[2] = 0.25f;

    std::vector<float> block { 1.0f, 0.0f, -1.0f, 2.0f };
    // Input and output share one buffer, so the block is filtered in place.
    section.processBlock(block.data(), block.data(), 4);
    // y0 = 0.5; y1 = 0.25 + 0.25 = 0.5; y2 = -0.5 - 0.125 + 0.25 - 0.125 = -0.5;
    // y3 = 1 - 0.25 + 0 - 0.25 - 0.125 = 0.375
    EXPECT_EQ(block, (std::vector<float> { 0.5f, 0.5f, -0.5f, 0.375f }));
    // After the block, history slot 1 holds the newest sample and slot 2 the one before it, for
    // inputs (2, −1) and outputs (0.375, −0.5).
    EXPECT_EQ(section.inputHistory.data[1], 2.0f);
    EXPECT_EQ(section.inputHistory.data[2], -1.0f);
    EXPECT_EQ(section.outputHistory.data[1], 0.375f);
    EXPECT_EQ(section.outputHistory.data[2], -0.5f);

    TBilinearFilterExtended<float> first;
    first.digitalNumerator.data[0] = 1.0f;
    first.digitalNumerator.data[1] = 1.0f;
    // a0 is left at 0 and the output is still not scaled by it. a1 = −0.5 adds +0.5·y[n−1], so
    // feedback coefficients are subtracted.
    first.digitalDenominator.data[1] = -0.5f;
    EXPECT_EQ(first.processSample(2.0f), 2.0f);
    EXPECT_EQ(first.processSample(0.0f), 3.0f);   // 0 + 2 + 0.5·2
    EXPECT_EQ(first.inputHistory.data[2], 2.0f);
    EXPECT_EQ(first.outputHistory.data[2], 2.0f);
}

TEST(FilterSections, StatesCopyAndReset)
{
    TBiquadraticFilter<float> source;
    source.digitalNumerator.data[0] = 1.0f;
    // With only b0 = 1, each output equals its input, so both histories hold 4 then 3.
    source.processSample(3.0f);
    source.processSample(4.0f);

    TBilinearFilterExtended<float> target;
    target.copyState(source);
    EXPECT_EQ(target.inputHistory.data[1], 4.0f);
    EXPECT_EQ(target.inputHistory.data[2], 3.0f);
    EXPECT_EQ(target.outputHistory.data[1], 4.0f);

    // resetState zeroes every history slot, 0 through 2.
    target.resetState();
    for (int i = 0; i <= 2; ++i)
    {
        EXPECT_EQ(target.inputHistory.data[i], 0.0f);
        EXPECT_EQ(target.outputHistory.data[i], 0.0f);
    }

    // clear only zeroes coefficients, so clearing both coefficients and state takes both calls.
    source.clear();
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(source.digitalNumerator.data[i], 0.0f);
    EXPECT_EQ(source.inputHistory.data[1], 4.0f) << "clear leaves the histories";
}

TEST(FilterSections, ZeroOrderSectionIsAGain)
{
    TZeroOrderFilter<float> gain;
    // A default zero-order section passes samples through unchanged.
    EXPECT_EQ(gain.processSample(3.0f), 3.0f);
    gain.setGain(-0.5f);
    EXPECT_EQ(gain.gainEstimate(), -0.5f);
    EXPECT_EQ(gain.processSample(3.0f), -1.5f);
}
