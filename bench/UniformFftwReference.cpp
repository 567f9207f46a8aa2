// Compiled twice: UNIFORM_FFTW_REFERENCE_MAKER and UNIFORM_FFTW_REFERENCE_CHECKER name the maker
// and the checker of each build, and UNIFORM_FFTW_REFERENCE_AVX2 chooses the instruction set of the
// timed code. That code takes AVX2 and FMA from target attributes, not from flags for the whole
// file: the inline functions the file shares with the rest of the program (the standard library's)
// would then be emitted in AVX2 form too, and the linker may keep that copy for baseline callers.

#include "UniformFftwReference.h"

#include <fftw3.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
    constexpr int lanes = 8;        // bins per vector
    constexpr int chunkVectors = 4; // vectors of bins held in accumulators over all partitions

    /** Split spectra of a number of partitions, each padded to whole vectors and starting on a
        64-byte boundary: real parts, then imaginary parts, of each partition in turn. */
    struct SplitSpectra
    {
        int stride = 0;
        float* values = nullptr;

        SplitSpectra (int partitions, int bins)
            : stride ((bins + 15) / 16 * 16),
              values (static_cast<float*> (std::aligned_alloc (64, sizeof (float) * 2 * static_cast<std::size_t> (stride) * static_cast<std::size_t> (partitions))))
        {
            std::memset (values, 0, sizeof (float) * 2 * static_cast<std::size_t> (stride) * static_cast<std::size_t> (partitions));
        }

        ~SplitSpectra() { std::free (values); }
        SplitSpectra (const SplitSpectra&) = delete;
        SplitSpectra& operator= (const SplitSpectra&) = delete;

        float* real (int partition) const { return values + 2 * static_cast<std::size_t> (stride) * static_cast<std::size_t> (partition); }
        float* imaginary (int partition) const { return real (partition) + stride; }

        void store (int partition, const fftwf_complex* spectrum, int bins) const
        {
            float* re = real (partition);
            float* im = imaginary (partition);
            for (int k = 0; k < bins; ++k)
            {
                re[k] = spectrum[k][0];
                im[k] = spectrum[k][1];
            }
        }
    };

    /** sum = the sum over p of responses p times inputs (newest + p) mod P, over stride bins:
        partitions whose input slots follow one another come in at most two runs. */
    struct Run
    {
        int firstResponse, firstInput, count;
    };

#if UNIFORM_FFTW_REFERENCE_AVX2
 #define TIMED_CODE_TARGET __attribute__ ((target ("avx2,fma")))

    /** A chunk of V vectors of bins, its real and imaginary sums in registers over the runs. */
    template <int V>
    TIMED_CODE_TARGET void sumChunk (float* sumReal, float* sumImaginary, const SplitSpectra& responses, const SplitSpectra& inputs,
                                     const Run* runs, int runCount, int firstBin)
    {
        __m256 real[V], imaginary[V];
        for (int v = 0; v < V; ++v)
            real[v] = imaginary[v] = _mm256_setzero_ps();

        const std::size_t step = 2 * static_cast<std::size_t> (inputs.stride);
        for (int r = 0; r < runCount; ++r)
        {
            const float* h = responses.real (runs[r].firstResponse) + firstBin;
            const float* x = inputs.real (runs[r].firstInput) + firstBin;
            const int imaginaryOffset = inputs.stride;
            for (int p = 0; p < runs[r].count; ++p, h += step, x += step)
            {
                for (int v = 0; v < V; ++v)
                {
                    __m256 xr = _mm256_load_ps (x + v * lanes), xi = _mm256_load_ps (x + imaginaryOffset + v * lanes);
                    __m256 hr = _mm256_load_ps (h + v * lanes), hi = _mm256_load_ps (h + imaginaryOffset + v * lanes);
                    // Each value once into a register: GCC would fold the response's into both of
                    // its multiply-adds and load it twice, 24 loads for 16 multiply-adds.
                    asm ("" : "+x" (xr), "+x" (xi), "+x" (hr), "+x" (hi));
                    real[v] = _mm256_fmadd_ps (xr, hr, real[v]);
                    real[v] = _mm256_fnmadd_ps (xi, hi, real[v]);
                    imaginary[v] = _mm256_fmadd_ps (xr, hi, imaginary[v]);
                    imaginary[v] = _mm256_fmadd_ps (xi, hr, imaginary[v]);
                }
            }
        }

        for (int v = 0; v < V; ++v)
        {
            _mm256_store_ps (sumReal + firstBin + v * lanes, real[v]);
            _mm256_store_ps (sumImaginary + firstBin + v * lanes, imaginary[v]);
        }
    }

    TIMED_CODE_TARGET __attribute__ ((noinline))
    void multiplyAccumulate (float* sumReal, float* sumImaginary, const SplitSpectra& responses, const SplitSpectra& inputs,
                             const Run* runs, int runCount)
    {
        int bin = 0;
        for (; bin + chunkVectors * lanes <= inputs.stride; bin += chunkVectors * lanes)
            sumChunk<chunkVectors> (sumReal, sumImaginary, responses, inputs, runs, runCount, bin);
        for (; bin < inputs.stride; bin += 2 * lanes)
            sumChunk<2> (sumReal, sumImaginary, responses, inputs, runs, runCount, bin);
    }
