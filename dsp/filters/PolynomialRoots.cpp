/*
 * Finds the roots of a real polynomial by Laguerre iteration with deflation. Roots at 0 come off
 * first. Each iteration then yields one real root or one conjugate pair, which is divided out of
 * the coefficients in place, until one or two roots are left for the closed forms. evaluate feeds
 * the Laguerre step and evaluateValue the stopping test, while a fresh RestartPoints supplies new
 * starting points when an attempt stalls or strays. polynomialRoots trims the degree, checks the
 * capacity and copies the roots out.
 */
#include "dsp/filters/PolynomialRoots.h"

#include <cmath>
#include <cstdint>

namespace
{
using Complex = std::complex<float>;

constexpr int stepsPerAttempt = 1000;
constexpr float initialTolerance = 5.9604645e-14f;
constexpr float toleranceGrowth = 1.4142135f;

/**
    Restart points of the root finder. A generator of its own rather than rand(): rand() takes a
    lock and shares its state with the whole process, and the audio thread runs this code.
    Seeded afresh on every call, so the roots of a polynomial never depend on earlier calls.
*/
class RestartPoints
{
public:
    /** A point in [−1, 1) on the real axis. */
    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const auto r = static_cast<float>(state >> 1);   // 31 bits, like rand()
        // r lies in [0, 2^31), so 2r / 2^31 − 1 lies in [−1, 1).
        return 2.0f * r / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state = 0x9e3779b9u;
};

struct Evaluation
{
    Complex value, firstDerivative, secondDerivative;
};

// Horner's scheme over c[low .. high], with the three updates ordered so that each uses the
// previous value of the next one. For 1 + z² at z = 2 the loop ends with p = 5, dp = 4 and halfDdp
// = 1, so P'' = 2.
Evaluation evaluate(const float* c, int low, int high, Complex z) noexcept
{
    Complex p = c[high], dp = 0.0f, halfDdp = 0.0f;
    for (int j = high - 1; j >= low; --j)
    {
        halfDdp = halfDdp * z + dp;
        dp = dp * z + p;
        p = p * z + c[j];
    }
    return { p, dp, 2.0f * halfDdp };
}

Complex evaluateValue(const float* c, int low, int high, Complex z) noexcept
{
    Complex p = c[high];
    for (int j = high - 1; j >= low; --j)
        p = p * z + c[j];
    return p;
}

void storeRoot(float* roots, int index, float real, float imaginary) noexcept
{
    roots[2 * index] = real;
    roots[2 * index + 1] = imaginary;
}
} // namespace

