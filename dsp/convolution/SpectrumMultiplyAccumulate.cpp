#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <immintrin.h>

// Both paths keep four accumulators per vector of bins (the two real and the two imaginary
// products apart) so that consecutive partitions do not wait on one another's additions.

namespace
{
    // ---- baseline: SSE2, eight bins per step ----

    void sumOlderPartitionsSse2 (float* sumReal, float* sumImaginary,
                                 const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                 int count, int newest, int bins) noexcept
    {
        for (int bin = 0; bin < bins; bin += 8)
        {
            __m128 realA[2] = { _mm_setzero_ps(), _mm_setzero_ps() }, realB[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
            __m128 imagA[2] = { _mm_setzero_ps(), _mm_setzero_ps() }, imagB[2] = { _mm_setzero_ps(), _mm_setzero_ps() };

            for (int i = 1; i < count; ++i)
            {
                int j = newest + i;
                if (j >= count)
                    j -= count;

                const float* ar = responses[i].real() + bin;
                const float* ai = responses[i].imaginary() + bin;
                const float* br = inputs[j].real() + bin;
                const float* bi = inputs[j].imaginary() + bin;

                for (int v = 0; v < 2; ++v)
                {
                    const __m128 aReal = _mm_load_ps (ar + 4 * v), aImag = _mm_load_ps (ai + 4 * v);
                    const __m128 bReal = _mm_load_ps (br + 4 * v), bImag = _mm_load_ps (bi + 4 * v);
                    realA[v] = _mm_add_ps (realA[v], _mm_mul_ps (aReal, bReal));
                    realB[v] = _mm_add_ps (realB[v], _mm_mul_ps (aImag, bImag));
                    imagA[v] = _mm_add_ps (imagA[v], _mm_mul_ps (aReal, bImag));
                    imagB[v] = _mm_add_ps (imagB[v], _mm_mul_ps (aImag, bReal));
                }
            }

            for (int v = 0; v < 2; ++v)
            {
                _mm_store_ps (sumReal + bin + 4 * v, _mm_sub_ps (realA[v], realB[v]));
                _mm_store_ps (sumImaginary + bin + 4 * v, _mm_add_ps (imagA[v], imagB[v]));
            }
        }
    }

    void addProductSse2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                         const float* ar, const float* ai, const float* br, const float* bi, int bins) noexcept
    {
        for (int bin = 0; bin < bins; bin += 4)
        {
            const __m128 aReal = _mm_load_ps (ar + bin), aImag = _mm_load_ps (ai + bin);
            const __m128 bReal = _mm_load_ps (br + bin), bImag = _mm_load_ps (bi + bin);
            const __m128 real = _mm_sub_ps (_mm_mul_ps (aReal, bReal), _mm_mul_ps (aImag, bImag));
            const __m128 imag = _mm_add_ps (_mm_mul_ps (aReal, bImag), _mm_mul_ps (aImag, bReal));
            _mm_store_ps (outReal + bin, _mm_add_ps (_mm_load_ps (sumReal + bin), real));
            _mm_store_ps (outImaginary + bin, _mm_add_ps (_mm_load_ps (sumImaginary + bin), imag));
        }
    }

    // ---- AVX2 with FMA: sixteen bins per step ----

    __attribute__ ((target ("avx2,fma")))
    void sumOlderPartitionsAvx2 (float* sumReal, float* sumImaginary,
                                 const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                 int count, int newest, int bins) noexcept
    {
        for (int bin = 0; bin < bins; bin += 16)
        {
            __m256 realA[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, realB[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
            __m256 imagA[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, imagB[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };

            for (int i = 1; i < count; ++i)
            {
                int j = newest + i;
                if (j >= count)
                    j -= count;

                const float* ar = responses[i].real() + bin;
                const float* ai = responses[i].imaginary() + bin;
                const float* br = inputs[j].real() + bin;
                const float* bi = inputs[j].imaginary() + bin;

                for (int v = 0; v < 2; ++v)
                {
                    const __m256 aReal = _mm256_load_ps (ar + 8 * v), aImag = _mm256_load_ps (ai + 8 * v);
                    const __m256 bReal = _mm256_load_ps (br + 8 * v), bImag = _mm256_load_ps (bi + 8 * v);
                    realA[v] = _mm256_fmadd_ps (aReal, bReal, realA[v]);
                    realB[v] = _mm256_fmadd_ps (aImag, bImag, realB[v]);
                    imagA[v] = _mm256_fmadd_ps (aReal, bImag, imagA[v]);
                    imagB[v] = _mm256_fmadd_ps (aImag, bReal, imagB[v]);
                }
            }

            for (int v = 0; v < 2; ++v)
            {
                _mm256_store_ps (sumReal + bin + 8 * v, _mm256_sub_ps (realA[v], realB[v]));
                _mm256_store_ps (sumImaginary + bin + 8 * v, _mm256_add_ps (imagA[v], imagB[v]));
            }
        }
    }

    __attribute__ ((target ("avx2,fma")))
    void addProductAvx2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                         const float* ar, const float* ai, const float* br, const float* bi, int bins) noexcept
    {
        for (int bin = 0; bin < bins; bin += 8)
        {
            const __m256 aReal = _mm256_load_ps (ar + bin), aImag = _mm256_load_ps (ai + bin);
            const __m256 bReal = _mm256_load_ps (br + bin), bImag = _mm256_load_ps (bi + bin);
            const __m256 real = _mm256_fnmadd_ps (aImag, bImag, _mm256_fmadd_ps (aReal, bReal, _mm256_load_ps (sumReal + bin)));
            const __m256 imag = _mm256_fmadd_ps (aImag, bReal, _mm256_fmadd_ps (aReal, bImag, _mm256_load_ps (sumImaginary + bin)));
            _mm256_store_ps (outReal + bin, real);
            _mm256_store_ps (outImaginary + bin, imag);
        }
    }

    bool cpuHasAvx2AndFma() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
}

bool SpectrumMultiplyAccumulate::isSupported (Path path) noexcept
{
    static const bool avx2 = cpuHasAvx2AndFma();
    return path == Path::baseline || avx2;
}

SpectrumMultiplyAccumulate::Path SpectrumMultiplyAccumulate::fastestPath() noexcept
{
    return isSupported (Path::avx2) ? Path::avx2 : Path::baseline;
}

void SpectrumMultiplyAccumulate::sumOlderPartitions (SplitComplexBuffer& sum,
                                                     const SplitComplexBuffer* responses,
                                                     const SplitComplexBuffer* inputs,
                                                     int count,
                                                     int newest,
                                                     Path path) noexcept
{
    if (path == Path::avx2)
        sumOlderPartitionsAvx2 (sum.real(), sum.imaginary(), responses, inputs, count, newest, sum.getPaddedSize());
    else
        sumOlderPartitionsSse2 (sum.real(), sum.imaginary(), responses, inputs, count, newest, sum.getPaddedSize());
}

void SpectrumMultiplyAccumulate::addProduct (SplitComplexBuffer& output,
                                             const SplitComplexBuffer& sum,
                                             const SplitComplexBuffer& a,
                                             const SplitComplexBuffer& b,
                                             Path path) noexcept
{
    auto* kernel = path == Path::avx2 ? addProductAvx2 : addProductSse2;
    kernel (output.real(), output.imaginary(), sum.real(), sum.imaginary(),
            a.real(), a.imaginary(), b.real(), b.imaginary(), output.getPaddedSize());
}
