#pragma once

#include <cmath>

/**
    Turns times already scaled to samples into whole sample counts for delays and fades.

    Counts stay between 0 and maximum, so that a delay line can always double its capacity past
    them: a negative or non-finite amount gives 0, a huge one the maximum.
*/
struct SampleCount
{
    static constexpr int maximum = 1 << 27;

    /** Nearest whole count, ties to even; the amount was computed in single precision. */
    static int rounded(float amount) { return limited(std::nearbyint(static_cast<double>(amount))); }

    /** The amount truncated toward zero. */
    static int truncated(float amount) { return limited(std::trunc(static_cast<double>(amount))); }

private:
    static int limited(double count)
    {
        if (!(count > 0.0))
            return 0;
        return count < maximum ? static_cast<int>(count) : maximum;
    }
};