#else
 #define TIMED_CODE_TARGET

    __attribute__ ((noinline))
    void multiplyAccumulate (float* sumReal, float* sumImaginary, const SplitSpectra& responses, const SplitSpectra& inputs,
                             const Run* runs, int runCount)
    {
        const int bins = inputs.stride;
        std::fill (sumReal, sumReal + bins, 0.0f);
        std::fill (sumImaginary, sumImaginary + bins, 0.0f);
        for (int r = 0; r < runCount; ++r)
        {
            for (int p = 0; p < runs[r].count; ++p)
            {
                const float* __restrict hr = responses.real (runs[r].firstResponse + p);
                const float* __restrict hi = responses.imaginary (runs[r].firstResponse + p);
                const float* __restrict xr = inputs.real (runs[r].firstInput + p);
                const float* __restrict xi = inputs.imaginary (runs[r].firstInput + p);
                float* __restrict real = sumReal;
                float* __restrict imaginary = sumImaginary;
                for (int k = 0; k < bins; ++k)
                {
                    real[k] += xr[k] * hr[k] - xi[k] * hi[k];
                    imaginary[k] += xr[k] * hi[k] + xi[k] * hr[k];
                }
            }
        }
    }
#endif

    /** The runs of a ring of P partitions whose newest input is in slot newest. */
    int ringRuns (int newest, int partitions, Run* runs)
    {
        const int first = partitions - newest;   // responses 0 .. first - 1 meet inputs newest .. P - 1
        runs[0] = { 0, newest, first };
        if (first == partitions)
            return 1;
        runs[1] = { first, 0, partitions - first };
        return 2;
    }

    class Convolver final : public UniformFftwReference
    {
    public:
        Convolver (const std::vector<float>& response, int blockSize)
            : size (blockSize),
              bins (blockSize + 1),
              partitions ((static_cast<int> (response.size()) + blockSize - 1) / blockSize),
              time (fftwf_alloc_real (2 * static_cast<std::size_t> (blockSize))),
              spectrum (fftwf_alloc_complex (static_cast<std::size_t> (bins))),
              inputs (partitions, bins),
              filters (partitions, bins),
              sum (1, bins),
              overlap (static_cast<std::size_t> (blockSize), 0.0f)
        {
            forward = fftwf_plan_dft_r2c_1d (2 * size, time, spectrum, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (2 * size, spectrum, time, FFTW_MEASURE);

            const float scale = 1.0f / static_cast<float> (2 * size);
            for (int p = 0; p < partitions; ++p)
            {
                std::fill (time, time + 2 * size, 0.0f);
                const int start = p * size;
                const int count = std::min (size, static_cast<int> (response.size()) - start);
                for (int i = 0; i < count; ++i)
                    time[i] = response[static_cast<std::size_t> (start + i)] * scale;
                fftwf_execute (forward);
                filters.store (p, spectrum, bins);
            }
        }

        ~Convolver() override
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
            fftwf_free (time);
            fftwf_free (spectrum);
        }

        TIMED_CODE_TARGET void process (const float* input, float* output) override
        {
            std::memcpy (time, input, sizeof (float) * static_cast<std::size_t> (size));
            std::fill (time + size, time + 2 * size, 0.0f);
            fftwf_execute (forward);
            inputs.store (newest, spectrum, bins);

            Run runs[2];
            multiplyAccumulate (sum.real (0), sum.imaginary (0), filters, inputs, runs, ringRuns (newest, partitions, runs));

            const float* real = sum.real (0);
            const float* imaginary = sum.imaginary (0);
            for (int k = 0; k < bins; ++k)
            {
                spectrum[k][0] = real[k];
                spectrum[k][1] = imaginary[k];
            }
            fftwf_execute (inverse);
            for (int i = 0; i < size; ++i)
            {
                output[i] = time[i] + overlap[static_cast<std::size_t> (i)];
                overlap[static_cast<std::size_t> (i)] = time[size + i];
            }

            newest = (newest == 0 ? partitions : newest) - 1;
        }

    private:
        int size, bins, partitions, newest = 0;
        float* time;
        fftwf_complex* spectrum;
        SplitSpectra inputs, filters, sum;
        std::vector<float> overlap;
        fftwf_plan forward, inverse;
    };
}

