/*
 * Adds float arrays element by element, choosing at each call between an AVX-512 loop and an SSE2
 * loop. The two-argument add asks ProcessorPaths which one the processor can run, and addTo routes
 * through it with output also serving as an input.
 */
#include "dsp/convolution/SampleArrays.h"

#include "platform/processor/ProcessorPaths.h"

#include <immintrin.h>

namespace
{
    void addSse2 (const float* a, const float* b, float* output, int count) noexcept
    {
        int i = 0;
        // Eight samples a pass, as two independent vectors; the scalar loop below finishes the
        // zero to seven left over.
        for (; i + 8 <= count; i += 8)
        {
            const __m128 low = _mm_add_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i));
            const __m128 high = _mm_add_ps (_mm_loadu_ps (a + i + 4), _mm_loadu_ps (b + i + 4));
            _mm_storeu_ps (output + i, low);
            _mm_storeu_ps (output + i + 4, high);
        }

        for (; i < count; ++i)
            output[i] = a[i] + b[i];
    }

    // Sixteen samples a vector and a masked one for the rest: a short piece of a block costs one
    // vector, not a loop of single samples.
    __attribute__ ((target ("avx512f")))
    void addAvx512 (const float* a, const float* b, float* output, int count) noexcept
    {
        int i = 0;
#pragma GCC unroll 2
        for (; i + 16 <= count; i += 16)
            _mm512_storeu_ps (output + i, _mm512_add_ps (_mm512_loadu_ps (a + i), _mm512_loadu_ps (b + i)));

        if (i < count)
        {
            // Here 1 to 15 samples remain, so the shift stays in range: with 5 left the mask is
            // 0b11111, lanes 0-4. Masked loads zero the other lanes and touch nothing past count.
            const auto rest = static_cast<__mmask16> ((1u << (count - i)) - 1);
            _mm512_mask_storeu_ps (output + i, rest, _mm512_add_ps (_mm512_maskz_loadu_ps (rest, a + i), _mm512_maskz_loadu_ps (rest, b + i)));
        }
    }
}

bool SampleArrays::hasAvx512() noexcept
{
    return ProcessorPaths::canRun (ProcessorPath::avx512);
}

void SampleArrays::add (const float* a, const float* b, float* output, int count, bool avx512) noexcept
{
    if (avx512)
        addAvx512 (a, b, output, count);
    else
        addSse2 (a, b, output, count);
}

void SampleArrays::add (const float* a, const float* b, float* output, int count) noexcept
{
    add (a, b, output, count, hasAvx512());
}

void SampleArrays::addTo (float* output, const float* a, int count) noexcept
{
    // Each index is read before it is written, so output may also be an input.
    add (output, a, output, count);
}
