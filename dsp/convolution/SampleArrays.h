#pragma once

/**
    The element-wise loops over sample arrays that run on every block (output plus overlap,
    adding a tail segment's output), written with SSE2 vectors, which every x86-64 has, so that
    they cost the same in a -O2 build as in a -O3 one. Results equal the plain loops' exactly.
    Arrays may start anywhere; output may be one of the inputs.
*/
struct SampleArrays
{
    /** output[i] = a[i] + b[i] for i < count. */
    static void add (const float* a, const float* b, float* output, int count) noexcept;

    /** output[i] += a[i] for i < count. */
    static void addTo (float* output, const float* a, int count) noexcept;
};
