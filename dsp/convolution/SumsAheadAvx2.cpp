#include "dsp/convolution/SumsAheadAvx2.h"

#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <immintrin.h>

// Sixteen registers hold eight sums of eight bins, two for each block ahead, beside one input and
// one response: four blocks ahead take half a chunk at a time, and the second half finds the
// chunk's lines in the nearest cache; two take a whole chunk, so that eight sums are still in
// flight to cover the latency of the multiply-adds. The AVX-512 walk's three multiply-adds per
// product need three sums per block and the terms c + d and d - c: in sixteen registers they are
// recomputed or reloaded at every product, which costs more than the multiply-add saved.

namespace
{
    constexpr int chunkBins = PartitionedSpectra::chunkBins;
    constexpr int chunkValues = PartitionedSpectra::chunkValues;
    constexpr int vectorBins = 8;

    /** Where input k of a chunk-major ring lies from its chunk's start. */
    inline std::size_t slotOffset (int newest, int k, int partitions) noexcept
    {
        const int slot = newest + k < partitions ? newest + k : newest + k - partitions;
        return static_cast<std::size_t> (slot) * chunkValues;
    }

    /** Some vectors of an input chunk as their products take them: real times the response's real
        and imaginary parts, imaginary likewise, and forImaginary times the response's imaginary
        part into the imaginary sum. In the vector that packs bin 0, lane 0 holds no imaginary
        value and forImaginary the Nyquist bin there, so that the real sum adds the products of
        the DC bins and the imaginary sum those of the Nyquist bins. */
    template <int vectors>
    struct InputTerms
    {
        __m256 real[vectors], imaginary[vectors], forImaginary[vectors];
    };

    template <int vectors, bool binZero>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline InputTerms<vectors> inputTerms (const float* x) noexcept
    {
        InputTerms<vectors> terms;
#pragma GCC unroll 2
        for (int v = 0; v < vectors; ++v)
        {
            __m256 real = _mm256_load_ps (x + v * vectorBins), imaginary = _mm256_load_ps (x + chunkBins + v * vectorBins);

            // Each value serves every sum: held in registers, it is loaded once. Left to itself,
            // GCC folds it into each product as a memory operand.
            __asm__ ("" : "+x"(real), "+x"(imaginary));
            const bool packed = binZero && v == 0;
            terms.real[v] = real;
            terms.imaginary[v] = packed ? _mm256_blend_ps (imaginary, _mm256_setzero_ps(), 1) : imaginary;
            terms.forImaginary[v] = packed ? _mm256_blend_ps (real, imaginary, 1) : real;
        }
        return terms;
    }

    /** The real and imaginary sums of some vectors of a chunk. */
    template <int vectors>
    struct Sums
    {
        __m256 real[vectors], imaginary[vectors];
    };

    /** Adds the product of an input with a response, chunk-major at h. */
    template <int vectors>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void accumulate (Sums<vectors>& sums, const InputTerms<vectors>& x, const float* h) noexcept
    {
#pragma GCC unroll 2
        for (int v = 0; v < vectors; ++v)
        {
            __m256 real = _mm256_load_ps (h + v * vectorBins), imaginary = _mm256_load_ps (h + chunkBins + v * vectorBins);
            __asm__ ("" : "+x"(real), "+x"(imaginary));
            sums.real[v] = _mm256_fnmadd_ps (x.imaginary[v], imaginary, _mm256_fmadd_ps (x.real[v], real, sums.real[v]));
            sums.imaginary[v] = _mm256_fmadd_ps (x.imaginary[v], real, _mm256_fmadd_ps (x.forImaginary[v], imaginary, sums.imaginary[v]));
        }
    }

