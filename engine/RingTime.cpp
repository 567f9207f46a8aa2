#include "engine/RingTime.h"

#include "engine/PlateReverberator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// 96 dB, and 12 dB more for a mode that starts above the input's peak.
const double nepersToSilence = std::log (std::pow (10.0, 96.0 / 20.0));
const double startingRise = std::log (4.0);
// The plate's decay to 96 dB under its peak, bounded over every rate it runs at (1.94 s at 8 kHz,
// 2.16 s at 48 kHz, 2.40 s at 384 kHz, by the sum of the remaining magnitudes of its response).
constexpr double roomDecaySeconds = 2.5;

/** Samples until a mode of pole radius r, times n when the poles are repeated, falls under the
    threshold. */
int decayOf (double radius, bool repeated)
{
    if (!(radius > 0.0))
        return 2;
    if (radius >= 1.0)
        return 0;
    const double perSample = -std::log (radius);
    double samples = (nepersToSilence + startingRise) / perSample;
    if (repeated)
        for (int i = 0; i < 8; ++i)
            samples = (nepersToSilence + startingRise + std::log (std::max (samples, 1.0))) / perSample;
    return int (std::ceil (samples)) + 2;
}
}

namespace RingTime
{
int ofSection (double a1, double a2)
{
    const double discriminant = a1 * a1 - 4.0 * a2;
    if (discriminant < 0.0)
        return decayOf (std::sqrt (a2), false);
    const double root = std::sqrt (discriminant);
    const double radius = std::max (std::fabs (-a1 + root), std::fabs (-a1 - root)) / 2.0;
    return decayOf (radius, true);
}

int ofResonance (float rate)
{
    // Its slowest modes: the pole pair at 72 Hz with Q 1.28 and the real pole at 44 Hz, summed.
    const double pair = std::numbers::pi * 72.0 / 1.28;
    const double real = 2.0 * std::numbers::pi * 44.0;
    const double seconds = (nepersToSilence + startingRise) * (1.0 / pair + 1.0 / real);
    return int (std::ceil (seconds * rate));
}

int ofRoom (float rate)
{
    if (!(rate > 0.0f) || !std::isfinite (rate))
        return 0;
    // Below its lowest rate the plate runs as at that rate, so its decay lasts as many samples.
    return int (std::ceil (roomDecaySeconds * double (std::max (rate, PlateReverberator::lowestRate))));
}
}
