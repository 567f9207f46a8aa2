/*
 * Checks bilinearTransform, which turns analog numerator and denominator coefficients of a given
 * order into digital ones at a sample rate. It is compared three ways: against reference records
 * read from a text data file, against the closed form for a first-order low-pass, and bit for bit
 * against bilinearTransformOrder4 for order 4. A last test feeds designs that cannot be
 * normalized. It expects a unit denominator over an all-zero numerator in return.
 */
#include "dsp/filters/BilinearTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/** One prototype with its transform as computed by scipy.signal.bilinear (double precision). */
struct ReferenceCase
{
    // Used only as the SCOPED_TRACE label, so a failure names the record it came from.
    std::string name;
    // Each of the four coefficient rows holds order + 1 values, constant term first.
    int order = 0;
    float sampleRate = 0.0f;
    // The analog rows are read as float because bilinearTransform takes float inputs. The digital
    // rows are read as double because they are only compared within a tolerance.
    std::vector<float> analogDenominator, analogNumerator;
    std::vector<double> digitalDenominator, digitalNumerator;
};

// Reads count whitespace-separated values in order. The row is value-initialized to zeros before
// any read.
template <typename Value>
std::vector<Value> readRow(std::istream& in, int count)
{
    std::vector<Value> row(static_cast<size_t>(count));
    for (auto& v : row)
        in >> v;
    return row;
}

// Reads records for as long as the next word is "case". Any other word, or the end of the stream,
// stops the loop. If the file cannot be opened, the first read fails and an empty vector comes
// back, which the count assertion then reports.
std::vector<ReferenceCase> loadReferenceCases()
{
    std::ifstream in(std::string(VELTO_TEST_DATA_DIR) + "/filters/bilinear-reference.txt");
    std::vector<ReferenceCase> cases;
    std::string word;
    // Record layout: "case", then name, order and sample rate, then four rows in a fixed order:
    // analog denominator, analog numerator, digital denominator, digital numerator.
    while (in >> word && word == "case")
    {
        ReferenceCase c;
        in >> c.name >> c.order >> c.sampleRate;
        c.analogDenominator = readRow<float>(in, c.order + 1);
        c.analogNumerator = readRow<float>(in, c.order + 1);
        c.digitalDenominator = readRow<double>(in, c.order + 1);
        c.digitalNumerator = readRow<double>(in, c.order + 1);
        // The reads fill c in the same order as the record layout, so swapping two of the readRow
        // calls would silently swap rows.
        cases.push_back(c);
    }
    return cases;
}

/** Orders 1 to 4 must agree to 1e-5; the long general kernel is held to 1e-5 of the largest value. */
double toleranceFor(const ReferenceCase& c)
{
    // For higher orders the tolerance scales with the largest digital denominator magnitude. For
    // example, a largest |A_i| of 2e4 gives a tolerance of 0.2.
    if (c.order <= 4)
        return 1e-5;
    double largest = 0.0;
    for (double v : c.digitalDenominator)
        largest = std::max(largest, std::fabs(v));
    return 1e-5 * largest;
}
} // namespace

// Expects exactly 13 records. Each one is transformed and every coefficient is compared within its
// tolerance.
TEST(BilinearTransform, MatchesScipyReferenceForOrdersZeroToSeventeen)
{
    const auto cases = loadReferenceCases();
    // ASSERT ends the test here, so the loop never runs over a short or empty set of records.
    ASSERT_EQ(cases.size(), 13u) << "reference file missing or damaged";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The outputs are prefilled with -99 so that a coefficient the transform never writes
        // fails the comparison.
        std::vector<float> denominator(static_cast<size_t>(c.order + 1), -99.0f);
        std::vector<float> numerator(static_cast<size_t>(c.order + 1), -99.0f);
        bilinearTransform(c.analogDenominator.data(), c.analogNumerator.data(), denominator.data(),
                          numerator.data(), c.order, c.sampleRate);

        // The leading denominator coefficient is normalized to exactly 1, so it is compared with
        // EXPECT_EQ rather than within a tolerance.
        EXPECT_EQ(denominator[0], 1.0f);
        const double tolerance = toleranceFor(c);
        for (int i = 0; i <= c.order; ++i)
        {
            EXPECT_NEAR(denominator[static_cast<size_t>(i)], c.digitalDenominator[static_cast<size_t>(i)], tolerance) << "A_" << i;
            EXPECT_NEAR(numerator[static_cast<size_t>(i)], c.digitalNumerator[static_cast<size_t>(i)], tolerance) << "B_" << i;
        }
    }
}

