/*
 * Tests sorting, zero–pole pairing and section building. sortRootsByMagnitude orders roots by
 * modulus and keeps each conjugate pair adjacent. pairZerosWithPoles fills a map in which entry i
 * is the pole index given to zero i, or −1. buildSectionPolynomials groups each real pole or
 * conjugate pole pair with its mapped zeros into a first- or second-order section and returns the
 * section count. The test cases show strategies 0 and 1 differing once real and complex roots
 * interleave.
 */
#include "dsp/filters/RootPairing.h"
#include "dsp/filters/SectionPolynomial.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace
{
using Complex = std::complex<float>;

const Complex realRoot(float x) { return { x, 0.0f }; }

// The map is prefilled with 99 and has capacity 4. Every slot is overwritten, and entries beyond
// the zero count come back as −1, as the "no zeros" case shows.
std::vector<int> pairing(int strategy, const std::vector<Complex>& zeros, const std::vector<Complex>& poles)
{
    std::vector<int> map(4, 99);
    pairZerosWithPoles(strategy, zeros.data(), static_cast<int>(zeros.size()), poles.data(),
                       static_cast<int>(poles.size()), map.data(), 4);
    return map;
}

// Zeros and poles of a speaker-like prototype, sorted by magnitude: real, pair, real.
const std::vector<Complex> realPairReal { realRoot(-1.0f), { -2.0f, 3.0f }, { -2.0f, -3.0f }, realRoot(-9.0f) };
} // namespace

TEST(RootPairing, SortsByMagnitudeKeepingConjugatesTogether)
{
    std::vector<Complex> roots { realRoot(-9.0f), { -2.0f, 3.0f }, { -2.0f, -3.0f }, realRoot(-1.0f) };
    // Ascending order is by modulus: 1, then √13 ≈ 3.6 for −2 ± 3j, then 9. The pair keeps its +3j
    // before −3j order.
    sortRootsByMagnitude(roots.data(), 4, ascendingRootOrder);
    EXPECT_EQ(roots, (std::vector<Complex> { realRoot(-1.0f), { -2.0f, 3.0f }, { -2.0f, -3.0f }, realRoot(-9.0f) }));

    sortRootsByMagnitude(roots.data(), 4, descendingRootOrder);
    EXPECT_EQ(roots, (std::vector<Complex> { realRoot(-9.0f), { -2.0f, 3.0f }, { -2.0f, -3.0f }, realRoot(-1.0f) }));

    auto asFound = roots;
    // A direction that is neither ascending nor descending leaves the roots as found.
    sortRootsByMagnitude(asFound.data(), 4, 7);
    EXPECT_EQ(asFound, roots);
}

TEST(RootPairing, PairingTable)
{
    struct Case
    {
        const char* what;
        int strategy;
        std::vector<Complex> zeros, poles;
        std::vector<int> expected;
    };
    // Each expected vector is indexed by zero. In the third case the zero pair −1 ± j maps to
    // poles 0 and 3, the real poles −1 and −5, passing over the pair −2 ± 2j. Strategy 0 with the
    // same zeros gives {1, 2}, the complex poles.
    const Case cases[] = {
        { "strategy 1: real, pair, real on both sides pair index by index", 1, realPairReal, realPairReal, { 0, 1, 2, 3 } },
        { "strategy 0: the same", 0, realPairReal, realPairReal, { 0, 1, 2, 3 } },
        { "strategy 1: a complex zero pair over a real pole takes the next real pole", 1,
          { { -1.0f, 1.0f }, { -1.0f, -1.0f } }, { realRoot(-1.0f), { -2.0f, 2.0f }, { -2.0f, -2.0f }, realRoot(-5.0f) },
          { 0, 3, -1, -1 } },
        { "strategy 1: a real zero over a complex pole takes a later real zero along", 1,
          { realRoot(-1.0f), realRoot(-4.0f) }, { { -1.0f, 1.0f }, { -1.0f, -1.0f } }, { 0, 1, -1, -1 } },
        { "strategy 1: a real zero over a complex pole with no real zero left waits", 1,
          { realRoot(-1.0f), { -3.0f, 1.0f }, { -3.0f, -1.0f } }, { { -1.0f, 1.0f }, { -1.0f, -1.0f }, realRoot(-5.0f) },
          { 2, 0, 1, -1 } },
        { "strategy 0: a complex zero pair skips a real and complex neighbour", 0,
          { { -1.0f, 1.0f }, { -1.0f, -1.0f } }, { realRoot(-1.0f), { -2.0f, 2.0f }, { -2.0f, -2.0f } }, { 1, 2, -1, -1 } },
        { "strategy 0: the last real zero takes the first real unpaired pole", 0,
          { realRoot(-7.0f) }, { { -2.0f, 2.0f }, { -2.0f, -2.0f }, realRoot(-3.0f) }, { 2, -1, -1, -1 } },
        { "strategy 0: a real zero over a complex pole takes the next real zero along", 0,
          { realRoot(-7.0f), realRoot(-8.0f) }, { { -2.0f, 2.0f }, { -2.0f, -2.0f } }, { 0, 1, -1, -1 } },
        { "strategy 0: a real zero taken along is not paired again", 0,
          { realRoot(-1.0f), realRoot(-2.0f), realRoot(-3.0f), realRoot(-4.0f) },
          { { -2.0f, 2.0f }, { -2.0f, -2.0f }, { -5.0f, 5.0f }, { -5.0f, -5.0f } }, { 0, 1, 2, 3 } },
        { "a zero left over takes the first unpaired pole", 0,
          { realRoot(-7.0f) }, { { -2.0f, 2.0f }, { -2.0f, -2.0f } }, { 0, -1, -1, -1 } },
        { "more zeros than poles leave zeros unpaired", 1,
          { realRoot(-1.0f), realRoot(-2.0f), realRoot(-3.0f) }, { realRoot(-5.0f) }, { 0, -1, -1, -1 } },
        { "no zeros", 1, {}, realPairReal, { -1, -1, -1, -1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pairing(c.strategy, c.zeros, c.poles), c.expected);
    }
}

TEST(RootPairing, SectionsFollowThePolesAndTheirZeros)
{
    SectionPolynomial sections[4];
    const int map[4] = { 0, 1, 2, 3 };
    // Four poles give three sections, because the conjugate pair shares one second-order section.
    const int count = buildSectionPolynomials(realPairReal.data(), 4, realPairReal.data(), 4, map, sections, 4);
    ASSERT_EQ(count, 3);

    // (s + 1)/(s + 1); (s² + 4s + 13)/(s² + 4s + 13); (s + 9)/(s + 9)
    EXPECT_EQ(sections[0].order, 1);
    EXPECT_EQ(sections[1].order, 2);
    EXPECT_EQ(sections[2].order, 1);
    // A first-order polynomial still fills three slots, with 0 in the s² slot.
    const float linear[3] = { 1.0f, 1.0f, 0.0f };
    const float quadratic[3] = { 13.0f, 4.0f, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sections[0].numerator[i], linear[i]);
        EXPECT_EQ(sections[0].denominator[i], linear[i]);
        EXPECT_EQ(sections[1].numerator[i], quadratic[i]);
        EXPECT_EQ(sections[1].denominator[i], quadratic[i]);
    }
    // For the third section, (s + 9)/(s + 9), only the constant term is checked.
    EXPECT_EQ(sections[2].numerator[0], 9.0f);
}

