#pragma once

#include <immintrin.h>

/**
    Copies for data that is written now and read much later, if ever: the stores go past the
    caches, so the lines they fill are neither read in first nor pushing out data that is read
    again soon.

    Such stores are ordered for other threads only by a fence: a thread that writes with them calls
    fenceStreamingStores() before anything it does could let another thread read that memory (the
    end of an audio block, for a plug-in). Its own later reads see the values at once.

    @code
        copyPastCaches (history + position, block, frames);
        ...                                  // the rest of the block
        fenceStreamingStores();
    @endcode
*/
void copyPastCaches (float* to, const float* from, int count) noexcept;
void copyPastCaches (double* to, const double* from, int count) noexcept;

/** Orders every streaming store made so far on this thread before its later stores. */
inline void fenceStreamingStores() noexcept
{
    _mm_sfence();
}
