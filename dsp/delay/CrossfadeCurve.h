#pragma once

/**
    The shapes a crossfade can take: position 0..1 in, weight of the incoming signal 0..1 out.
    0 (and any unknown number) is linear; 1 and 2 are slow and fast starts; 3 and 4 are
    S-shaped from halves of those; 5 and 6 have a knee.

    Parameter tapers use the same curves(ParameterRange), so every value is computed in single
    precision in one fixed order of operations: the crossfade and the taper cannot drift apart.
    Curves 1 and 2, 3 and 4, 5 and 6 are each other's inverses.
*/
struct CrossfadeCurve
{
    static constexpr int count = 7;

    static float valueAt(int curve, float position);

    /** The curve that undoes the given one(0 for linear and unknown numbers). */
    static int inverseOf(int curve);
};
