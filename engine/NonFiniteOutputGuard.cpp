#include "engine/NonFiniteOutputGuard.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    template <typename Sample>
    struct Bits;
    template <>
    struct Bits<float> { using Type = std::int32_t; };
    template <>
    struct Bits<double> { using Type = std::int64_t; };

    /**
        True when the channel's sum in index order is certainly finite: every sample is finite and
        frames times the largest magnitude stays well below the largest finite value, so that no
        partial sum can overflow. Magnitudes are compared as their bit patterns without the sign,
        whose integer order is that of the values and which put every infinity and NaN above
        every finite value. The bitwise or of the patterns, at least as large as each of them, is
        tried first: one operation a sample with no chain between samples, which for any signal
        below 2 in magnitude is no larger than 2. Louder signals take the largest pattern itself.
    */
    template <typename Sample>
    bool certainlyFinite (const Sample* samples, int frames)
    {
        using Integer = typename Bits<Sample>::Type;
        constexpr Integer magnitudeMask = std::numeric_limits<Integer>::max();
        const Integer infinity = std::bit_cast<Integer> (std::numeric_limits<Sample>::infinity());
        const double bound = static_cast<double> (std::numeric_limits<Sample>::max()) / 2;
        const auto below = [&] (Integer pattern) {
            return pattern < infinity && static_cast<double> (std::bit_cast<Sample> (pattern)) * frames <= bound;
        };

        Integer either = 0;
        for (int i = 0; i < frames; ++i)
            either |= std::bit_cast<Integer> (samples[i]) & magnitudeMask;
        if (below (either))
            return true;

        Integer largest = 0;
        for (int i = 0; i < frames; ++i)
        {
            const Integer magnitude = std::bit_cast<Integer> (samples[i]) & magnitudeMask;
            largest = magnitude > largest ? magnitude : largest;
        }
        return below (largest);
    }
}

template <typename Sample>
bool NonFiniteOutputGuard::clean (Sample* const* channels, int channelCount, int frames)
{
    bool failed = false;
    for (int c = 0; c < channelCount; ++c)
    {
        Sample* const samples = channels[c];
        if (certainlyFinite (samples, frames))
            continue;

        Sample sum = 0;
        for (int i = 0; i < frames; ++i)
            sum += samples[i];
        if (std::isfinite (sum))
            continue;

        failed = true;
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0;
    }
    return failed;
}

bool NonFiniteOutputGuard::passes (std::uint32_t either, int frames) noexcept
{
    // The or of every channel's patterns is at least each channel's own: the test certainlyFinite() tries first.
    constexpr std::uint32_t magnitudeMask = 0x7fffffffu;
    const auto pattern = static_cast<std::int32_t> (either & magnitudeMask);
    const auto infinity = std::bit_cast<std::int32_t> (std::numeric_limits<float>::infinity());
    const double bound = static_cast<double> (std::numeric_limits<float>::max()) / 2;
    return pattern < infinity && static_cast<double> (std::bit_cast<float> (pattern)) * frames <= bound;
}

template bool NonFiniteOutputGuard::clean (float* const*, int, int);
template bool NonFiniteOutputGuard::clean (double* const*, int, int);
