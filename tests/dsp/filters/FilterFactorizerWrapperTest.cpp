/*
 * Tests FilterFactorizerWrapper, which builds a cascade of first- and second-order sections from a
 * prototype's analog numerator and denominator at a sample rate. A redesign is posted by
 * setSampleRate, after an optional getFilter().set. It is adopted at the start of the next process
 * or prepareBlock call, into spare sections. The tests cover how each state mode carries histories
 * over, and when crossfades run under each crossfade mode and threshold. They also cover which
 * rates are ignored, degenerate designs, and the change count. AdjustablePrototype lets a test
 * choose both polynomials, while cabinetWrapper uses SpeakerResonanceFilter.
 */
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include "AdjustablePrototypeSupport.h"
#include "FilterResponseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Resonance = SpeakerResonanceFilter<float>;
using ResonanceWrapper = FilterFactorizerWrapper<float, Resonance, 4>;
using Wrapper = FilterFactorizerWrapper<float, AdjustablePrototype, 4>;

constexpr double twoPi = 2.0 * std::numbers::pi;

// Default settings, passed in this order to the constructor followed by a final false.
struct Settings
{
    int pairing = 1, rootOrder = 0, stateMode = 0, crossfadeMode = 1;
    float threshold = 1000.0f;
};

// Builds a wrapper around an AdjustablePrototype holding the given polynomials, constant term
// first.
std::unique_ptr<Wrapper> makeWrapper(float rate, const std::vector<float>& numerator,
                                     const std::vector<float>& denominator, Settings s = {})
{
    return std::make_unique<Wrapper>(std::make_unique<AdjustablePrototype>(rate, numerator, denominator),
                                     s.pairing, s.rootOrder, s.stateMode, s.crossfadeMode, s.threshold, false);
}

std::unique_ptr<ResonanceWrapper> cabinetWrapper(float rate)
{
    return std::make_unique<ResonanceWrapper>(std::make_unique<Resonance>(rate), 1, 0, 0, 1, 1000, 0);
}

/** The speaker prototype rebuilt from its roots (rad/s), with the 72 Hz pair at any frequency. */
std::vector<float> resonanceDenominator(double pairHz)
{
    // The pair's real part is −w/(2q) and its imaginary part is w·√(1 − 1/(4q²)), which keeps its
    // magnitude at w. At 72 Hz, w ≈ 452.4, giving ≈ −176.7 ± 416.4j.
    const double w = twoPi * pairHz, q = 1.28;
    return polynomialFromRoots(-3.2965551e-07, { -276.2894, -24127.39 },
                               { { -w / (2.0 * q), w * std::sqrt(1.0 - 1.0 / (4.0 * q * q)) } });
}

std::vector<float> resonanceNumerator()
{
    return polynomialFromRoots(-6.5463263e-07, { -175.8377, -11485.45 }, { { -433.36, 316.75 } });
}

// offset continues the phase of an earlier call at the same frequency and rate.
std::vector<float> sine(double frequency, double rate, int count, int offset = 0)
{
    std::vector<float> signal(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        signal[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(twoPi * frequency * (offset + i) / rate));
    return signal;
}

// Processes a copy in place in blocks, with a shorter final block. For example, 1000 samples at 64
// give fifteen blocks of 64 and one of 40.
template <typename W>
std::vector<float> processInBlocks(W& wrapper, std::vector<float> signal, int blockSize)
{
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(blockSize))
    {
        const int n = static_cast<int>(std::min(signal.size() - start, static_cast<size_t>(blockSize)));
        wrapper.process(signal.data() + start, signal.data() + start, n);
    }
    return signal;
}

// The largest absolute difference between consecutive samples in [from, to). It is used to spot a
// click at a switch.
float largestStep(const std::vector<float>& signal, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::fabs(signal[i] - signal[i - 1]));
    return largest;
}
} // namespace

