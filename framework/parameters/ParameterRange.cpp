/*
 * Maps positions 0..1 to plain values and back through a range's CrossfadeCurve shape and its
 * inverse, and tests plain values against the range's bounds.
 */
#include "framework/parameters/ParameterRange.h"

#include "dsp/delay/CrossfadeCurve.h"

#include <cmath>

float ParameterRange::clampPosition (float x, float fallback)
{
    if (std::isnan (x))
        return std::isnan (fallback) ? 0.0f : clampPosition (fallback, 0.0f);

    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float ParameterRange::toPlain (const ParameterRange& range, float x)
{
    return range.min + (range.max - range.min) * CrossfadeCurve::valueAt (range.curve, clampPosition (x, 0.0f));
}

float ParameterRange::toNormalized (const ParameterRange& range, bool clamp, float v)
{
    if (clamp)
    {
        if (v >= range.max)
            return 1.0f;

        if (v <= range.min || std::isnan (v))
            return 0.0f;
    }

    // An empty range has one plain value: position 0 stands for it, and nothing else divides by zero.
    if (range.max == range.min)
        return 0.0f;

    // For -18..18 and v = 9, (9 + 18) / 36 = 0.75 before the inverse curve is applied.
    return CrossfadeCurve::valueAt (CrossfadeCurve::inverseOf (range.curve), (v - range.min) / (range.max - range.min));
}

bool ParameterRange::contains (float plain) const
{
    return (plain == min && minInclusive) || (plain == max && maxInclusive) || (min < plain && plain < max);
}
