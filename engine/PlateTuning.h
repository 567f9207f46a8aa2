#pragma once

#include "engine/PlateReverberator.h"

/**
    The plate's tuning, shared by its setup and its processing: lengths in milliseconds (from the
    plate's samples at 29761 Hz), gains and levels. Arrays follow PlateReverberator's enums.
*/
namespace PlateTuning
{
    inline constexpr double size = 0.55;
    inline constexpr double preDelayMs = 1000.0 / 44100.0;   // one sample at the rate it was tuned for
    inline constexpr double tankDelayMs[4] = { 149.62534, 124.99579, 141.6955, 106.28003 };
    inline constexpr double allPassMs[PlateReverberator::allPassCount] = { 4.7713399, 3.5953, 12.7348, 9.30748,
                                                                            23.117491, 60.48183, 31.047331, 89.244308 };
    inline constexpr float allPassGains[PlateReverberator::allPassCount] = { 0.75f, 0.75f, 0.625f, 0.625f,
                                                                             -0.22f, 0.38f, -0.22f, 0.38f };
    inline constexpr double excursionMs = 0.53761;

    inline constexpr double reflectionMs[2][PlateReverberator::reflectionsPerSide] = {
        { 19.7, 29.3, 37.8, 42.2, 67.1 },
        { 13.3, 18.2, 20.9, 24.3, 43.1 }
    };
    // Just past the longest tap: a longer line walks more memory for samples never read.
    inline constexpr double reflectionLineMs = 70.0;
    static_assert ([] {
        for (const auto& side : reflectionMs)
            for (double ms : side)
                if (! (ms < reflectionLineMs))
                    return false;
        return true;
    }());
    inline constexpr float reflectionGains[2][PlateReverberator::reflectionsPerSide] = {
        { 0.51f, 0.44f, 0.32f, 0.25f, 0.17f },
        { 0.47f, 0.33f, 0.22f, 0.15f, 0.05f }
    };

    // Which line an output tap reads: D1 .. D4, then all-passes B and D.
    enum TapLine
    {
        d1, d2, d3, d4, lineB, lineD
    };

    struct OutputTap
    {
        double ms;
        TapLine line;
        float sign;
    };

    inline constexpr OutputTap outputTapTable[2][PlateReverberator::tapsPerOutput] = {
        { { 8.93787, d3, 1.0f }, { 99.929428, d3, 1.0f }, { 64.278748, lineD, -1.0f }, { 67.067627, d4, 1.0f },
          { 66.866028, d1, -1.0f }, { 6.28339, lineB, -1.0f }, { 35.81868, d2, -1.0f } },
        { { 11.86116, d1, 1.0f }, { 121.87090, d1, 1.0f }, { 41.26205, lineB, -1.0f }, { 89.81553, d2, 1.0f },
          { 70.93175, d3, -1.0f }, { 11.25634, lineD, -1.0f }, { 4.06572, d4, -1.0f } }
    };

    // One-pole coefficients as tuned at 44100 Hz; each keeps its cut-off at every rate.
    inline constexpr double tuningRate = 44100.0;
    inline constexpr double onePoleTuning[PlateReverberator::onePoleCount] = { 0.2, 0.67, 0.67, 0.6923077, 0.6923077 };

    inline constexpr float decay = 0.23f;
    inline constexpr float outputGain = 0.6f;
    inline constexpr float reflectionLevel = 0.001f;
    inline constexpr float oscillatorRate = 3.2f;
    inline constexpr float oscillatorDepth = 0.1f;
    inline constexpr float oscillatorCentre = 0.5f;
}
