/*
 * Tests the polynomial root finder. Degrees up to two are solved in closed form in a fixed order.
 * Roots at zero come first, and real roots carry an imaginary part of exactly zero. Iterated roots
 * are judged by their relative residual. Restarts repeat exactly without touching rand(), and a
 * NaN coefficient gives −1. polynomialRoots drops zero top coefficients, leaves its input as it
 * was, and returns nothing for constants, all-zero input or too many coefficients.
 */
#include "dsp/filters/PolynomialRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdlib>
#include <vector>

namespace
{
// Roots come back as interleaved real and imaginary floats, 2n of them. m may be below n when the
// top coefficients are zero, or negative on failure, and then no root is read.
std::vector<std::complex<float>> rootsOf(std::vector<float> coefficients, int* result = nullptr)
{
    const int n = static_cast<int>(coefficients.size()) - 1;
    // The 99 prefill means a slot the solver never wrote can't pass as a zero root.
    std::vector<float> parts(static_cast<size_t>(2 * n), 99.0f);
    const int m = findPolynomialRoots(coefficients.data(), parts.data(), n);
    if (result != nullptr)
        *result = m;
    std::vector<std::complex<float>> roots;
    for (int i = 0; i < std::max(m, 0); ++i)
        roots.emplace_back(parts[static_cast<size_t>(2 * i)], parts[static_cast<size_t>(2 * i + 1)]);
    return roots;
}

/** |p(r)| relative to the sum of the terms' magnitudes: near 0 for a root. */
float relativeResidual(const std::vector<float>& c, std::complex<float> r)
{
    // The scale is Σ|c_i·r^i|. For the root −4 of s + 4, the value is 4 − 4 = 0 over a scale of 8.
    std::complex<double> value = 0.0;
    double scale = 0.0;
    std::complex<double> power = 1.0;
    for (float coefficient : c)
    {
        value += static_cast<double>(coefficient) * power;
        scale += std::abs(static_cast<double>(coefficient) * power);
        power *= std::complex<double>(r);
    }
    return static_cast<float>(std::abs(value) / scale);
}
} // namespace