    /** The sums of the next L = blocks blocks in some vectors of a chunk, the block s + 1 ahead
        pairing input k with partition k + 1 + s: each input, once loaded, serves all L sums, and
        each response is read from the nearest cache by the L inputs that meet it. responses and
        inputs point at these vectors of the chunk of partition and slot 0; bins is where they
        start in a sum. */
    template <int blocks, int vectors, bool binZero>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void sumAheadInVectors (const float* responses, const float* inputs, int partitions, int newest,
                                   float* const* real, float* const* imaginary, std::size_t bins) noexcept
    {
        Sums<vectors> sums[blocks];
#pragma GCC unroll 4
        for (int s = 0; s < blocks; ++s)
#pragma GCC unroll 2
            for (int v = 0; v < vectors; ++v)
                sums[s].real[v] = sums[s].imaginary[v] = _mm256_setzero_ps();

        // Input k meets partitions k + 1 .. k + L while they last.
        int k = 0;
        for (; k + blocks < partitions; ++k)
        {
            const auto x = inputTerms<vectors, binZero> (inputs + slotOffset (newest, k, partitions));
            const float* h = responses + static_cast<std::size_t> (k + 1) * chunkValues;

            // Hidden from the optimiser, which would otherwise keep each response in registers for
            // the inputs after this one, as many as the sums, and spill the sums to make room.
            __asm__ ("" : "+r"(h));
#pragma GCC unroll 4
            for (int s = 0; s < blocks; ++s)
                accumulate (sums[s], x, h + s * chunkValues);
        }

        // The last L - 1 inputs before the oldest meet one partition fewer each.
#pragma GCC unroll 4
        for (int j = 0; j + 1 < blocks; ++j, ++k)
        {
            const auto x = inputTerms<vectors, binZero> (inputs + slotOffset (newest, k, partitions));
            const float* h = responses + static_cast<std::size_t> (k + 1) * chunkValues;
#pragma GCC unroll 4
            for (int s = 0; s + 1 + j < blocks; ++s)
                accumulate (sums[s], x, h + s * chunkValues);
        }

#pragma GCC unroll 4
        for (int s = 0; s < blocks; ++s)
#pragma GCC unroll 2
            for (int v = 0; v < vectors; ++v)
            {
                _mm256_store_ps (real[s] + bins + v * vectorBins, sums[s].real[v]);
                _mm256_store_ps (imaginary[s] + bins + v * vectorBins, sums[s].imaginary[v]);
            }
    }

    template <int blocks, bool binZero>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void sumAheadInChunk (const float* responses, const float* inputs, int partitions, int newest,
                                 float* const* real, float* const* imaginary, std::size_t bins) noexcept
    {
        if constexpr (blocks == 2)
            sumAheadInVectors<blocks, 2, binZero> (responses, inputs, partitions, newest, real, imaginary, bins);
        else
        {
            sumAheadInVectors<blocks, 1, binZero> (responses, inputs, partitions, newest, real, imaginary, bins);
            sumAheadInVectors<blocks, 1, false> (responses + vectorBins, inputs + vectorBins, partitions, newest, real, imaginary, bins + vectorBins);
        }
    }

    template <int blocks>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void sumAheadInChunk (const float* responses, const float* inputs, int partitions, int newest,
                                 float* const* real, float* const* imaginary, int chunk) noexcept
    {
        const auto bins = static_cast<std::size_t> (chunk) * chunkBins;
        if (chunk == 0)
            sumAheadInChunk<blocks, true> (responses, inputs, partitions, newest, real, imaginary, bins);
        else
            sumAheadInChunk<blocks, false> (responses, inputs, partitions, newest, real, imaginary, bins);
    }

