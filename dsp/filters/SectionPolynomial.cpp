/*
 * Turns lists of zeros and poles into monic sections of order 2 at most by walking the poles in
 * index order and marking each pole used once it joins a section. Each section's numerator comes
 * from the zeros whose map entry points at its poles. The root helpers build (s − r) or (s − r₁)(s
 * − r₂) from real parts, so conjugate poles are expected to sit next to each other.
 */
#include "dsp/filters/SectionPolynomial.h"

namespace
{
using Complex = std::complex<float>;

bool isReal(Complex root) noexcept { return root.imag() == 0.0f; }

void setLinear(float* polynomial, Complex root) noexcept
{
    polynomial[0] = -root.real();
    polynomial[1] = 1.0f;
    polynomial[2] = 0.0f;
}

// Example: −1+2i and −1−2i give 5 + 2s + s², since (−1)(−1) − (2)(−2) = 5 and −(−1 + −1) = 2.
void setQuadratic(float* polynomial, Complex first, Complex second) noexcept
{
    polynomial[0] = first.real() * second.real() - first.imag() * second.imag();
    polynomial[1] = -(first.real() + second.real());
    polynomial[2] = 1.0f;
}

// Returns the first zero whose map entry names the pole; any later zero mapped to the same pole is
// never found.
int zeroPairedWith(int pole, const int* map, int zeroCount) noexcept
{
    for (int i = 0; i < zeroCount; ++i)
        if (map[i] == pole)
            return i;
    return -1;
}

/** The neighbour of zero i that is its conjugate, or −1. */
int conjugateOf(int i, const Complex* zeros, int zeroCount) noexcept
{
    for (const int j : { i + 1, i - 1 })
        if (j >= 0 && j < zeroCount && zeros[j] == std::conj(zeros[i]))
            return j;
    return -1;
}
} // namespace

int buildSectionPolynomials(const Complex* zeros, int zeroCount, const Complex* poles,
                            int poleCount, const int* map, SectionPolynomial* sections,
                            int maximumSections)
{
    constexpr int maximumPoles = 64;
    // Poles beyond 64 are dropped, because poleUsed has room for 64 flags only.
    if (poleCount > maximumPoles)
        poleCount = maximumPoles;
    bool poleUsed[maximumPoles] = {};

    int count = 0;
    for (int i = 0; i < poleCount && count < maximumSections; ++i)
    {
        if (poleUsed[i])
            continue;
        poleUsed[i] = true;

        SectionPolynomial& section = sections[count++];
        const int zero = zeroPairedWith(i, map, zeroCount);
        // The pole after a complex pole is taken as its partner by position alone, without
        // checking that it is the conjugate.
        const bool complexPair = !isReal(poles[i]) && i + 1 < poleCount && !poleUsed[i + 1];

        if (complexPair)
        {
            poleUsed[i + 1] = true;
            setQuadratic(section.denominator, poles[i], poles[i + 1]);
            const int second = zeroPairedWith(i + 1, map, zeroCount);
            if (zero >= 0 && second >= 0)
                setQuadratic(section.numerator, zeros[zero], zeros[second]);
            else if (zero >= 0 || second >= 0)
                setLinear(section.numerator, zeros[zero >= 0 ? zero : second]);
            else
                section.numerator[0] = 1.0f;
        }
        else if (zero >= 0 && !isReal(zeros[zero]))
        {
            // The numerator pairs the zero with its exact conjugate; the neighbouring zero only
            // decides which pole joins the denominator.
            setQuadratic(section.numerator, zeros[zero], std::conj(zeros[zero]));
            const int conjugate = conjugateOf(zero, zeros, zeroCount);
            const int otherPole = conjugate >= 0 ? map[conjugate] : -1;
            if (otherPole >= 0 && otherPole < poleCount && !poleUsed[otherPole])
            {
                poleUsed[otherPole] = true;
                setQuadratic(section.denominator, poles[i], poles[otherPole]);
            }
            else
            {
                // Without a free partner pole the section keeps a single pole, and its quadratic
                // numerator still makes it order 2 below.
                setLinear(section.denominator, poles[i]);
            }
        }
        else
        {
            setLinear(section.denominator, poles[i]);
            if (zero >= 0)
                setLinear(section.numerator, zeros[zero]);
            else
                section.numerator[0] = 1.0f;
        }

        // A quadratic numerator needs a second-order object even over a single pole.
        const bool quadratic = section.denominator[2] != 0.0f || section.denominator[1] == 0.0f
                               || section.numerator[2] != 0.0f;
        section.order = quadratic ? 2 : 1;
    }
    return count;
}
