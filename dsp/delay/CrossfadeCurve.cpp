/*
 * Computes each crossfade curve from two rational halves that are each other's inverses, and maps
 * each curve to the one that undoes it.
 */
#include "dsp/delay/CrossfadeCurve.h"

namespace
{
// Both pass through (0, 0) and (1, 1). slowStart(0.5) = 0.5 / 5 = 0.1, and fastStart(0.1) = 0.9 /
// 1.8 = 0.5.
float slowStart(float c) { return c / (9.0f - 8.0f * c); }
float fastStart(float c) { return 9.0f * c / (8.0f * c + 1.0f); }
}

// The comparisons are written so that a NaN position takes the second branch.
float CrossfadeCurve::valueAt(int curve, float c)
{
    switch (curve)
    {
        case 1: return slowStart(c);
        case 2: return fastStart(c);
        case 3: return c < 0.5f ? 0.5f * slowStart(2.0f * c) : 0.5f * (fastStart(2.0f * c - 1.0f) + 1.0f);
        case 4: return c < 0.5f ? 0.5f * fastStart(2.0f * c) : 0.5f * (slowStart(2.0f * c - 1.0f) + 1.0f);
        // Knee at (0.5, 0.1); c = 1 gives 0.9 + 0.1 = 1.
        case 5: return c <= 0.5f ? 2.0f * c * 0.1f : (c - 0.5f) * 1.8f + 0.1f;
        // Curve 5 mirrored, with its knee at (0.1, 0.5); c = 1 gives -0.9 / -0.9 = 1.
        case 6: return c <= 0.1f ? (0.5f * c) / 0.1f : (0.1f - 0.5f * c - 0.5f) / -0.9f;
        default: return c;
    }
}

int CrossfadeCurve::inverseOf(int curve)
{
    switch (curve)
    {
        case 1: return 2;
        case 2: return 1;
        case 3: return 4;
        case 4: return 3;
        case 5: return 6;
        case 6: return 5;
        default: return 0;
    }
}
