#include "dsp/convolution/SampleArrays.h"

#include <emmintrin.h>

void SampleArrays::add (const float* a, const float* b, float* output, int count) noexcept
{
    int i = 0;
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

void SampleArrays::addTo (float* output, const float* a, int count) noexcept
{
    add (output, a, output, count);
}