    /** The finished share of this block's sum in one chunk: sum plus the products of partitions
        0 .. L - 1 with inputs 0 .. L - 1, the newest from its own arrays, stored into the ring on
        the way. */
    template <int blocks>
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void finishInChunk (const float* responses, float* inputs, int partitions, int newest, const float* newestReal,
                               const float* newestImaginary, const float* sumReal, const float* sumImaginary, float* outReal,
                               float* outImaginary, std::size_t bins) noexcept
    {
        float* newestSlot = inputs + slotOffset (newest, 0, partitions);
#pragma GCC unroll 2
        for (int offset = 0; offset < chunkBins; offset += vectorBins)
        {
            const __m256 newestInputReal = _mm256_load_ps (newestReal + bins + offset),
                         newestInputImaginary = _mm256_load_ps (newestImaginary + bins + offset);
            _mm256_store_ps (newestSlot + offset, newestInputReal);
            _mm256_store_ps (newestSlot + chunkBins + offset, newestInputImaginary);

            __m256 real = _mm256_load_ps (sumReal + bins + offset), imaginary = _mm256_load_ps (sumImaginary + bins + offset);
#pragma GCC unroll 4
            for (int k = 0; k < blocks; ++k)
            {
                const float* x = inputs + slotOffset (newest, k, partitions) + offset;
                const __m256 inputReal = k == 0 ? newestInputReal : _mm256_load_ps (x);
                const __m256 inputImaginary = k == 0 ? newestInputImaginary : _mm256_load_ps (x + chunkBins);
                const float* h = responses + static_cast<std::size_t> (k) * chunkValues + offset;
                const __m256 responseReal = _mm256_load_ps (h), responseImaginary = _mm256_load_ps (h + chunkBins);
                real = _mm256_fnmadd_ps (inputImaginary, responseImaginary, _mm256_fmadd_ps (inputReal, responseReal, real));
                imaginary = _mm256_fmadd_ps (inputImaginary, responseReal, _mm256_fmadd_ps (inputReal, responseImaginary, imaginary));
            }

            _mm256_store_ps (outReal + bins + offset, real);
            _mm256_store_ps (outImaginary + bins + offset, imaginary);
        }
    }

    struct SumArrays
    {
        static constexpr int most = SpectrumMultiplyAccumulate::mostBlocksAhead;
        float* real[most];
        float* imaginary[most];

        SumArrays (SplitComplexBuffer* const* sums, int blocks) noexcept
        {
            for (int s = 0; s < most; ++s)
            {
                real[s] = s < blocks ? sums[s]->real() : nullptr;
                imaginary[s] = s < blocks ? sums[s]->imaginary() : nullptr;
            }
        }
    };

    template <int blocks>
    __attribute__ ((target ("avx2,fma")))
    void sumAheadOf (const float* responses, const float* inputs, std::size_t chunkStride, int partitions, int newest,
                     SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept
    {
        const SumArrays arrays (sums, blocks);
        for (int c = firstChunk; c < endChunk; ++c)
        {
            const auto offset = static_cast<std::size_t> (c) * chunkStride;
            sumAheadInChunk<blocks> (responses + offset, inputs + offset, partitions, newest, arrays.real, arrays.imaginary, c);
        }
    }

    /** The finish reads the inputs and responses of the sum's last products just before the walk,
        which then finds them in the nearest cache. */
    template <int blocks>
    __attribute__ ((target ("avx2,fma")))
    void finishAndSumAheadOf (const float* responses, float* inputs, std::size_t chunkStride, int partitions, int newest,
                              const float* newestReal, const float* newestImaginary, const float* sumReal, const float* sumImaginary,
                              float* outReal, float* outImaginary, SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept
    {
        const SumArrays arrays (sums, blocks);
        for (int c = firstChunk; c < endChunk; ++c)
        {
            const auto offset = static_cast<std::size_t> (c) * chunkStride;
            finishInChunk<blocks> (responses + offset, inputs + offset, partitions, newest, newestReal, newestImaginary, sumReal, sumImaginary,
                                   outReal, outImaginary, static_cast<std::size_t> (c) * chunkBins);
            sumAheadInChunk<blocks> (responses + offset, inputs + offset, partitions, newest, arrays.real, arrays.imaginary, c);
        }
    }
}

SumsAheadAvx2::SumAhead SumsAheadAvx2::sumAhead (int blocks) noexcept
{
    return blocks == 2 ? sumAheadOf<2> : blocks == 3 ? sumAheadOf<3> : sumAheadOf<4>;
}

SumsAheadAvx2::FinishAndSumAhead SumsAheadAvx2::finishAndSumAhead (int blocks) noexcept
{
    return blocks == 2 ? finishAndSumAheadOf<2> : blocks == 3 ? finishAndSumAheadOf<3> : finishAndSumAheadOf<4>;
}