std::unique_ptr<UniformFftwReference> UNIFORM_FFTW_REFERENCE_MAKER (const std::vector<float>& response, int blockSize)
{
    return std::make_unique<Convolver> (response, blockSize);
}

double UNIFORM_FFTW_REFERENCE_CHECKER()
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    double largestError = 0;
    for (int partitions : { 1, 2, 3, 7, 40 })
    {
        for (int bins : { 17, 33, 129, 1025 })
        {
            // The same values as interleaved complex spectra, for the plain loop.
            std::vector<fftwf_complex> responses (static_cast<std::size_t> (partitions * bins)), inputs (responses.size());
            SplitSpectra splitResponses (partitions, bins), splitInputs (partitions, bins), sum (1, bins);
            for (auto* spectra : { &responses, &inputs })
                for (auto& bin : *spectra)
                    bin[0] = value (random), bin[1] = value (random);
            for (int p = 0; p < partitions; ++p)
            {
                splitResponses.store (p, responses.data() + p * bins, bins);
                splitInputs.store (p, inputs.data() + p * bins, bins);
            }

            for (int newest = 0; newest < partitions; ++newest)
            {
                Run runs[2];
                multiplyAccumulate (sum.real (0), sum.imaginary (0), splitResponses, splitInputs, runs, ringRuns (newest, partitions, runs));

                double largestSum = 0, error = 0;
                for (int k = 0; k < bins; ++k)
                {
                    double real = 0, imaginary = 0;
                    for (int p = 0; p < partitions; ++p)
                    {
                        const auto& x = inputs[static_cast<std::size_t> (((newest + p) % partitions) * bins + k)];
                        const auto& h = responses[static_cast<std::size_t> (p * bins + k)];
                        real += double (x[0]) * h[0] - double (x[1]) * h[1];
                        imaginary += double (x[0]) * h[1] + double (x[1]) * h[0];
                    }
                    largestSum = std::max ({ largestSum, std::abs (real), std::abs (imaginary) });
                    error = std::max ({ error, std::abs (sum.real (0)[k] - real), std::abs (sum.imaginary (0)[k] - imaginary) });
                }
                largestError = std::max (largestError, error / largestSum);
            }
        }
    }
    return largestError;
}
