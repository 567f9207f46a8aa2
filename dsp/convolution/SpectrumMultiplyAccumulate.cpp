#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <immintrin.h>

// The vector paths keep four accumulators per vector of bins, the two real and the two
// imaginary products apart: consecutive partitions then do not wait on one another's additions,
// and lane 0 of the first vector ends with exactly the two real sums the packed bin 0 needs.

namespace
{
    struct Partition
    {
        const float* ar;
        const float* ai;
        const float* br;
        const float* bi;
    };

    inline Partition partitionAt (const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                  int count, int newest, int i, int bin) noexcept
    {
        int j = newest + i;
        if (j >= count)
            j -= count;

        return { responses[i].real() + bin, responses[i].imaginary() + bin, inputs[j].real() + bin, inputs[j].imaginary() + bin };
    }

    // ---- one bin at a time: short spectra ----

    void sumPartitionsScalar (float* sumReal, float* sumImaginary,
                                   const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                   int count, int newest, int first, int bins) noexcept
    {
        for (int bin = 0; bin < bins; ++bin)
        {
            float realA = 0, realB = 0, imagA = 0, imagB = 0;
            for (int i = first; i < count; ++i)
            {
                const auto p = partitionAt (responses, inputs, count, newest, i, bin);
                realA += *p.ar * *p.br;
                realB += *p.ai * *p.bi;
                imagA += *p.ar * *p.bi;
                imagB += *p.ai * *p.br;
            }

            sumReal[bin] = bin == 0 ? realA : realA - realB;
            sumImaginary[bin] = bin == 0 ? realB : imagA + imagB;
        }
    }

    void addProductScalar (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                           const float* ar, const float* ai, const float* br, const float* bi, int first, int bins) noexcept
    {
        for (int bin = first; bin < bins; ++bin)
        {
            if (bin == 0)
            {
                outReal[0] = sumReal[0] + ar[0] * br[0];
                outImaginary[0] = sumImaginary[0] + ai[0] * bi[0];
                continue;
            }

            outReal[bin] = sumReal[bin] + (ar[bin] * br[bin] - ai[bin] * bi[bin]);
            outImaginary[bin] = sumImaginary[bin] + (ar[bin] * bi[bin] + ai[bin] * br[bin]);
        }
    }

    // ---- baseline: SSE2, eight bins per step ----

    void sumPartitionsSse2 (float* sumReal, float* sumImaginary,
                                 const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                 int count, int newest, int first, int vectorBins) noexcept
    {
        for (int bin = 0; bin < vectorBins; bin += 8)
        {
            __m128 realA[2] = { _mm_setzero_ps(), _mm_setzero_ps() }, realB[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
            __m128 imagA[2] = { _mm_setzero_ps(), _mm_setzero_ps() }, imagB[2] = { _mm_setzero_ps(), _mm_setzero_ps() };

            for (int i = first; i < count; ++i)
            {
                const auto p = partitionAt (responses, inputs, count, newest, i, bin);
                for (int v = 0; v < 2; ++v)
                {
                    const __m128 aReal = _mm_load_ps (p.ar + 4 * v), aImag = _mm_load_ps (p.ai + 4 * v);
                    const __m128 bReal = _mm_load_ps (p.br + 4 * v), bImag = _mm_load_ps (p.bi + 4 * v);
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

            if (bin == 0)
            {
                sumReal[0] = _mm_cvtss_f32 (realA[0]);
                sumImaginary[0] = _mm_cvtss_f32 (realB[0]);
            }
        }
    }

    void addProductSse2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                         const float* ar, const float* ai, const float* br, const float* bi, int vectorBins) noexcept
    {
        for (int bin = 0; bin < vectorBins; bin += 4)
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
    void sumPartitionsAvx2 (float* sumReal, float* sumImaginary,
                                 const SplitComplexBuffer* responses, const SplitComplexBuffer* inputs,
                                 int count, int newest, int first, int vectorBins) noexcept
    {
        for (int bin = 0; bin < vectorBins; bin += 16)
        {
            __m256 realA[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, realB[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };
            __m256 imagA[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() }, imagB[2] = { _mm256_setzero_ps(), _mm256_setzero_ps() };

            for (int i = first; i < count; ++i)
            {
                const auto p = partitionAt (responses, inputs, count, newest, i, bin);
                for (int v = 0; v < 2; ++v)
                {
                    const __m256 aReal = _mm256_load_ps (p.ar + 8 * v), aImag = _mm256_load_ps (p.ai + 8 * v);
                    const __m256 bReal = _mm256_load_ps (p.br + 8 * v), bImag = _mm256_load_ps (p.bi + 8 * v);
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

            if (bin == 0)
            {
                sumReal[0] = _mm256_cvtss_f32 (realA[0]);
                sumImaginary[0] = _mm256_cvtss_f32 (realB[0]);
            }
        }
    }

    __attribute__ ((target ("avx2,fma")))
    void addProductAvx2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                         const float* ar, const float* ai, const float* br, const float* bi, int vectorBins) noexcept
    {
        for (int bin = 0; bin < vectorBins; bin += 8)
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

void SpectrumMultiplyAccumulate::pack (SplitComplexBuffer& spectrum, int bins) noexcept
{
    spectrum.imaginary()[0] = spectrum.real()[bins];
}

void SpectrumMultiplyAccumulate::unpack (SplitComplexBuffer& spectrum, int bins) noexcept
{
    spectrum.real()[bins] = spectrum.imaginary()[0];
    spectrum.imaginary()[0] = 0.0f;
    spectrum.imaginary()[bins] = 0.0f;
}

void SpectrumMultiplyAccumulate::sumPartitions (SplitComplexBuffer& sum,
                                                const SplitComplexBuffer* responses,
                                                const SplitComplexBuffer* inputs,
                                                int count,
                                                int newest,
                                                int first,
                                                int bins,
                                                Path path) noexcept
{
    // Spectra of power-of-two transforms are either whole vectors (16 bins or more) or short.
    if (bins % 16 != 0)
    {
        sumPartitionsScalar (sum.real(), sum.imaginary(), responses, inputs, count, newest, first, bins);
        return;
    }

    auto* kernel = path == Path::avx2 ? sumPartitionsAvx2 : sumPartitionsSse2;
    kernel (sum.real(), sum.imaginary(), responses, inputs, count, newest, first, bins);
}

void SpectrumMultiplyAccumulate::addProduct (SplitComplexBuffer& output,
                                             const SplitComplexBuffer& sum,
                                             const SplitComplexBuffer& a,
                                             const SplitComplexBuffer& b,
                                             int bins,
                                             Path path) noexcept
{
    const int vectorBins = bins / 8 * 8;
    if (vectorBins > 0)
    {
        auto* kernel = path == Path::avx2 ? addProductAvx2 : addProductSse2;
        kernel (output.real(), output.imaginary(), sum.real(), sum.imaginary(),
                a.real(), a.imaginary(), b.real(), b.imaginary(), vectorBins);
    }

    // Bin 0 is always rewritten here: the vectors treated it as complex.
    addProductScalar (output.real(), output.imaginary(), sum.real(), sum.imaginary(),
                      a.real(), a.imaginary(), b.real(), b.imaginary(), 0, 1);
    addProductScalar (output.real(), output.imaginary(), sum.real(), sum.imaginary(),
                      a.real(), a.imaginary(), b.real(), b.imaginary(), vectorBins > 0 ? vectorBins : 1, bins);
}