TEST(RootPairing, SectionShapes)
{
    struct Case
    {
        const char* what;
        std::vector<Complex> zeros, poles;
        std::vector<int> map;
        std::vector<int> orders;
        std::vector<std::vector<float>> numerators, denominators;
    };
    // The pair −1 ± 2j gives s² + 2s + 5, i.e. {5, 2, 1}, and the zero −3 gives {3, 1, 0}. Real
    // poles −2 and −5 that carry a complex zero pair join into one section over (s + 2)(s + 5),
    // i.e. {10, 7, 1}. A lone real pole keeps a full quadratic numerator over a first-order
    // denominator, yet the section reports order 2.
    const Case cases[] = {
        { "pole without zero", {}, { realRoot(-2.0f) }, { -1, -1, -1, -1 }, { 1 }, { { 1, 0, 0 } }, { { 2, 1, 0 } } },
        { "complex pair without zeros", {}, { { -1.0f, 2.0f }, { -1.0f, -2.0f } }, { -1, -1, -1, -1 }, { 2 },
          { { 1, 0, 0 } }, { { 5, 2, 1 } } },
        { "complex pair with one zero", { realRoot(-3.0f) }, { { -1.0f, 2.0f }, { -1.0f, -2.0f } }, { 0, -1, -1, -1 }, { 2 },
          { { 3, 1, 0 } }, { { 5, 2, 1 } } },
        { "complex pair whose second pole has the zero", { realRoot(-3.0f) }, { { -1.0f, 2.0f }, { -1.0f, -2.0f } },
          { 1, -1, -1, -1 }, { 2 }, { { 3, 1, 0 } }, { { 5, 2, 1 } } },
        { "real poles with a complex zero pair join", { { -1.0f, 1.0f }, { -1.0f, -1.0f } }, { realRoot(-2.0f), realRoot(-5.0f) },
          { 0, 1, -1, -1 }, { 2 }, { { 2, 2, 1 } }, { { 10, 7, 1 } } },
        { "real pole with a complex zero whose conjugate has no pole", { { -1.0f, 1.0f }, { -1.0f, -1.0f } }, { realRoot(-2.0f) },
          { 0, -1, -1, -1 }, { 2 }, { { 2, 2, 1 } }, { { 2, 1, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SectionPolynomial sections[4];
        // Sections are written into a 4-element array; the last argument is that capacity.
        const int count = buildSectionPolynomials(c.zeros.data(), static_cast<int>(c.zeros.size()), c.poles.data(),
                                                  static_cast<int>(c.poles.size()), c.map.data(), sections, 4);
        ASSERT_EQ(count, static_cast<int>(c.orders.size()));
        for (int s = 0; s < count; ++s)
        {
            EXPECT_EQ(sections[s].order, c.orders[static_cast<size_t>(s)]);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(sections[s].numerator[i], c.numerators[static_cast<size_t>(s)][static_cast<size_t>(i)]) << s << ":" << i;
                EXPECT_EQ(sections[s].denominator[i], c.denominators[static_cast<size_t>(s)][static_cast<size_t>(i)]) << s << ":" << i;
            }
        }
    }
}