// Both entry points must give identical floats, not just close ones. If the data holds no order-4
// record, the loop checks nothing.
TEST(BilinearTransform, OrderFourEntryEqualsTheGeneralOne)
{
    for (const auto& c : loadReferenceCases())
    {
        if (c.order != 4)
            continue;
        SCOPED_TRACE(c.name);
        float generalA[5], generalB[5], fixedA[5], fixedB[5];
        bilinearTransform(c.analogDenominator.data(), c.analogNumerator.data(), generalA, generalB, 4, c.sampleRate);
        bilinearTransformOrder4(c.analogDenominator.data(), c.analogNumerator.data(), fixedA, fixedB, c.sampleRate);
        for (int i = 0; i <= 4; ++i)
        {
            EXPECT_EQ(generalA[i], fixedA[i]);
            EXPECT_EQ(generalB[i], fixedB[i]);
        }
    }
}

TEST(BilinearTransform, FirstOrderLowPassFollowsTheClosedForm)
{
    // H(s) = 1 / (1 + s/(2π·1000)) at 48 kHz: K = 96000, no pre-warping.
    const float a[2] = { 1.0f, static_cast<float>(1.0 / (2.0 * std::numbers::pi * 1000.0)) };
    const float b[2] = { 1.0f, 0.0f };
    float digitalA[2], digitalB[2];
    bilinearTransform(a, b, digitalA, digitalB, 1, 48000.0f);

    // k = 2·fs. With s replaced by k(1 − z⁻¹)/(1 + z⁻¹), the denominator becomes (a0 + a1·k) + (a0
    // − a1·k)·z⁻¹. Here a1·k ≈ 15.279, so A1 ≈ −14.279/16.279 ≈ −0.877 and B0 ≈ 1/16.279 ≈ 0.0614.
    const float k = 96000.0f;
    EXPECT_EQ(digitalA[0], 1.0f);
    EXPECT_FLOAT_EQ(digitalA[1], (a[0] - a[1] * k) / (a[0] + a[1] * k));
    EXPECT_FLOAT_EQ(digitalB[0], 1.0f / (a[0] + a[1] * k));
    // Because the numerator has no s term, both digital numerator taps equal b0/(a0 + a1·k)
    // exactly.
    EXPECT_EQ(digitalB[0], digitalB[1]);
}

TEST(BilinearTransform, DesignsThatCannotBeScaledBecomeSilent)
{
    struct Case
    {
        const char* what;
        std::vector<float> a, b;
        int order;
    };
    // In the second case a0 + a1·k = −96000 + 1·96000 = 0, so the normalizing divisor is zero. The
    // first case has a zero constant denominator. The third carries a NaN. The last uses order 18,
    // past the orders the reference test covers.
    const Case cases[] = {
        { "zero gain denominator", { 0.0f }, { 3.0f }, 0 },
        { "denominator vanishing at z = 0", { -96000.0f, 1.0f }, { 1.0f, 1.0f }, 1 },
        { "NaN coefficient", { std::nanf(""), 1.0f }, { 1.0f, 1.0f }, 1 },
        { "order beyond the general kernel", std::vector<float>(19, 1.0f), std::vector<float>(19, 1.0f), 18 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The outputs are prefilled with 5 so that any slot the transform leaves unwritten fails
        // the checks below.
        std::vector<float> digitalA(static_cast<size_t>(c.order + 1), 5.0f), digitalB(static_cast<size_t>(c.order + 1), 5.0f);
        bilinearTransform(c.a.data(), c.b.data(), digitalA.data(), digitalB.data(), c.order, 48000.0f);
        // The silent form is A = 1, 0, …, 0 with every B equal to 0.
        EXPECT_EQ(digitalA[0], 1.0f);
        for (int i = 0; i <= c.order; ++i)
        {
            EXPECT_EQ(digitalB[static_cast<size_t>(i)], 0.0f);
            if (i > 0)
            {
                EXPECT_EQ(digitalA[static_cast<size_t>(i)], 0.0f);
            }
        }
    }
}
