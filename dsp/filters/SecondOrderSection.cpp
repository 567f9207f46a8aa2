/*
 * Computes a section's coefficients in double precision. A damping ratio zeta comes from q (and
 * from the gain for the peaking type), and impulse-invariant poles follow from it. A numerator is
 * then fitted per type to the squared magnitude of the denominator. The shelving types are first
 * order and replace the poles, and all coefficients are written together only at the end.
 */
#include "dsp/filters/SecondOrderSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void SecondOrderSection::design()
{
    constexpr double pi = std::numbers::pi;

    // The ratio and its limit are single precision; 0.7 lies beyond the Nyquist frequency, so
    // the limit only catches settings above it.
    const float ratio = std::min(frequency / sampleRate, 0.7f);
    const double w0 = 2.0 * pi * static_cast<double>(ratio);
    const double qd = q;
    const double g = gain;

    // zeta = 1/(2q), divided further by √gain for the peaking type; q = 0.70710677 gives zeta ≈
    // 0.707.
    double d = 2.0 * qd;
    if (type == peaking)
        d *= std::sqrt(g);
    const double zeta = 1.0 / d;

    // Impulse-invariant poles; overdamped sections (zeta > 1) have two real poles.
    const double decay = std::exp(-zeta * w0);
    // At zeta = 1 the oscillation is 1, so a1 = −2e^−w0 and a2 = e^−2w0: a double pole at e^−w0.
    const double oscillation = zeta <= 1.0 ? std::cos(std::sqrt(1.0 - zeta * zeta) * w0)
                                           : std::cosh(std::sqrt(zeta * zeta - 1.0) * w0);
    double newA1 = -2.0 * decay * oscillation;
    double newA2 = std::exp(-2.0 * zeta * w0);

    const double s = std::sin(w0 / 2.0);
    const double phi1 = s * s;
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    // bigA = bigA0·phi0 + bigA1·phi1 + bigA2·phi2 is the squared magnitude of the denominator at
    // w0. At DC phi1 = 0 leaves bigA0, and at the Nyquist frequency phi0 = 0 leaves bigA1.
    const double bigA0 = (1.0 + newA1 + newA2) * (1.0 + newA1 + newA2);
    const double bigA1 = (1.0 - newA1 + newA2) * (1.0 - newA1 + newA2);
    const double bigA2 = -4.0 * newA2;
    const double bigA = bigA0 * phi0 + bigA1 * phi1 + bigA2 * phi2;
    const double r2 = 4.0 * (phi0 - phi1) * bigA2 + bigA1 - bigA0;
    const double r = 1.0 + newA1 + newA2;
    const double sqrtA0 = std::fabs(r);
    const double n = std::sqrt(w0 * w0 / (zeta * zeta) + (1.0 - w0 * w0) * (1.0 - w0 * w0));

    double newB0 = 0.0, newB1 = 0.0, newB2 = 0.0;
    switch (type)
    {
        case lowPass:
            if (alternativeFormula)
                newB0 = (r + (1.0 - newA1 + newA2) * w0 * w0 / n) / 2.0;
            else
                newB0 = (sqrtA0 + std::sqrt((bigA * qd * qd - phi0 * bigA0) / phi1)) / 2.0;
            // b0 + b1 has the magnitude of the denominator at DC, so the gain there is 1 before
            // outputGain; b2 stays 0.
            newB1 = (alternativeFormula ? r : sqrtA0) - newB0;
            break;

        case highPass:
            newB0 = alternativeFormula ? (1.0 - newA1 + newA2) / (4.0 * n)
                                       : qd * std::sqrt(bigA) / (4.0 * phi1);
            // b0·(1, −2, 1): a double zero at DC.
            newB1 = -2.0 * newB0;
            newB2 = newB0;
            break;

        case bandPass:
            if (alternativeFormula)
            {
                newB1 = -0.5 * (w0 / qd) * (1.0 - newA1 + newA2)
                        / std::sqrt(w0 * w0 / (qd * qd) + (1.0 - w0 * w0) * (1.0 - w0 * w0));
                newB0 = 0.5 * (r / (pi * w0 * qd) - newB1);
            }
            else
            {
                const double bigB2 = (bigA - phi1 * r2) / (4.0 * phi1 * phi1);
                newB1 = -0.5 * std::sqrt(4.0 * (phi1 - phi0) * bigB2 + r2);
                newB0 = 0.5 * (std::sqrt(newB1 * newB1 + bigB2) - newB1);
            }
            // The numerator sums to 0: a zero at DC.
            newB2 = -newB0 - newB1;
            break;

        case peaking:
        {
            const double bigB2 = (bigA * g * g - phi1 * r2 * g * g - bigA0) / (4.0 * phi1 * phi1);
            const double root = std::sqrt(4.0 * (phi1 - phi0) * bigB2 + r2 * g * g + bigA0);
            const double w = (sqrtA0 + root) / 2.0;
            newB0 = (w + std::sqrt(w * w + bigB2)) / 2.0;
            newB1 = (sqrtA0 - root) / 2.0;
            newB2 = -bigB2 / (4.0 * newB0);
            break;
        }

        case highShelf:
        case lowShelf:
        {
            // First order: the matched shelf of a one-pole, one-zero model.
            constexpr double c = 2.0 / (pi * pi);
            // p and qq both depend on gain and w0; the high shelf takes its pole from p and its
            // zero from qq, and the low shelf the reverse.
            const double p = c * (1.0 + 1.0 / (w0 * w0 * g)) - 0.5;
            const double qq = c * (1.0 + g / (w0 * w0)) - 0.5;
            const auto coefficient = [](double v) { return -v / (std::sqrt(2.0 * v + 1.0) + v + 1.0); };
            const double alpha = coefficient(type == highShelf ? p : qq);
            const double beta = coefficient(type == highShelf ? qq : p);
            newA1 = alpha;
            newA2 = 0.0;
            // The gain scales b0 of the low shelf only; b2 stays 0.
            newB0 = (type == highShelf ? 1.0 : g) * (1.0 + alpha) / (1.0 + beta);
            newB1 = beta * newB0;
            break;
        }

        // Other types return before any coefficient is written.
        default:
            return;
    }

    // outputGain scales only the numerator.
    const double out = outputGain;
    a1 = newA1;
    a2 = newA2;
    b0 = newB0 * out;
    b1 = newB1 * out;
    b2 = newB2 * out;
}
