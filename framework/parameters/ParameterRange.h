#pragma once

#include <cstdint>

/**
    The plain interval a normalised parameter position 0..1 stands for, with its taper curve.

    Positions map onto [min, max] through one of the CrossfadeCurve shapes (0 to 6; any other
    number is linear), and plain values map back through the inverse shape:

        const ParameterRange gain { -18.0f, 18.0f, 0, true, true };
        ParameterRange::toPlain (gain, 0.75f);               // 9
        ParameterRange::toNormalized (gain, true, 9.0f);     // 0.75

    The bound flags say whether min and max themselves count as inside the range when a typed
    number is matched to it (contains).
*/
struct ParameterRange
{
    float min = 0.0f;
    float max = 1.0f;
    int32_t curve = 0;
    bool minInclusive = true;
    bool maxInclusive = true;

    /** The plain value at position x. The position is clamped to 0..1 first (a NaN position
        reads as 0), so no curve ever extrapolates or divides by zero. */
    static float toPlain (const ParameterRange& range, float x);

    /** The position of plain value v. With clamp, v at or above max gives exactly 1, v at or
        below min (or NaN) exactly 0. Without it, values outside the range give positions
        outside 0..1. A range with min equal to max answers 0. */
    static float toNormalized (const ParameterRange& range, bool clamp, float v);

    /** x within 0..1; fallback (itself made safe the same way, NaN reading as 0) for a NaN. */
    static float clampPosition (float x, float fallback);

    /** Whether the plain value lies inside the range, bounds counted as their flags say. */
    bool contains (float plain) const;

    bool operator== (const ParameterRange& other) const = default;
};