int findPolynomialRoots(float* c, float* roots, int n)
{
    int m = n;
    while (m > 0 && c[m] == 0.0f)
        --m;

    // From here on k counts the stored roots, and c[k .. m] always holds the factor still to
    // solve, with c[k] as its constant term.
    int k = 0;
    while (k < m && c[k] == 0.0f)
    {
        storeRoot(roots, k, 0.0f, 0.0f);
        ++k;
    }

    const long long budget = static_cast<long long>(n) * stepsPerAttempt;
    long long stepsUsed = 0;
    // Restarts use no step; this bound keeps a polynomial that never lets the iteration start
    // from spinning for ever.
    long long restartsLeft = budget;
    RestartPoints restartPoints;

    while (m - k > 2)
    {
        const int d = m - k;
        const float df = static_cast<float>(d);
        const float bound = std::fabs(c[k]) / std::fabs(c[m]) + 1.0f;

        Complex z = 0.0f;
        int attemptSteps = 0;
        float w = initialTolerance;

        // budget restarts are allowed in all; the one after them returns false.
        const auto restart = [&]() noexcept
        {
            z = restartPoints.next();
            attemptSteps = 0;
            w = initialTolerance;
            return --restartsLeft >= 0;
        };

        for (;;)
        {
            // Stops when |P(z)| is no larger than the change in P from scaling Re z by 1 + w, so
            // the value is down to rounding noise; w grows each step, which loosens the test. At z
            // = 0 both points coincide.
            const Evaluation e = evaluate(c, k, m, z);
            const Complex shifted = evaluateValue(c, k, m, Complex((1.0f + w) * z.real(), z.imag()));
            if (std::norm(e.value) <= std::norm(shifted - e.value))
                break;

            if (stepsUsed >= budget)
                return -1;
            if (attemptSteps >= stepsPerAttempt)
            {
                if (!restart())
                    return -1;
                continue;
            }

            // Laguerre's step: √H takes the sign that makes Re(P'·conj √H) ≥ 0, which gives G = P'
            // ± √H the larger magnitude and the step the smaller.
            const Complex h = (df - 1.0f)
                              * ((df - 1.0f) * e.firstDerivative * e.firstDerivative
                                 - df * e.value * e.secondDerivative);
            Complex s = std::sqrt(h);
            if ((e.firstDerivative * std::conj(s)).real() < 0.0f)
                s = -s;
            const Complex g = e.firstDerivative + s;
            if (std::norm(g) <= 0.0f)
            {
                if (!restart())
                    return -1;
                continue;
            }

            const Complex next = z - df * e.value / g;
            if (std::norm(next) > 4.0f * bound * bound)
            {
                if (!restart())
                    return -1;
                continue;
            }

            z = next;
            ++attemptSteps;
            w *= toleranceGrowth;
            ++stepsUsed;
        }

        const float x = z.real();
        const float y = z.imag();
        // The root counts as real when y² ≤ w^1.5·x² and is then stored with an imaginary part of
        // exactly 0; otherwise it is stored as a conjugate pair.
        if (y * y <= std::sqrt(w) * w * x * x)
        {
            storeRoot(roots, k, x, 0.0f);
            // Synthetic division by (z − x): c[k + 1 .. m] becomes the quotient and c[k] the
            // remainder, which is dropped.
            for (int j = m; j > k; --j)
                c[j - 1] += x * c[j];
            k += 1;
        }
        else
        {
            storeRoot(roots, k, x, y);
            storeRoot(roots, k + 1, x, -y);
            // Division by z² − 2x·z + x² + y²; the quotient ends in c[k + 2 .. m].
            const float linear = -2.0f * x;
            const float constant = x * x + y * y;
            for (int j = m; j > k + 1; --j)
            {
                c[j - 1] -= linear * c[j];
                c[j - 2] -= constant * c[j];
            }
            k += 2;
        }
    }

    if (m - k == 1)
    {
        storeRoot(roots, k, -c[m - 1] / c[m], 0.0f);
    }
    else if (m - k == 2)
    {
        const float discriminant = c[m - 1] * c[m - 1] - 4.0f * c[m] * c[k];
        // q = −1/(2·c[m]). For 2 − 3s + s²: D = 1, q = −0.5, and the roots are 2 and 1.
        const float q = -0.5f / c[m];
        if (discriminant >= 0.0f)
        {
            const float root = std::sqrt(discriminant);
            storeRoot(roots, k, (c[m - 1] - root) * q, 0.0f);
            storeRoot(roots, k + 1, (c[m - 1] + root) * q, 0.0f);
        }
        else
        {
            const float root = std::sqrt(-discriminant);
            storeRoot(roots, k, q * c[m - 1], q * root);
            storeRoot(roots, k + 1, q * c[m - 1], -q * root);
        }
    }

    return m;
}

PolynomialRoots polynomialRoots(float* coefficients, int n)
{
    PolynomialRoots result;
    while (n > 0 && coefficients[n] == 0.0f)
        --n;
    if (n <= 0 || n > PolynomialRoots::maximumCount)
        return result;

    float scratch[2 * PolynomialRoots::maximumCount] = {};
    findPolynomialRoots(coefficients, scratch, n);
    for (int i = 0; i < 2 * n; ++i)
        result.parts[i] = scratch[i];
    result.count = n;
    return result;
}