TEST(FilterFactorizerWrapper, RateChangeRedesignsOnTheNextBlockAndCarriesEveryHistoryOver)
{
    auto wrapper = cabinetWrapper(44100.0f);
    const auto signal = sine(100.0, 44100.0, 512);
    std::vector<float> out(512);
    wrapper->process(signal.data(), out.data(), 512);

    // Records each section's address and latest history values before the rate change.
    const TBaseFilter<float>* oldSections[3];
    float oldInput[3], oldOutput[3];
    for (int i = 0; i < 3; ++i)
    {
        oldSections[i] = &wrapper->getActiveSection(i);
        oldInput[i] = oldSections[i]->inputHistory.data[1];
        oldOutput[i] = oldSections[i]->outputHistory.data[1];
    }

    wrapper->setSampleRate(48000.0f);
    EXPECT_EQ(wrapper->getActiveSectionCount(), 3) << "the redesign waits for the audio thread";
    EXPECT_EQ(&wrapper->getActiveSection(0), oldSections[0]);

    float x = 0.25f, y = 0.0f;
    // One sample is enough to adopt the redesign.
    wrapper->process(&x, &y, 1);
    EXPECT_FALSE(wrapper->isCrossfading());
    EXPECT_EQ(wrapper->getCrossfadeLength(), 480);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const auto& section = wrapper->getActiveSection(i);
        EXPECT_NE(&section, oldSections[i]) << "a redesign builds into spare sections";
        EXPECT_EQ(section.order, oldSections[i]->order);
        // The latest values from before the switch now sit one slot back. So the histories were
        // carried into the new sections and then advanced by the new sample.
        EXPECT_EQ(section.inputHistory.data[2], oldInput[i]);
        EXPECT_EQ(section.outputHistory.data[2], oldOutput[i]);
    }
    EXPECT_EQ(wrapper->getActiveSection(0).inputHistory.data[1], 0.25f);
}

