/*
 * Provides the float overloads of separate and combine. When the processor check allows AVX2, a
 * vector loop first handles whole groups of eight bins and the header's scalar templates then do
 * the rest. Each vector loop returns the first bin it left undone, and that bin becomes the
 * template's start, so one call always covers first .. end - 1. The vector loops compute the same
 * expressions as the templates. They pair bins k .. k+7 with bins m-k .. m-k-7 by loading the
 * mirrored eight in ascending order and reversing them.
 */
#include "platform/fft/SpectrumPairPass.h"

#include "platform/processor/ProcessorPaths.h"

#include <immintrin.h>

namespace
{
    // ---- the same with AVX2, eight bins per step ----

    __attribute__ ((target ("avx2"))) inline __m256 reversed (__m256 values) noexcept
    {
        // Reverses all eight floats across both 128-bit halves; this cross-lane permute is an AVX2
        // instruction.
        return _mm256_permutevar8x32_ps (values, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
    }

    /** Eight complex values from interleaved storage into real and imaginary vectors, in order. */
    __attribute__ ((target ("avx2"))) inline void deinterleave (const float* values, __m256& real, __m256& imaginary) noexcept
    {
        const __m256 low = _mm256_loadu_ps (values), high = _mm256_loadu_ps (values + 8);
        // For floats r0 i0 .. r7 i7 the shuffle works within each half and leaves r0 r1 r4 r5 | r2
        // r3 r6 r7. The 64-bit permute 0xd8 then swaps the middle pairs to give r0 .. r7. The
        // imaginary line does the same with the odd floats.
        real = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (low, high, 0x88)), 0xd8));
        imaginary = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (low, high, 0xdd)), 0xd8));
    }

    // The target attribute lets this function use AVX2 without building the whole file for it, so
    // it may run only after the processor check in separate.
    __attribute__ ((target ("avx2")))
    std::size_t separateAvx2 (const fftwf_complex* spectrum, const float* cosines, const float* sines,
                              float* real, float* imaginary, std::size_t m, std::size_t first, std::size_t end) noexcept
    {
        const auto* z = reinterpret_cast<const float*> (spectrum);
        const __m256 half = _mm256_set1_ps (0.5f);
        std::size_t k = first;
        for (; k + 8 <= end; k += 8)
        {
            __m256 ar, ai, br, bi;
            deinterleave (z + 2 * k, ar, ai);
            // With k + 8 <= end <= m, the lowest mirrored bin m - k - 7 is at least m - end + 1 >=
            // 1, so this load never reaches z[0].
            deinterleave (z + 2 * (m - k - 7), br, bi);   // bins m-k-7 .. m-k, reversed below
            br = reversed (br);
            bi = reversed (bi);

            const __m256 sumReal = _mm256_add_ps (ar, br), sumImaginary = _mm256_sub_ps (ai, bi);
            const __m256 differenceReal = _mm256_sub_ps (ar, br), differenceImaginary = _mm256_add_ps (ai, bi);
            const __m256 c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
            // The products are summed before sumReal is added, unlike the template's left-to-right
            // order, so a bin may differ from the scalar result in its last bits.
            const __m256 re = _mm256_add_ps (sumReal, _mm256_add_ps (_mm256_mul_ps (c, differenceImaginary), _mm256_mul_ps (s, differenceReal)));
            const __m256 im = _mm256_sub_ps (_mm256_add_ps (sumImaginary, _mm256_mul_ps (s, differenceImaginary)), _mm256_mul_ps (c, differenceReal));
            _mm256_storeu_ps (real + k, _mm256_mul_ps (half, re));
            _mm256_storeu_ps (imaginary + k, _mm256_mul_ps (half, im));
        }
        // Example: first 1 and end 20 run k = 1 and 9 and stop at 17; the template then does bins
        // 17 .. 19.
        return k;
    }

    __attribute__ ((target ("avx2")))
    std::size_t combineAvx2 (const float* real, const float* imaginary, const float* cosines, const float* sines,
                             fftwf_complex* spectrum, float scale, std::size_t m, std::size_t first, std::size_t end) noexcept
    {
        auto* z = reinterpret_cast<float*> (spectrum);
        const __m256 factor = _mm256_set1_ps (scale);
        std::size_t k = first;
        for (; k + 8 <= end; k += 8)
        {
            const __m256 ar = _mm256_loadu_ps (real + k), ai = _mm256_loadu_ps (imaginary + k);
            const __m256 br = reversed (_mm256_loadu_ps (real + m - k - 7)), bi = reversed (_mm256_loadu_ps (imaginary + m - k - 7));

            const __m256 sumReal = _mm256_add_ps (ar, br), sumImaginary = _mm256_sub_ps (ai, bi);
            const __m256 differenceReal = _mm256_sub_ps (ar, br), differenceImaginary = _mm256_add_ps (ai, bi);
            const __m256 c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
            const __m256 re = _mm256_sub_ps (sumReal, _mm256_sub_ps (_mm256_mul_ps (differenceImaginary, c), _mm256_mul_ps (differenceReal, s)));
            const __m256 im = _mm256_add_ps (sumImaginary, _mm256_add_ps (_mm256_mul_ps (differenceReal, c), _mm256_mul_ps (differenceImaginary, s)));

            const __m256 reals = _mm256_mul_ps (re, factor), imaginaries = _mm256_mul_ps (im, factor);
            // Unpacking works within each half, giving re0 im0 re1 im1 | re4 im4 re5 im5 and re2
            // im2 re3 im3 | re6 im6 re7 im7. The two 128-bit permutes join the halves into bins k
            // .. k+3 and k+4 .. k+7 in interleaved order.
            const __m256 low = _mm256_unpacklo_ps (reals, imaginaries), high = _mm256_unpackhi_ps (reals, imaginaries);
            _mm256_storeu_ps (z + 2 * k, _mm256_permute2f128_ps (low, high, 0x20));
            _mm256_storeu_ps (z + 2 * k + 8, _mm256_permute2f128_ps (low, high, 0x31));
        }
        return k;
    }

}

void SpectrumPairPass::separate (const fftwf_complex* z, const float* cosines, const float* sines,
                                 float* real, float* imaginary, std::size_t m, std::size_t first, std::size_t end) noexcept
{
    const std::size_t done = ProcessorPaths::canRun (ProcessorPath::avx2) ? separateAvx2 (z, cosines, sines, real, imaginary, m, first, end)
                                                                          : first;
    separate<float, fftwf_complex> (z, cosines, sines, real, imaginary, m, done, end);
}

void SpectrumPairPass::combine (const float* real, const float* imaginary, const float* cosines, const float* sines,
                                fftwf_complex* z, float scale, std::size_t m, std::size_t first, std::size_t end) noexcept
{
    const std::size_t done = ProcessorPaths::canRun (ProcessorPath::avx2) ? combineAvx2 (real, imaginary, cosines, sines, z, scale, m, first, end)
                                                                          : first;
    combine<float, fftwf_complex> (real, imaginary, cosines, sines, z, scale, m, done, end);
}
