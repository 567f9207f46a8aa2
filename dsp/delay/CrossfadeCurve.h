#pragma once

/**
    The shapes a crossfade can take: position 0..1 in, weight of the incoming signal 0..1 out.
    0 (and any unknown number) is linear; 1 and 2 are slow and fast starts; 3 and 4 are
    S-shaped from halves of those; 5 and 6 have a knee.
*/
struct CrossfadeCurve
{
    static constexpr int count = 7;

    static float valueAt(int curve, float position);
};
