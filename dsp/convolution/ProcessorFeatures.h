#pragma once

/**
    What this processor runs beyond the SSE2 that every x86-64 has, decided once when the library
    is loaded, before any host thread calls in. A function-local static decided at first use would
    take its guard, a lock, on whichever thread asked first, which may be the audio thread.
*/
struct ProcessorFeatures
{
    /** AVX2 with FMA. */
    static bool hasAvx2() noexcept;

    /** AVX-512 Foundation (and with it AVX2 and FMA). */
    static bool hasAvx512() noexcept;
};