TEST(FilterFactorizerWrapper, RatesThatAreNotPositiveAndFiniteAreIgnored)
{
    const auto signal = sine(100.0, 44100.0, 256);
    std::vector<float> expected(256), out(256);
    cabinetWrapper(44100.0f)->process(signal.data(), expected.data(), 256);

    // Zero, negative, infinite and NaN rates must leave the rate, output and 441-sample fade
    // length exactly as with no call.
    for (const float rate : { 0.0f, -48000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE(rate);
        auto wrapper = cabinetWrapper(44100.0f);
        wrapper->setSampleRate(rate);
        EXPECT_EQ(wrapper->getFilter().getSampleRate(), 44100.0f);
        wrapper->process(signal.data(), out.data(), 256);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(wrapper->getCrossfadeLength(), 441);
    }
}

TEST(FilterFactorizerWrapper, NonFiniteHistoriesAreNotCarriedIntoTheNextDesign)
{
    auto wrapper = cabinetWrapper(44100.0f);
    float x = std::numeric_limits<float>::infinity(), y = 0.0f;
    // An infinite input leaves section 0 with non-finite state, which a redesign must not carry
    // over.
    wrapper->process(&x, &y, 1);
    ASSERT_FALSE(wrapper->getActiveSection(0).hasFiniteState());

    wrapper->setSampleRate(48000.0f);
    const auto signal = sine(100.0, 48000.0, 256);
    std::vector<float> out(256);
    wrapper->process(signal.data(), out.data(), 256);
    for (int i = 0; i < wrapper->getActiveSectionCount(); ++i)
        EXPECT_TRUE(wrapper->getActiveSection(i).hasFiniteState()) << i;
    for (const float sample : out)
        ASSERT_TRUE(std::isfinite(sample));
}

// Redesigning at the same rate with the same prototype must neither crossfade nor change a single
// output sample.
TEST(FilterFactorizerWrapper, RedesignWithTheSameSettingsChangesNothingAudible)
{
    auto redesigned = cabinetWrapper(44100.0f);
    auto untouched = cabinetWrapper(44100.0f);
    auto signal = sine(72.0, 44100.0, 4096);
    auto a = signal, b = signal;
    redesigned->process(a.data(), a.data(), 2048);
    untouched->process(b.data(), b.data(), 2048);

    redesigned->setSampleRate(44100.0f);
    redesigned->process(a.data() + 2048, a.data() + 2048, 2048);
    untouched->process(b.data() + 2048, b.data() + 2048, 2048);
    EXPECT_FALSE(redesigned->isCrossfading());
    EXPECT_EQ(a, b);
}

TEST(FilterFactorizerWrapper, LargePoleMoveCrossfadesOverTenMillisecondsWithoutAStep)
{
    struct Run
    {
        std::vector<float> output;
        int fadeSamples = 0;
    };
    const auto run = [](int crossfadeMode)
    {
        Settings settings;
        settings.crossfadeMode = crossfadeMode;
        auto wrapper = makeWrapper(44100.0f, resonanceNumerator(), resonanceDenominator(72.0), settings);
        Run result;
        result.output = sine(60.0, 44100.0, 16384);
        float* data = result.output.data();
        // Runs 8192 samples in 64-sample blocks before the change.
        for (int start = 0; start < 8192; start += 64)
            wrapper->process(data + start, data + start, 64);

        // 72 Hz → 250 Hz moves the pair by 2π·178 ≈ 1118 rad/s, beyond the threshold.
        wrapper->getFilter().set(resonanceNumerator(), resonanceDenominator(250.0));
        wrapper->setSampleRate(44100.0f);
        int n = 8192;
        // The do-while processes at least one sample, which adopts the redesign. It then counts
        // samples until the crossfade ends. Mode 0 ends after that single sample; mode 1 takes 441
        // samples (10 ms at 44.1 kHz) plus possibly the adopting one.
        do
        {
            wrapper->process(data + n, data + n, 1);
            ++n;
        } while (wrapper->isCrossfading() && n < 16384);
        result.fadeSamples = n - 8192;
        for (; n < 16384; n += 64)
            wrapper->process(data + n, data + n, std::min(64, 16384 - n));
        return result;
    };

    const Run faded = run(1);
    EXPECT_GE(faded.fadeSamples, 441);
    EXPECT_LE(faded.fadeSamples, 442);

    const Run cut = run(0);
    EXPECT_EQ(cut.fadeSamples, 1) << "crossfade mode 0 switches at once";

    // The steady step is the largest step well before and well after the change. The faded switch
    // must stay within 5 % of it, while the hard cut must exceed twice it.
    const float steady = std::max(largestStep(faded.output, 6000, 8192), largestStep(faded.output, 14000, 16384));
    const float acrossFade = largestStep(faded.output, 8000, 9000);
    const float acrossCut = largestStep(cut.output, 8000, 9000);
    EXPECT_LE(acrossFade, 1.05f * steady);
    EXPECT_GT(acrossCut, 2.0f * steady) << "the switch itself would be heard";
}

TEST(FilterFactorizerWrapper, OnlyTheLatestOfSeveralPostsIsDesigned)
{
    auto wrapper = cabinetWrapper(44100.0f);
    wrapper->setSampleRate(48000.0f);
    wrapper->setSampleRate(96000.0f);
    float x = 0.0f;
    wrapper->process(&x, &x, 1);

    EXPECT_EQ(wrapper->getCrossfadeLength(), 960);
    // Per-section gains in dB add up to the cascade's DC gain in dB.
    double dcGain = 0.0;
    for (int i = 0; i < wrapper->getActiveSectionCount(); ++i)
    {
        const auto& section = wrapper->getActiveSection(i);
        dcGain += digitalGainDb(section.digitalNumerator.data, section.digitalDenominator.data, section.order, 0.0);
    }
    EXPECT_NEAR(dcGain, -1.45, 0.05);
    const auto& high = wrapper->getActiveSection(2);
    // The 3840 Hz pole lands where the bilinear transform at 96 kHz puts it.
    const double pole = -high.digitalDenominator.data[1];
    // For a real pole p, the bilinear transform with K = 2·96000 = 192000 gives z = (K − p)/(K +
    // p) ≈ 0.7767. The section stores −z as its first denominator coefficient.
    EXPECT_NEAR(pole, (192000.0 - 24127.39) / (192000.0 + 24127.39), 1e-4);
}

namespace
{
/**
    A prototype whose one section is a gain: a zero and a pole at the same place cancel. Moving
    both by more than the threshold crossfades from gain 'from' to gain 'to', which makes the
    crossfade curve visible in the output of a constant input.
*/
std::unique_ptr<Wrapper> gainStepWrapper(int crossfadeMode, int stateMode)
{
    Settings settings;
    settings.crossfadeMode = crossfadeMode;
    settings.stateMode = stateMode;
    // (5000 + s)/(5000 + s) has gain 1. fadeToDoubleGain later sets 2(8000 + s)/(8000 + s), with
    // gain 2, which moves the pole by 3000 rad/s, beyond the 1000 threshold.
    return makeWrapper(44100.0f, { 5000.0f, 1.0f }, { 5000.0f, 1.0f }, settings);
}

std::vector<float> fadeToDoubleGain(Wrapper& wrapper)
{
    // 100 samples run at gain 1, then the change is posted and 500 more samples run in 50-sample
    // blocks. The returned vector starts at the first sample after the post.
    std::vector<float> ones(600, 1.0f);
    wrapper.process(ones.data(), ones.data(), 100);
    wrapper.getFilter().set({ 2.0f * 8000.0f, 2.0f }, { 8000.0f, 1.0f });
    wrapper.setSampleRate(44100.0f);
    for (int start = 100; start < 600; start += 50)
        wrapper.process(ones.data() + start, ones.data() + start, 50);
    return std::vector<float>(ones.begin() + 100, ones.end());
}
} // namespace

// The linear fade gives 1 + n/441. The shaped fade gives 1 + g/(9 − 8g), which also runs from 1 at
// g = 0 to 2 at g = 1. At n = 220, g ≈ 0.499, giving ≈ 1.499 linear but ≈ 1.100 shaped.
TEST(FilterFactorizerWrapper, CrossfadeCurves)
{
    auto linear = gainStepWrapper(1, 1);
    const auto linearOut = fadeToDoubleGain(*linear);
    auto shaped = gainStepWrapper(2, 1);
    const auto shapedOut = fadeToDoubleGain(*shaped);

    for (const int n : { 0, 1, 110, 220, 330, 400 })
    {
        SCOPED_TRACE(n);
        const float g = static_cast<float>(n) / 441.0f;
        EXPECT_NEAR(linearOut[static_cast<size_t>(n)], 1.0f + g, 1e-4f);
        EXPECT_NEAR(shapedOut[static_cast<size_t>(n)], 1.0f + g / (9.0f - 8.0f * g), 1e-4f);
    }
    // 450 is past the 441-sample fade, so the output is fully the new gain.
    EXPECT_FLOAT_EQ(linearOut[450], 2.0f);
    EXPECT_FALSE(linear->isCrossfading());
    EXPECT_FALSE(shaped->isCrossfading());
}

TEST(FilterFactorizerWrapper, CrossfadeModeZeroNeverFades)
{
    auto wrapper = gainStepWrapper(0, 1);
    const auto out = fadeToDoubleGain(*wrapper);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FALSE(wrapper->isCrossfading());
}

// After 100 samples the gain change is posted. The next 100 samples start a fade, and 88.2 kHz is
// then posted mid-fade.
TEST(FilterFactorizerWrapper, RecordsPostedDuringACrossfadeWaitForItsEnd)
{
    auto wrapper = gainStepWrapper(1, 1);
    std::vector<float> block(100, 1.0f);
    wrapper->process(block.data(), block.data(), 100);
    wrapper->getFilter().set({ 2.0f * 8000.0f, 2.0f }, { 8000.0f, 1.0f });
    wrapper->setSampleRate(44100.0f);
    wrapper->process(block.data(), block.data(), 100);
    ASSERT_TRUE(wrapper->isCrossfading());

    wrapper->setSampleRate(88200.0f);
    wrapper->process(block.data(), block.data(), 100);
    // Still 441 after another 100 samples, so the waiting post has not been adopted.
    EXPECT_EQ(wrapper->getCrossfadeLength(), 441) << "adopted during the crossfade";
    for (int i = 0; i < 3; ++i)
        wrapper->process(block.data(), block.data(), 100);
    // 500 samples into a 441-sample fade, it has ended, yet the waiting post is still not in use.
    EXPECT_FALSE(wrapper->isCrossfading());
    EXPECT_EQ(wrapper->getCrossfadeLength(), 441);

    wrapper->process(block.data(), block.data(), 100);
    // Only the next block adopts it: 882 = 88200/100.
    EXPECT_EQ(wrapper->getCrossfadeLength(), 882);
}

TEST(FilterFactorizerWrapper, ChangedPairingCrossfadesEvenForSmallMoves)
{
    // Zeros real, pair, real become real, real, pair: strategy 1 pairs them differently.
    Settings settings;
    // A threshold of 1e9 rules out any crossfade caused by distance, so only a change in how roots
    // are paired can start one.
    settings.threshold = 1e9f;
    const auto poles = polynomialFromRoots(1.0, { -300.0, -20000.0 }, { { -200.0, 400.0 } });
    auto wrapper = makeWrapper(44100.0f, polynomialFromRoots(1.0, { -100.0, -9000.0 }, { { -300.0, 300.0 } }), poles, settings);
    const auto sameShape = polynomialFromRoots(1.0, { -101.0, -9001.0 }, { { -300.0, 300.0 } });
    const auto newShape = polynomialFromRoots(1.0, { -100.0, -200.0 }, { { -3000.0, 3000.0 } });

    float x = 0.0f;
    // Moving the real zeros by 1 keeps the pairing, so no crossfade starts.
    wrapper->getFilter().set(sameShape, poles);
    wrapper->setSampleRate(44100.0f);
    wrapper->process(&x, &x, 1);
    EXPECT_FALSE(wrapper->isCrossfading());

    wrapper->getFilter().set(newShape, poles);
    wrapper->setSampleRate(44100.0f);
    wrapper->process(&x, &x, 1);
    EXPECT_TRUE(wrapper->isCrossfading());
}

TEST(FilterFactorizerWrapper, StateModesDecideWhatTheNewCascadeStartsFrom)
{
    // Runs 1024 sine samples, then optionally moves the pole pair from 72 Hz to 250 Hz. It then
    // posts a redesign and processes one zero sample.
    const auto redesignAfterSignal = [](int stateMode, bool movePoles)
    {
        Settings settings;
        settings.stateMode = stateMode;
        auto wrapper = makeWrapper(44100.0f, resonanceNumerator(), resonanceDenominator(72.0), settings);
        auto signal = sine(100.0, 44100.0, 1024);
        wrapper->process(signal.data(), signal.data(), 1024);
        if (movePoles)
            wrapper->getFilter().set(resonanceNumerator(), resonanceDenominator(250.0));
        wrapper->setSampleRate(44100.0f);
        float zero = 0.0f;
        wrapper->process(&zero, &zero, 1);
        return wrapper;
    };

    // After one zero sample, a section that started cleared holds 0 two samples back.
    const auto clearedBefore = [](const Wrapper& w)
    {
        for (int i = 0; i < w.getActiveSectionCount(); ++i)
            if (w.getActiveSection(i).outputHistory.data[2] != 0.0f)
                return false;
        return true;
    };
    // A carried-over section still holds part of the sine two samples back, so its slot 2 is
    // non-zero.
    EXPECT_TRUE(clearedBefore(*redesignAfterSignal(1, false))) << "mode 1 carries nothing over";
    EXPECT_FALSE(clearedBefore(*redesignAfterSignal(0, false)));
    EXPECT_FALSE(clearedBefore(*redesignAfterSignal(2, false))) << "mode 2 carries over without a crossfade";
    EXPECT_TRUE(clearedBefore(*redesignAfterSignal(2, true))) << "mode 2 clears when a crossfade starts";
}

// Once every history is cleared, a zero input must give exactly zero.
TEST(FilterFactorizerWrapper, ResetSectionsClearsTheHistories)
{
    auto wrapper = cabinetWrapper(44100.0f);
    auto signal = sine(100.0, 44100.0, 256);
    wrapper->process(signal.data(), signal.data(), 256);
    wrapper->resetSections();
    float zero = 0.0f;
    wrapper->process(&zero, &zero, 1);
    EXPECT_EQ(zero, 0.0f);
}

TEST(FilterFactorizerWrapper, DesignsWithoutPolesRunAGain)
{
    struct Case
    {
        const char* what;
        std::vector<float> numerator, denominator;
        float expectedGain;
    };
    // With no poles there are no sections and the output is numerator/denominator: 3/4 = 0.75. An
    // empty denominator gives gain 0 rather than a division.
    const Case cases[] = {
        { "constant over constant", { 3.0f }, { 4.0f }, 0.75f },
        { "zero denominator", { 1.0f, 2.0f }, {}, 0.0f },
        { "zero numerator and denominator", {}, {}, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto wrapper = makeWrapper(44100.0f, c.numerator, c.denominator);
        EXPECT_EQ(wrapper->getActiveSectionCount(), 0);
        std::vector<float> block { 1.0f, -2.0f, 0.5f };
        wrapper->process(block.data(), block.data(), 3);
        EXPECT_EQ(block[0], c.expectedGain);
        EXPECT_EQ(block[1], -2.0f * c.expectedGain);
    }
}

TEST(FilterFactorizerWrapper, ZeroNumeratorGivesSilence)
{
    // An empty numerator over a real pole must give exact silence for every sample.
    auto wrapper = makeWrapper(44100.0f, {}, { 1000.0f, 1.0f });
    auto signal = sine(100.0, 44100.0, 256);
    wrapper->process(signal.data(), signal.data(), 256);
    for (float v : signal)
        ASSERT_EQ(v, 0.0f);
}

TEST(FilterFactorizerWrapper, SplittingHistoriesOverCancellingSectionsStaysFinite)
{
    // An old second-order section (s² over a complex pair) splits into s/s and s/(s + 3000):
    // the pole of the first cancels the zero of the second, so the split has no unique
    // solution (its determinant is exactly 0).
    Settings settings;
    // Mode 0 switches at once, so the split histories are used from the first new sample.
    settings.crossfadeMode = 0;
    // s²/(s² + 1000s + 1e6) has complex poles and forms one second-order section.
    auto wrapper = makeWrapper(44100.0f, { 0.0f, 0.0f, 1.0f }, { 1.0e6f, 1000.0f, 1.0f }, settings);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 1);
    auto signal = sine(500.0, 44100.0, 512);
    wrapper->process(signal.data(), signal.data(), 256);

    // s²/(s² + 3000s) = s²/(s(s + 3000)), so the new design has two first-order sections.
    wrapper->getFilter().set({ 0.0f, 0.0f, 1.0f }, { 0.0f, 3000.0f, 1.0f });
    wrapper->setSampleRate(44100.0f);
    wrapper->process(signal.data() + 256, signal.data() + 256, 256);
    ASSERT_EQ(wrapper->getActiveSectionCount(), 2);
    EXPECT_EQ(wrapper->getActiveSection(0).order, 1);
    EXPECT_EQ(wrapper->getActiveSection(1).order, 1);
    for (size_t i = 256; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(signal[i])) << i;
}

namespace
{
/**
    Switches between two nearly equal filters whose sections differ in shape, one block in,
    and returns the largest difference to the first filter running on just after the switch.
*/
float deviationAfterSwitch(const std::vector<float>& fromZeros, const std::vector<float>& toZeros,
                           int stateMode, int expectedSectionsBefore, int expectedSectionsAfter)
{
    // Both poles are real. Only the zeros change, by too little to trigger a crossfade under the
    // default threshold.
    const auto poles = polynomialFromRoots(1.0, { -300.0, -2000.0 }, {});
    Settings settings;
    settings.stateMode = stateMode;
    auto switched = makeWrapper(44100.0f, fromZeros, poles, settings);
    auto reference = makeWrapper(44100.0f, fromZeros, poles, settings);
    EXPECT_EQ(switched->getActiveSectionCount(), expectedSectionsBefore);

    auto a = sine(200.0, 44100.0, 2048);
    auto b = a;
    switched->process(a.data(), a.data(), 1024);
    reference->process(b.data(), b.data(), 1024);
    switched->getFilter().set(toZeros, poles);
    switched->setSampleRate(44100.0f);
    switched->process(a.data() + 1024, a.data() + 1024, 1024);
    reference->process(b.data() + 1024, b.data() + 1024, 1024);
    EXPECT_EQ(switched->getActiveSectionCount(), expectedSectionsAfter);
    EXPECT_FALSE(switched->isCrossfading());

    float largest = 0.0f;
    // Looks only at the 76 samples right after the switch, where a wrong starting state shows
    // most.
    for (size_t i = 1024; i < 1100; ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// (s + 500 ± 10j) and (s + 490)(s + 510) differ by 0.1 % in their constant term.
const std::vector<float> complexZeros = polynomialFromRoots(1.0, {}, { { -500.0, 10.0 } });
const std::vector<float> realZeros = polynomialFromRoots(1.0, { -490.0, -510.0 }, {});
} // namespace

TEST(FilterFactorizerWrapper, SecondOrderHistoriesSplitOverTwoFirstOrderSections)
{
    // Mode 0 carries the split histories and stays within 0.002 of the unswitched filter. Mode 1
    // clears them and deviates by more than 0.05.
    const float carried = deviationAfterSwitch(complexZeros, realZeros, 0, 1, 2);
    const float cleared = deviationAfterSwitch(complexZeros, realZeros, 1, 1, 2);
    EXPECT_LT(carried, 0.002f);
    EXPECT_GT(cleared, 0.05f);
}

TEST(FilterFactorizerWrapper, TwoFirstOrderHistoriesJoinIntoASecondOrderSection)
{
    // The reverse direction: two first-order histories join into one second-order section, under
    // the same bounds.
    const float carried = deviationAfterSwitch(realZeros, complexZeros, 0, 2, 1);
    const float cleared = deviationAfterSwitch(realZeros, complexZeros, 1, 2, 1);
    EXPECT_LT(carried, 0.002f);
    EXPECT_GT(cleared, 0.05f);
}

TEST(FilterFactorizerWrapper, RedesignsThatReorderSectionsStayFinite)
{
    struct Case
    {
        const char* what;
        std::vector<float> fromPoles, toPoles;
        std::vector<int> ordersBefore, ordersAfter;
    };
    const Case cases[] = {
        // The old second-order section splits over the two new first-order ones, which move
        // next to each other.
        { "second, first, first becomes first, second, first",
          polynomialFromRoots(1.0, { -1000.0, -3000.0 }, { { -100.0, 170.0 } }),
          polynomialFromRoots(1.0, { -150.0, -3000.0 }, { { -200.0, 350.0 } }), { 2, 1, 1 }, { 1, 1, 2 } },
        // The new sections swap to line up with the old ones.
        { "first, second becomes second, first",
          polynomialFromRoots(1.0, { -100.0 }, { { -500.0, 860.0 } }),
          polynomialFromRoots(1.0, { -2000.0 }, { { -40.0, 70.0 } }), { 1, 2 }, { 1, 2 } },
        { "first, first, first, first becomes second, second",
          polynomialFromRoots(1.0, { -100.0, -200.0, -400.0, -800.0 }, {}),
          polynomialFromRoots(1.0, {}, { { -100.0, 150.0 }, { -600.0, 900.0 } }), { 1, 1, 1, 1 }, { 2, 2 } },
        { "second, second becomes first, first, first, first",
          polynomialFromRoots(1.0, {}, { { -100.0, 150.0 }, { -600.0, 900.0 } }),
          polynomialFromRoots(1.0, { -100.0, -200.0, -400.0, -800.0 }, {}), { 2, 2 }, { 1, 1, 1, 1 } },
    };
    const auto orders = [](const Wrapper& w)
    {
        std::vector<int> result;
        for (int i = 0; i < w.getActiveSectionCount(); ++i)
            result.push_back(w.getActiveSection(i).order);
        return result;
    };

    for (const int crossfadeMode : { 0, 1 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            Settings settings;
            settings.crossfadeMode = crossfadeMode;
            // Using the denominator's constant term as the whole numerator gives the prototype a
            // DC gain of 1.
            const std::vector<float> numerator { c.fromPoles[0] };
            auto wrapper = makeWrapper(44100.0f, numerator, c.fromPoles, settings);
            EXPECT_EQ(orders(*wrapper), c.ordersBefore);

            auto signal = sine(150.0, 44100.0, 4096);
            wrapper->process(signal.data(), signal.data(), 2048);
            wrapper->getFilter().set({ c.toPoles[0] }, c.toPoles);
            wrapper->setSampleRate(44100.0f);
            wrapper->process(signal.data() + 2048, signal.data() + 2048, 2048);
            EXPECT_EQ(orders(*wrapper), c.ordersAfter);
            // The input peaks at 0.5, so a bound of 10 catches a blow-up after the reorder.
            for (size_t i = 2048; i < 4096; ++i)
                ASSERT_TRUE(std::isfinite(signal[i]) && std::fabs(signal[i]) < 10.0f) << i;
        }
    }
}

TEST(FilterFactorizerWrapper, TheChangeCountMovesWhenTheCascadeOrItsHistoriesMayHaveChanged)
{
    auto wrapper = cabinetWrapper(44100.0f);
    const auto signal = sine(100.0, 44100.0, 64);
    std::vector<float> out(64);

    unsigned count = wrapper->getChangeCount();
    // prepareBlock succeeds even with nothing posted, and then leaves the count unchanged.
    ASSERT_TRUE(wrapper->prepareBlock());
    EXPECT_EQ(wrapper->getChangeCount(), count) << "nothing posted, nothing run";

    wrapper->process(signal.data(), out.data(), 64);
    EXPECT_NE(wrapper->getChangeCount(), count) << "processing moves the histories";
    count = wrapper->getChangeCount();

    wrapper->resetSections();
    EXPECT_NE(wrapper->getChangeCount(), count) << "a reset clears them";
    count = wrapper->getChangeCount();

    wrapper->setSampleRate(48000.0f);
    // Posting alone leaves the count unchanged. Only prepareBlock's adoption of the redesign moves
    // it.
    EXPECT_EQ(wrapper->getChangeCount(), count) << "the redesign waits for the audio thread";
    wrapper->prepareBlock();
    EXPECT_NE(wrapper->getChangeCount(), count) << "adopting it changes the cascade";
}
