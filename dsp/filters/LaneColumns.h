#pragma once

#include <immintrin.h>

/**
    The samples of up to four lanes, one buffer each, as SIMD columns that hold one frame of every
    lane: four frames at a time through a transposition of rows, single frames by gathering them.
    Lanes from laneCount on read as zeros and are not written.
*/
namespace LaneColumns
{
    /** Frames i .. i + 3 of each lane, a row each. */
    inline void loadRows(const float* const* lanes, int laneCount, int i, __m128 (&rows)[4]) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
            rows[lane] = lane < laneCount ? _mm_loadu_ps(lanes[lane] + i) : _mm_setzero_ps();
    }

    inline void storeRows(float* const* lanes, int laneCount, int i, const __m128 (&rows)[4]) noexcept
    {
        for (int lane = 0; lane < laneCount; ++lane)
            _mm_storeu_ps(lanes[lane] + i, rows[lane]);
    }

    /** Four values that were just written one by one: read as single values, since one wide read
        of several narrow writes waits for them to reach the cache. */
    inline __m128 readSingly(const float* values) noexcept { return _mm_setr_ps(values[0], values[1], values[2], values[3]); }

    /** Rows become columns, one frame each, and columns rows. */
    inline void transpose(__m128 (&values)[4]) noexcept { _MM_TRANSPOSE4_PS(values[0], values[1], values[2], values[3]); }

    /** Frame i of every lane as one column, and back. */
    inline __m128 gather(const float* const* lanes, int laneCount, int i) noexcept
    {
        alignas(16) float column[4] = {};
        for (int lane = 0; lane < laneCount; ++lane)
            column[lane] = lanes[lane][i];
        return _mm_load_ps(column);
    }

    inline void scatter(float* const* lanes, int laneCount, int i, __m128 values) noexcept
    {
        alignas(16) float column[4];
        _mm_store_ps(column, values);
        for (int lane = 0; lane < laneCount; ++lane)
            lanes[lane][i] = column[lane];
    }
}