TEST(PolynomialRoots, LowDegreesAreSolvedInClosedFormInTheirOrder)
{
    struct Case
    {
        const char* what;
        std::vector<float> coefficients;   // ascending powers
        std::vector<std::complex<float>> expected;
    };
    // Closed-form order puts −1 before −2, and within a conjugate pair the negative imaginary part
    // comes first. Zero top coefficients lower the degree, so the five-coefficient case reports m
    // = 2.
    const Case cases[] = {
        { "s + 4", { 4.0f, 1.0f }, { { -4.0f, 0.0f } } },
        { "s^2 + 3s + 2", { 2.0f, 3.0f, 1.0f }, { { -1.0f, 0.0f }, { -2.0f, 0.0f } } },
        { "s^2 + 1", { 1.0f, 0.0f, 1.0f }, { { 0.0f, -1.0f }, { 0.0f, 1.0f } } },
        { "2s^2 + 4s + 10", { 10.0f, 4.0f, 2.0f }, { { -1.0f, -2.0f }, { -1.0f, 2.0f } } },
        { "s^2 + 3s + 2 with zero top coefficients", { 2.0f, 3.0f, 1.0f, 0.0f, 0.0f }, { { -1.0f, 0.0f }, { -2.0f, 0.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        int m = 0;
        const auto roots = rootsOf(c.coefficients, &m);
        ASSERT_EQ(m, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < roots.size(); ++i)
        {
            EXPECT_FLOAT_EQ(roots[i].real(), c.expected[i].real()) << i;
            EXPECT_FLOAT_EQ(roots[i].imag(), c.expected[i].imag()) << i;
        }
    }
}

TEST(PolynomialRoots, ZeroRootsComeFirstAndRealRootsHaveExactlyZeroImaginaryParts)
{
    // s^2 (s + 1)(s + 2)(s + 3) = s^5 + 6s^4 + 11s^3 + 6s^2
    const std::vector<float> c { 0.0f, 0.0f, 6.0f, 11.0f, 6.0f, 1.0f };
    int m = 0;
    auto roots = rootsOf(c, &m);
    ASSERT_EQ(m, 5);
    EXPECT_EQ(roots[0], std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(roots[1], std::complex<float>(0.0f, 0.0f));

    std::vector<float> rest;
    for (size_t i = 2; i < roots.size(); ++i)
    {
        // Exact equality holds here because real roots get an imaginary part of exactly zero, not
        // a small residue.
        EXPECT_EQ(roots[i].imag(), 0.0f) << i;
        rest.push_back(roots[i].real());
    }
    std::sort(rest.begin(), rest.end());
    EXPECT_NEAR(rest[0], -3.0f, 1e-5f);
    EXPECT_NEAR(rest[1], -2.0f, 1e-5f);
    EXPECT_NEAR(rest[2], -1.0f, 1e-5f);
}

TEST(PolynomialRoots, IteratedRootsSolveThePolynomial)
{
    // The two middle quartics have leading coefficients near 1e-7 against constants near 1e5.
    const std::vector<std::vector<float>> polynomials {
        { 1.0f, 0.0f, 0.0f, 1.0f },                                   // s^3 + 1: starts by restarting
        { -450228.5f, -2426.2595f, -5.1133685f, -0.0081615243f, -3.2965551e-07f },
        { -380933.875f, -3345.4419f, -8.1271629f, -0.0082012443f, -6.5463263e-07f },
        { 24.0f, -50.0f, 35.0f, -10.0f, 1.0f },                       // roots 1, 2, 3, 4
        { 5.0f, 0.0f, 4.0f, 0.0f, 1.0f },                             // two conjugate pairs
    };
    for (const auto& c : polynomials)
    {
        SCOPED_TRACE(::testing::PrintToString(c));
        int m = 0;
        const auto roots = rootsOf(c, &m);
        ASSERT_EQ(m, static_cast<int>(c.size()) - 1);
        for (const auto& r : roots)
            EXPECT_LT(relativeResidual(c, r), 1e-4f) << r;
    }
}

TEST(PolynomialRoots, RestartsUseTheirOwnGeneratorAndRepeatExactly)
{
    // At z = 0 both derivatives of s^3 + 1 vanish, so the search must restart at once.
    std::srand(1234);
    // The first value after seeding is drawn up front. If the solver called rand(), the draw after
    // solving would differ from it.
    const int expectedRand = std::rand();

    std::srand(1234);
    const auto first = rootsOf({ 1.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_EQ(std::rand(), expectedRand) << "the root finder drew from rand()";

    const auto second = rootsOf({ 1.0f, 0.0f, 0.0f, 1.0f });
    ASSERT_EQ(first.size(), 3u);
    // A second solve without reseeding gives identical roots, so each call's restarts depend only
    // on the polynomial.
    EXPECT_EQ(first, second);
}

TEST(PolynomialRoots, GivesUpOnACoefficientThatIsNotANumber)
{
    int m = 0;
    rootsOf({ 1.0f, std::nanf(""), 2.0f, 1.0f }, &m);
    EXPECT_EQ(m, -1);
}

TEST(PolynomialRoots, PolynomialRootsLowersTheDegreeAndKeepsSmallPolynomials)
{
    float quadratic[5] = { 2.0f, 3.0f, 1.0f, 0.0f, 0.0f };
    // Degree 4 with two zero top coefficients gives two roots. The caller's array is unchanged
    // afterwards.
    const PolynomialRoots roots = polynomialRoots(quadratic, 4);
    ASSERT_EQ(roots.getCount(), 2);
    EXPECT_EQ(roots.get(0), std::complex<float>(-1.0f, 0.0f));
    EXPECT_EQ(roots.get(1), std::complex<float>(-2.0f, 0.0f));
    EXPECT_EQ(quadratic[0], 2.0f);
    EXPECT_EQ(quadratic[1], 3.0f);
    EXPECT_EQ(quadratic[2], 1.0f);

    float constant[3] = { 5.0f, 0.0f, 0.0f };
    EXPECT_TRUE(polynomialRoots(constant, 2).isEmpty());
    float zero[3] = {};
    EXPECT_TRUE(polynomialRoots(zero, 2).isEmpty());

    std::vector<float> tooLong(PolynomialRoots::maximumCount + 2, 1.0f);
    // One coefficient more than maximumCount + 1 makes the result empty rather than truncated.
    EXPECT_TRUE(polynomialRoots(tooLong.data(), PolynomialRoots::maximumCount + 1).isEmpty());
}
