#pragma once

/**
    The element-wise loops over sample arrays that run on every block (output plus overlap,
    adding a tail segment's output), written with vectors so that they cost the same in a -O2
    build as in a -O3 one: AVX-512 where the processor has it, else SSE2, which every x86-64 has.
    Results equal the plain loops' exactly on either. Arrays may start anywhere; output may be one
    of the inputs.
*/
struct SampleArrays
{
    /** output[i] = a[i] + b[i] for i < count. */
    static void add (const float* a, const float* b, float* output, int count) noexcept;

    /** output[i] += a[i] for i < count. */
    static void addTo (float* output, const float* a, int count) noexcept;

    /** add() on AVX-512 or on SSE2 as asked, so that tests can hold both; AVX-512 only where
        hasAvx512() holds. */
    static void add (const float* a, const float* b, float* output, int count, bool avx512) noexcept;
    static bool hasAvx512() noexcept;
};
