#include "engine/RingTime.h"

#include "engine/PlateReverberator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

namespace
{
// 96 dB, and 12 dB more for a mode that starts above the input's peak.
const double nepersToSilence = std::log (std::pow (10.0, 96.0 / 20.0));
const double startingRise = std::log (4.0);
constexpr double roomRenderSeconds = 6.0;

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

int renderRoom (float rate)
{
    PlateReverberator plate (rate);
    plate.setDryLevel (0.0f);
    plate.setWetLevel (1.0f);
    const int frames = int (std::ceil (roomRenderSeconds * rate));
    std::vector<float> response (size_t (frames), 0.0f);
    response[0] = 1.0f;
    plate.process (response.data(), response.data(), frames);

    float peak = 0.0f;
    for (float sample : response)
        peak = std::max (peak, std::fabs (sample));
    // Whatever the input, the output from this sample on is bounded by the remaining sum.
    const double limit = double (peak) * std::pow (10.0, -96.0 / 20.0);
    double remaining = 0.0;
    int from = frames;
    while (from > 0 && remaining + std::fabs (response[size_t (from - 1)]) <= limit)
        remaining += std::fabs (response[size_t (--from)]);
    return from;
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
    // Instances on several threads may ask at once; rendering is done once per rate.
    static std::mutex lock;
    static std::map<float, int> known;
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = known.find (rate);
    if (found != known.end())
        return found->second;
    const int samples = renderRoom (rate);
    known.emplace (rate, samples);
    return samples;
}
}
