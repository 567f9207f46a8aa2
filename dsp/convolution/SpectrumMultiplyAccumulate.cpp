#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include "dsp/convolution/SumsAheadAvx2.h"
#include "platform/processor/ProcessorPaths.h"

#include <immintrin.h>

#include <algorithm>

// Every path keeps a chunk of 16 bins in registers over all partitions, with the two real and
// the two imaginary products in accumulators of their own: consecutive partitions then do not
// wait on one another's additions, and lane 0 ends with exactly the two real sums the packed bin 0
// needs. The kernels spell out their registers, so they do not depend on the optimiser unrolling.

namespace
{
    constexpr int chunkBins = PartitionedSpectra::chunkBins;
    constexpr int chunkValues = PartitionedSpectra::chunkValues;

    /** Partitions whose input slots follow one another: the ring splits the walk in at most two. */
    struct Run
    {
        int response, input, count;
    };

    int runsOf (int partitions, int newest, int first, Run* runs) noexcept
    {
        int count = 0;
        for (int i = first; i < partitions;)
        {
            const int j = newest + i < partitions ? newest + i : newest + i - partitions;
            const int length = std::min (partitions - i, partitions - j);
            runs[count++] = { i, j, length };
            i += length;
        }
        return count;
    }

    /** Chunks firstChunk .. endChunk - 1 of a sum: each kernel walks them all in one call. */
    struct ChunkRange
    {
        const float* responses;      // chunk firstChunk of partition 0, chunk-major
        const float* inputs;         // chunk firstChunk of partition 0, in either layout
        std::size_t responseStride;  // values from a chunk of a partition to the next chunk of it
        std::size_t inputStride;
        std::size_t inputStep;       // values from a partition's chunk to the next partition's
        std::size_t inputImaginary;  // values from a chunk's real part to its imaginary part
        float* sumReal;              // the bins of chunk firstChunk
        float* sumImaginary;
        int firstChunk, endChunk;
    };

    using RangeKernel = void (*) (const ChunkRange&, const Run*, int) noexcept;

    struct Chunk
    {
        const float* responses;
        const float* inputs;
        float* sumReal;
        float* sumImaginary;
        bool holdsBinZero;
    };

    inline Chunk chunkOf (const ChunkRange& range, int c) noexcept
    {
        const auto offset = static_cast<std::size_t> (c - range.firstChunk);
        return { range.responses + offset * range.responseStride, range.inputs + offset * range.inputStride,
                 range.sumReal + offset * chunkBins, range.sumImaginary + offset * chunkBins, c == 0 };
    }

    // ---- baseline: SSE2, a chunk in two halves of eight bins ----

    void sumChunksSse2 (const ChunkRange& range, const Run* runs, int runCount) noexcept
    {
        for (int c = range.firstChunk; c < range.endChunk; ++c)
        {
            const auto [responses, inputs, sumReal, sumImaginary, holdsBinZero] = chunkOf (range, c);

            for (int half = 0; half < chunkBins; half += 8)
            {
                __m128 realA0 = _mm_setzero_ps(), realA1 = _mm_setzero_ps(), realB0 = _mm_setzero_ps(), realB1 = _mm_setzero_ps();
                __m128 imagA0 = _mm_setzero_ps(), imagA1 = _mm_setzero_ps(), imagB0 = _mm_setzero_ps(), imagB1 = _mm_setzero_ps();

                for (int r = 0; r < runCount; ++r)
                {
                    const float* a = responses + runs[r].response * chunkValues + half;
                    const float* b = inputs + runs[r].input * range.inputStep + half;
                    for (int k = 0; k < runs[r].count; ++k, a += chunkValues, b += range.inputStep)
                    {
                        const __m128 aReal0 = _mm_load_ps (a), aReal1 = _mm_load_ps (a + 4);
                        const __m128 aImag0 = _mm_load_ps (a + chunkBins), aImag1 = _mm_load_ps (a + chunkBins + 4);
                        const __m128 bReal0 = _mm_load_ps (b), bReal1 = _mm_load_ps (b + 4);
                        const __m128 bImag0 = _mm_load_ps (b + range.inputImaginary), bImag1 = _mm_load_ps (b + range.inputImaginary + 4);
                        realA0 = _mm_add_ps (realA0, _mm_mul_ps (aReal0, bReal0));
                        realA1 = _mm_add_ps (realA1, _mm_mul_ps (aReal1, bReal1));
                        realB0 = _mm_add_ps (realB0, _mm_mul_ps (aImag0, bImag0));
                        realB1 = _mm_add_ps (realB1, _mm_mul_ps (aImag1, bImag1));
                        imagA0 = _mm_add_ps (imagA0, _mm_mul_ps (aReal0, bImag0));
                        imagA1 = _mm_add_ps (imagA1, _mm_mul_ps (aReal1, bImag1));
                        imagB0 = _mm_add_ps (imagB0, _mm_mul_ps (aImag0, bReal0));
                        imagB1 = _mm_add_ps (imagB1, _mm_mul_ps (aImag1, bReal1));
                    }
                }

                _mm_store_ps (sumReal + half, _mm_sub_ps (realA0, realB0));
                _mm_store_ps (sumReal + half + 4, _mm_sub_ps (realA1, realB1));
                _mm_store_ps (sumImaginary + half, _mm_add_ps (imagA0, imagB0));
                _mm_store_ps (sumImaginary + half + 4, _mm_add_ps (imagA1, imagB1));

                if (holdsBinZero && half == 0)
                {
                    sumReal[0] = _mm_cvtss_f32 (realA0);
                    sumImaginary[0] = _mm_cvtss_f32 (realB0);
                }
            }
        }
    }

    // ---- AVX2 with FMA: a chunk in two vectors ----

    /** The four product sums of one chunk, two vectors each: real times real, imaginary times
        imaginary, and the two cross terms. */
    struct ProductsAvx2
    {
        __m256 realA[2], realB[2], imagA[2], imagB[2];
    };

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline ProductsAvx2 noProductsAvx2() noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        return { { zero, zero }, { zero, zero }, { zero, zero }, { zero, zero } };
    }

    /** Adds the products of one partition's chunk a (chunk-major) with one input chunk b. */
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void accumulateAvx2 (ProductsAvx2& sums, const float* a, const float* b, std::size_t imaginary) noexcept
    {
#pragma GCC unroll 2
        for (int v = 0; v < 2; ++v)
        {
            __m256 aReal = _mm256_load_ps (a + 8 * v), aImag = _mm256_load_ps (a + chunkBins + 8 * v);
            __m256 bReal = _mm256_load_ps (b + 8 * v), bImag = _mm256_load_ps (b + imaginary + 8 * v);

            // Each value serves two products: held in registers, it is loaded once. Left to
            // itself, GCC folds it into both as a memory operand, and the loads bound the sum.
            __asm__ ("" : "+x"(aReal), "+x"(aImag), "+x"(bReal), "+x"(bImag));
            sums.realA[v] = _mm256_fmadd_ps (aReal, bReal, sums.realA[v]);
            sums.realB[v] = _mm256_fmadd_ps (aImag, bImag, sums.realB[v]);
            sums.imagA[v] = _mm256_fmadd_ps (aReal, bImag, sums.imagA[v]);
            sums.imagB[v] = _mm256_fmadd_ps (aImag, bReal, sums.imagB[v]);
        }
    }

    /** Stores a chunk of a sum; lane 0 of the real products holds the two real bins of a packed bin 0. */
    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void storeChunkAvx2 (const ProductsAvx2& sums, float* sumReal, float* sumImaginary, bool holdsBinZero) noexcept
    {
#pragma GCC unroll 2
        for (int v = 0; v < 2; ++v)
        {
            _mm256_store_ps (sumReal + 8 * v, _mm256_sub_ps (sums.realA[v], sums.realB[v]));
            _mm256_store_ps (sumImaginary + 8 * v, _mm256_add_ps (sums.imagA[v], sums.imagB[v]));
        }

        if (holdsBinZero)
        {
            sumReal[0] = _mm256_cvtss_f32 (sums.realA[0]);
            sumImaginary[0] = _mm256_cvtss_f32 (sums.realB[0]);
        }
    }

    __attribute__ ((target ("avx2,fma")))
    void sumChunksAvx2 (const ChunkRange& range, const Run* runs, int runCount) noexcept
    {
        for (int c = range.firstChunk; c < range.endChunk; ++c)
        {
            const auto [responses, inputs, sumReal, sumImaginary, holdsBinZero] = chunkOf (range, c);

            ProductsAvx2 sums = noProductsAvx2();
            for (int r = 0; r < runCount; ++r)
            {
                const float* a = responses + runs[r].response * chunkValues;
                const float* b = inputs + runs[r].input * range.inputStep;
                for (int k = 0; k < runs[r].count; ++k, a += chunkValues, b += range.inputStep)
                    accumulateAvx2 (sums, a, b, range.inputImaginary);
            }

            storeChunkAvx2 (sums, sumReal, sumImaginary, holdsBinZero);
        }
    }

    /** The same for a few partitions, their count fixed at compile time: the walk over them is
        unrolled whole, where the loops over runs would cost a quarter as much again at the two to
        eight partitions of large blocks. */
    template <int count>
    __attribute__ ((target ("avx2,fma")))
    void sumFewChunksAvx2 (const ChunkRange& range, const Run* runs, int runCount) noexcept
    {
        // Where each partition's input lies from its chunk, in the order of the walk.
        std::size_t slots[count] = {};
        for (int r = 0, k = 0; r < runCount; ++r)
            for (int i = 0; i < runs[r].count; ++i)
                slots[k++] = static_cast<std::size_t> (runs[r].input + i) * range.inputStep;

        // A copy that the stores of the sum cannot alias, which would reload its fields at every
        // chunk, from the first partition summed on: those summed follow one another.
        ChunkRange chunks = range;
        chunks.responses += (runCount > 0 ? runs[0].response : 0) * chunkValues;
        for (int c = chunks.firstChunk; c < chunks.endChunk; ++c)
        {
            const auto [responses, inputs, sumReal, sumImaginary, holdsBinZero] = chunkOf (chunks, c);
            ProductsAvx2 sums = noProductsAvx2();
#pragma GCC unroll 8
            for (int i = 0; i < count; ++i)
                accumulateAvx2 (sums, responses + i * chunkValues, inputs + slots[i], chunks.inputImaginary);

            storeChunkAvx2 (sums, sumReal, sumImaginary, holdsBinZero);
        }
    }

    constexpr int fewestForLoopsAvx2 = 9;   // partition counts below this take the unrolled kernels

    constexpr RangeKernel fewChunkKernelsAvx2[fewestForLoopsAvx2] = {
        nullptr, sumFewChunksAvx2<1>, sumFewChunksAvx2<2>, sumFewChunksAvx2<3>, sumFewChunksAvx2<4>,
        sumFewChunksAvx2<5>, sumFewChunksAvx2<6>, sumFewChunksAvx2<7>, sumFewChunksAvx2<8>
    };

    // ---- AVX-512: a chunk in one vector, two partitions at a time on separate accumulators ----

    /** The four product sums of one chunk: real times real, imaginary times imaginary, and the
        two cross terms. */
    struct Products
    {
        __m512 realA, realB, imagA, imagB;
    };

    __attribute__ ((target ("avx512f"), always_inline))
    inline Products noProducts() noexcept
    {
        return { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
    }

    /** One chunk's real and imaginary values, loaded into registers. */
    struct ChunkValues
    {
        __m512 real, imaginary;
    };

    __attribute__ ((target ("avx512f"), always_inline))
    inline ChunkValues load (const float* real, std::size_t imaginary) noexcept
    {
        ChunkValues values { _mm512_load_ps (real), _mm512_load_ps (real + imaginary) };

        // Each value serves two products: held in registers, it is loaded once. Left to itself,
        // GCC folds it into both as a memory operand, and the loads, not the products, bound the sum.
        __asm__ ("" : "+v"(values.real), "+v"(values.imaginary));
        return values;
    }

    __attribute__ ((target ("avx512f"), always_inline))
    inline void accumulate (Products& sums, const ChunkValues& a, const ChunkValues& b) noexcept
    {
        sums.realA = _mm512_fmadd_ps (a.real, b.real, sums.realA);
        sums.realB = _mm512_fmadd_ps (a.imaginary, b.imaginary, sums.realB);
        sums.imagA = _mm512_fmadd_ps (a.real, b.imaginary, sums.imagA);
        sums.imagB = _mm512_fmadd_ps (a.imaginary, b.real, sums.imagB);
    }

    /** Adds the products of one partition's chunk a (chunk-major) with one input chunk b. */
    __attribute__ ((target ("avx512f"), always_inline))
    inline void accumulate (Products& sums, const float* a, const float* b, std::size_t imaginary) noexcept
    {
        accumulate (sums, load (a, chunkBins), load (b, imaginary));
    }

    /** Joins the even and odd partitions' sums and stores the chunk; lane 0 of the real products
        holds the two real bins of a packed bin 0. */
    __attribute__ ((target ("avx512f"), always_inline))
    inline void storeChunk (const Products& even, const Products& odd, float* sumReal, float* sumImaginary, bool holdsBinZero) noexcept
    {
        const __m512 realA = _mm512_add_ps (even.realA, odd.realA), realB = _mm512_add_ps (even.realB, odd.realB);
        _mm512_store_ps (sumReal, _mm512_sub_ps (realA, realB));
        _mm512_store_ps (sumImaginary, _mm512_add_ps (_mm512_add_ps (even.imagA, odd.imagA), _mm512_add_ps (even.imagB, odd.imagB)));

        if (holdsBinZero)
        {
            sumReal[0] = _mm512_cvtss_f32 (realA);
            sumImaginary[0] = _mm512_cvtss_f32 (realB);
        }
    }

    /** Chunk-major inputs take their strides as constants, which the hot loop's addressing folds in. */
    template <bool chunkMajorInputs>
    __attribute__ ((target ("avx512f")))
    void sumChunksAvx512 (const ChunkRange& range, const Run* runs, int runCount) noexcept
    {
        const std::size_t step = chunkMajorInputs ? chunkValues : range.inputStep;
        const std::size_t imaginary = chunkMajorInputs ? chunkBins : range.inputImaginary;
        const int total = runCount == 0 ? 0 : runCount == 1 ? runs[0].count : runs[0].count + runs[1].count;
        const int first = runCount == 0 ? 0 : runs[0].response;
        const int start = runCount == 0 ? 0 : runs[0].input;
        const int wrap = runCount == 0 ? 0 : runs[0].input + runs[0].count;

        // Locals, not the range's fields: the stores of the sum could alias those and reload them.
        const std::size_t responseStride = range.responseStride, inputStride = range.inputStride;
        const float* responses = range.responses + first * chunkValues;
        const float* inputs = range.inputs;
        float* sumReal = range.sumReal;
        float* sumImaginary = range.sumImaginary;

        for (int c = range.firstChunk; c < range.endChunk; ++c, responses += responseStride, inputs += inputStride, sumReal += chunkBins, sumImaginary += chunkBins)
        {
            Products even = noProducts(), odd = noProducts();

            // One walk over both runs: the input slot wraps where the first run ends, so a pair of
            // partitions may straddle the ring's end and no run ends in a lone partition of its own.
            const float* a = responses;
            int slot = start;
            int k = 0;
            for (; k + 1 < total; k += 2, a += 2 * chunkValues)
            {
                const float* b0 = inputs + static_cast<std::size_t> (slot) * step;
                slot = slot + 1 == wrap ? 0 : slot + 1;
                const float* b1 = inputs + static_cast<std::size_t> (slot) * step;
                slot = slot + 1 == wrap ? 0 : slot + 1;
                accumulate (even, a, b0, imaginary);
                accumulate (odd, a + chunkValues, b1, imaginary);
            }

            if (k < total)
                accumulate (even, a, inputs + static_cast<std::size_t> (slot) * step, imaginary);

            storeChunk (even, odd, sumReal, sumImaginary, c == 0);
        }
    }

    /** The same for a few partitions, their count fixed at compile time: the walk over them is
        unrolled whole, so a chunk costs its loads and products alone, where the loops over runs
        would cost as much again at the two to eight partitions of large blocks. */
    template <int count>
    __attribute__ ((target ("avx512f")))
    void sumFewChunksAvx512 (const ChunkRange& range, const Run* runs, int runCount) noexcept
    {
        // The range's fields and the input pointers are copied to locals: the stores of the sum
        // could alias the range, which would reload them at every chunk.
        const float* inputs[count] = {};
        int k = 0;
        for (int r = 0; r < runCount; ++r)
            for (int i = 0; i < runs[r].count; ++i, ++k)
                inputs[k] = range.inputs + static_cast<std::size_t> (runs[r].input + i) * range.inputStep;

        const std::size_t responseStride = range.responseStride, inputStride = range.inputStride, imaginary = range.inputImaginary;
        const float* responses = range.responses + (runCount > 0 ? runs[0].response : 0) * chunkValues;   // the partitions summed follow one another
        float* sumReal = range.sumReal;
        float* sumImaginary = range.sumImaginary;
        std::size_t offset = 0;
        for (int c = range.firstChunk; c < range.endChunk; ++c, responses += responseStride, offset += inputStride, sumReal += chunkBins, sumImaginary += chunkBins)
        {
            Products sums[2] = { noProducts(), noProducts() };

#pragma GCC unroll 8
            for (int i = 0; i < count; ++i)
                accumulate (sums[i & 1], responses + i * chunkValues, inputs[i] + offset, imaginary);

            storeChunk (sums[0], sums[1], sumReal, sumImaginary, c == 0);
        }
    }

    // The sums made ahead take each complex product in three multiplications instead of four. With
    // input a + ib and response c + id, the sums T1 of c (a + b), T2 of b (c + d) and T3 of a (d - c)
    // give the real part T1 - T2 and the imaginary part T1 + T3. Their walk is bound by its
    // multiply-adds; a + b costs one addition per input loaded and c + d, d - c two per response,
    // on adders the walk leaves idle otherwise.

    /** An input chunk as the three-multiplication form takes it: a, b and a + b. In lane 0 of the
        chunk that packs the two real bins, a alone stands for a + b, so that T1 there sums the
        products of the DC bins. */
    struct InputTerms
    {
        __m512 real, imaginary, sum;
    };

    /** A response chunk: c, c + d and d - c. In lane 0 of the packed chunk, d alone stands for
        c + d, so that T2 there sums the products of the Nyquist bins. */
    struct ResponseTerms
    {
        __m512 real, sum, difference;
    };

    /** T1, T2 and T3 of one chunk of a sum. */
    struct ThreeProducts
    {
        __m512 common, real, imaginary;
    };

    /** All lanes but the one of a packed bin 0. */
    constexpr __mmask16 complexLanes = 0xfffe;

    template <bool binZero>
    __attribute__ ((target ("avx512f"), always_inline))
    inline InputTerms inputTerms (const ChunkValues& x) noexcept
    {
        return { x.real, x.imaginary, binZero ? _mm512_mask_add_ps (x.real, complexLanes, x.real, x.imaginary) : _mm512_add_ps (x.real, x.imaginary) };
    }

    template <bool binZero>
    __attribute__ ((target ("avx512f"), always_inline))
    inline ResponseTerms responseTerms (const float* h) noexcept
    {
        const ChunkValues values = load (h, chunkBins);
        return { values.real,
                 binZero ? _mm512_mask_add_ps (values.imaginary, complexLanes, values.real, values.imaginary) : _mm512_add_ps (values.real, values.imaginary),
                 _mm512_sub_ps (values.imaginary, values.real) };
    }

    __attribute__ ((target ("avx512f"), always_inline))
    inline void accumulate (ThreeProducts& sums, const ResponseTerms& h, const InputTerms& x) noexcept
    {
        sums.common = _mm512_fmadd_ps (h.real, x.sum, sums.common);
        sums.real = _mm512_fmadd_ps (x.imaginary, h.sum, sums.real);
        sums.imaginary = _mm512_fmadd_ps (x.real, h.difference, sums.imaginary);
    }

    /** Stores a chunk of a sum; in a packed bin 0, T1 and T2 are the real bins' sums. */
    __attribute__ ((target ("avx512f"), always_inline))
    inline void storeSum (const ThreeProducts& sums, float* real, float* imaginary, bool holdsBinZero) noexcept
    {
        _mm512_store_ps (real, _mm512_sub_ps (sums.common, sums.real));
        _mm512_store_ps (imaginary, _mm512_add_ps (sums.common, sums.imaginary));

        if (holdsBinZero)
        {
            real[0] = _mm512_cvtss_f32 (sums.common);
            imaginary[0] = _mm512_cvtss_f32 (sums.real);
        }
    }

    /** Where input k of a chunk-major ring lies from its chunk's start. */
    inline std::size_t slotOffset (int newest, int k, int partitions) noexcept
    {
        const int slot = newest + k < partitions ? newest + k : newest + k - partitions;
        return static_cast<std::size_t> (slot) * chunkValues;
    }

    /** The sums of the next L = blocks blocks, the block s + 1 ahead over partitions s + 1 .. P - 1,
        both layouts chunk-major: that block pairs input k with partition k + 1 + s, so each input
        chunk, once loaded, serves all L sums, and each response chunk is held for the L inputs it
        meets. Partition p is held in window[p mod L], so the window slides without moving a
        register when the walk is unrolled by L. binZero is set in the chunk that holds bin 0. */
    template <int blocks, bool binZero>
    struct AheadSums
    {
        ThreeProducts sums[blocks];
        ResponseTerms window[blocks];
        const float* responses;   // chunk-major, this chunk of partition 0
        const float* inputs;      // this chunk of the ring's slot 0
        int newest, partitions;

        __attribute__ ((target ("avx512f"), always_inline))
        inline InputTerms input (int k) const noexcept
        {
            return inputTerms<binZero> (load (inputs + slotOffset (newest, k, partitions), chunkBins));
        }

        /** Input k, k = phase mod L: partition k + L, if loads, takes the place of partition k,
            and the first products sums add its product with partition k + 1 + s. */
        template <int phase, bool loads, int products>
        __attribute__ ((target ("avx512f"), always_inline))
        inline void take (const InputTerms& x, int k) noexcept
        {
            if constexpr (loads)
                window[phase] = responseTerms<binZero> (responses + static_cast<std::size_t> (k + blocks) * chunkValues);

#pragma GCC unroll 4
            for (int s = 0; s < products; ++s)
                accumulate (sums[s], window[(phase + 1 + s) % blocks], x);
        }

        /** Inputs k + j .. k + end - 1, with k a multiple of L and remaining inputs left before
            the oldest from k on. */
        template <int remaining, int end = remaining, int j = 0>
        __attribute__ ((target ("avx512f"), always_inline))
        inline void takeLast (int k) noexcept
        {
            if constexpr (j < end)
            {
                take<j % blocks, j + blocks <= remaining, std::min (blocks, remaining - j)> (input (k + j), k + j);
                takeLast<remaining, end, j + 1> (k);
            }
        }

        /** Inputs k .. P - 2, k a multiple of L; the oldest meets no partition ahead. */
        __attribute__ ((target ("avx512f"), always_inline))
        inline void walkFrom (int k) noexcept
        {
            for (; k + 2 * blocks <= partitions; k += blocks)
                takeLast<2 * blocks - 1, blocks> (k);

            // Fewer than 2L - 1 inputs are left.
            static_assert (blocks <= 4);
            switch (partitions - 1 - k)
            {
                case 1: takeLast<1> (k); break;
                case 2: takeLast<2> (k); break;
                case 3: takeLast<3> (k); break;
                case 4: takeLast<4> (k); break;
                case 5: takeLast<5> (k); break;
                case 6: takeLast<6> (k); break;
                default: break;
            }
        }

        __attribute__ ((target ("avx512f"), always_inline))
        inline void store (float* const* real, float* const* imaginary, int chunk) noexcept
        {
            const auto bins = static_cast<std::size_t> (chunk) * chunkBins;
#pragma GCC unroll 4
            for (int s = 0; s < blocks; ++s)
                storeSum (sums[s], real[s] + bins, imaginary[s] + bins, binZero);
        }
    };

    template <int blocks, bool binZero>
    __attribute__ ((target ("avx512f"), always_inline))
    inline void sumAheadInChunk (const float* responses, const float* inputs, int partitions, int newest,
                                 float* const* real, float* const* imaginary, int chunk) noexcept
    {
        AheadSums<blocks, binZero> ahead;
        ahead.responses = responses;
        ahead.inputs = inputs;
        ahead.newest = newest;
        ahead.partitions = partitions;

        // Input 0 meets partitions 1 .. L: partition 0 is never held.
        ahead.window[0] = { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
#pragma GCC unroll 4
        for (int s = 0; s < blocks; ++s)
        {
            ahead.sums[s] = { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
            if (s > 0)
                ahead.window[s] = responseTerms<binZero> (responses + static_cast<std::size_t> (s) * chunkValues);
        }

        ahead.walkFrom (0);
        ahead.store (real, imaginary, chunk);
    }

    template <int blocks>
    __attribute__ ((target ("avx512f")))
    void sumAheadAvx512 (const float* responses, const float* inputs, std::size_t chunkStride, int partitions, int newest,
                         SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept
    {
        float* real[blocks];
        float* imaginary[blocks];
        for (int s = 0; s < blocks; ++s)
        {
            real[s] = sums[s]->real();
            imaginary[s] = sums[s]->imaginary();
        }

        for (int c = firstChunk; c < endChunk; ++c)
        {
            const auto offset = static_cast<std::size_t> (c) * chunkStride;
            if (c == 0)
                sumAheadInChunk<blocks, true> (responses + offset, inputs + offset, partitions, newest, real, imaginary, c);
            else
                sumAheadInChunk<blocks, false> (responses + offset, inputs + offset, partitions, newest, real, imaginary, c);
        }
    }

    /** The finished share of this block's sum in one chunk: sum plus the products of partitions
        0 .. L - 1 with inputs 0 .. L - 1, the newest from its own arrays, stored into the ring on
        the way. The caller writes bin 0. */
    template <int blocks>
    __attribute__ ((target ("avx512f"), always_inline))
    inline void finishInChunk (const float* responses, float* inputs, int partitions, int newest, const float* newestReal,
                               const float* newestImaginary, const float* sumReal, const float* sumImaginary, float* outReal,
                               float* outImaginary, std::size_t bins) noexcept
    {
        ChunkValues newestInput { _mm512_load_ps (newestReal + bins), _mm512_load_ps (newestImaginary + bins) };
        __asm__ ("" : "+v"(newestInput.real), "+v"(newestInput.imaginary));
        float* newestSlot = inputs + slotOffset (newest, 0, partitions);
        _mm512_store_ps (newestSlot, newestInput.real);
        _mm512_store_ps (newestSlot + chunkBins, newestInput.imaginary);

        __m512 real = _mm512_load_ps (sumReal + bins), imaginary = _mm512_load_ps (sumImaginary + bins);
#pragma GCC unroll 4
        for (int k = 0; k < blocks; ++k)
        {
            const ChunkValues input = k == 0 ? newestInput : load (inputs + slotOffset (newest, k, partitions), chunkBins);
            const ChunkValues response = load (responses + static_cast<std::size_t> (k) * chunkValues, chunkBins);
            real = _mm512_fnmadd_ps (input.imaginary, response.imaginary, _mm512_fmadd_ps (input.real, response.real, real));
            imaginary = _mm512_fmadd_ps (input.imaginary, response.real, _mm512_fmadd_ps (input.real, response.imaginary, imaginary));
        }

        _mm512_store_ps (outReal + bins, real);
        _mm512_store_ps (outImaginary + bins, imaginary);
    }

    /** sumAheadAvx512, finishing this block's sum in each chunk first. The walk would load the
        inputs and responses of the sum's last products anyway: the finish reads them just before,
        and the walk finds them in the nearest cache. Inside the walk it would take registers that
        the walk's window and sums need. */
    template <int blocks>
    __attribute__ ((target ("avx512f")))
    void finishAndSumAheadAvx512 (const float* responses, float* inputs, std::size_t chunkStride, int partitions, int newest,
                                  const float* newestReal, const float* newestImaginary, const float* sumReal, const float* sumImaginary,
                                  float* outReal, float* outImaginary, SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept
    {
        float* real[blocks];
        float* imaginary[blocks];
        for (int s = 0; s < blocks; ++s)
        {
            real[s] = sums[s]->real();
            imaginary[s] = sums[s]->imaginary();
        }

        for (int c = firstChunk; c < endChunk; ++c)
        {
            const auto offset = static_cast<std::size_t> (c) * chunkStride;
            finishInChunk<blocks> (responses + offset, inputs + offset, partitions, newest, newestReal, newestImaginary, sumReal, sumImaginary,
                                   outReal, outImaginary, static_cast<std::size_t> (c) * chunkBins);
            if (c == 0)
                sumAheadInChunk<blocks, true> (responses + offset, inputs + offset, partitions, newest, real, imaginary, c);
            else
                sumAheadInChunk<blocks, false> (responses + offset, inputs + offset, partitions, newest, real, imaginary, c);
        }
    }

    constexpr int fewestForLoops = 9;   // partition counts below this take the unrolled kernels

    constexpr RangeKernel fewChunkKernels[fewestForLoops] = {
        nullptr, sumFewChunksAvx512<1>, sumFewChunksAvx512<2>, sumFewChunksAvx512<3>, sumFewChunksAvx512<4>,
        sumFewChunksAvx512<5>, sumFewChunksAvx512<6>, sumFewChunksAvx512<7>, sumFewChunksAvx512<8>
    };

    // ---- adding the newest partition's product: one bin at a time, then SSE2, AVX2 or AVX-512 ----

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

    /** Where chunk c of a spectrum's real or imaginary values starts. */
    inline const float* chunkAt (const float* values, std::size_t chunkStride, int c) noexcept
    {
        return values + static_cast<std::size_t> (c) * chunkStride;
    }

    /** The arrays of up to mostBlocksAhead products, in a local copy that the stores of a sum cannot alias. */
    struct ProductArrays
    {
        static constexpr int most = SpectrumMultiplyAccumulate::mostBlocksAhead;
        const float* aReal[most];
        const float* aImaginary[most];
        const float* bReal[most];
        const float* bImaginary[most];
        std::size_t aStride[most], bStride[most];

        ProductArrays (const SpectrumMultiplyAccumulate::Split* a, const SpectrumMultiplyAccumulate::Split* b, int count) noexcept
        {
            for (int i = 0; i < most; ++i)
            {
                const bool used = i < count;
                aReal[i] = used ? a[i].real : nullptr;
                aImaginary[i] = used ? a[i].imaginary : nullptr;
                bReal[i] = used ? b[i].real : nullptr;
                bImaginary[i] = used ? b[i].imaginary : nullptr;
                aStride[i] = used ? a[i].chunkStride : 0;
                bStride[i] = used ? b[i].chunkStride : 0;
            }
        }
    };

    // A run's products summed in registers a chunk at a time, reading each spectrum where its
    // chunks lie: a call per chunk and product would cost more than the products themselves.

    void addProductsToChunksSse2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                                  const ProductArrays& arrays, const SpectrumMultiplyAccumulate::ChunkProducts& range) noexcept
    {
        // Half a chunk at a time: a whole one would not leave SSE2's sixteen registers enough room.
        constexpr int vectors = 2, bins = 4 * vectors;
        for (int c = range.firstChunk; c < range.endChunk; ++c)
            for (int half = 0; half < chunkBins; half += bins)
            {
                const int first = c * chunkBins + half;
                __m128 real[vectors], imag[vectors];
#pragma GCC unroll 4
                for (int v = 0; v < vectors; ++v)
                {
                    real[v] = _mm_load_ps (sumReal + first + 4 * v);
                    imag[v] = _mm_load_ps (sumImaginary + first + 4 * v);
                }

                for (int i = 0; i < range.count; ++i)
                {
                    const float* ar = chunkAt (arrays.aReal[i], arrays.aStride[i], c) + half;
                    const float* ai = chunkAt (arrays.aImaginary[i], arrays.aStride[i], c) + half;
                    const float* br = chunkAt (arrays.bReal[i], arrays.bStride[i], c) + half;
                    const float* bi = chunkAt (arrays.bImaginary[i], arrays.bStride[i], c) + half;
#pragma GCC unroll 4
                    for (int v = 0; v < vectors; ++v)
                    {
                        const __m128 aReal = _mm_load_ps (ar + 4 * v), aImag = _mm_load_ps (ai + 4 * v);
                        const __m128 bReal = _mm_load_ps (br + 4 * v), bImag = _mm_load_ps (bi + 4 * v);
                        real[v] = _mm_add_ps (real[v], _mm_sub_ps (_mm_mul_ps (aReal, bReal), _mm_mul_ps (aImag, bImag)));
                        imag[v] = _mm_add_ps (imag[v], _mm_add_ps (_mm_mul_ps (aReal, bImag), _mm_mul_ps (aImag, bReal)));
                    }
                }

#pragma GCC unroll 4
                for (int v = 0; v < vectors; ++v)
                {
                    _mm_store_ps (outReal + first + 4 * v, real[v]);
                    _mm_store_ps (outImaginary + first + 4 * v, imag[v]);
                }
            }
    }

    __attribute__ ((target ("avx2,fma")))
    void addProductsToChunksAvx2 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                                  const ProductArrays& arrays, const SpectrumMultiplyAccumulate::ChunkProducts& range) noexcept
    {
        constexpr int vectors = chunkBins / 8;
        for (int c = range.firstChunk; c < range.endChunk; ++c)
        {
            const int first = c * chunkBins;
            __m256 real[vectors], imag[vectors];
#pragma GCC unroll 4
            for (int v = 0; v < vectors; ++v)
            {
                real[v] = _mm256_load_ps (sumReal + first + 8 * v);
                imag[v] = _mm256_load_ps (sumImaginary + first + 8 * v);
            }

            for (int i = 0; i < range.count; ++i)
            {
                const float* ar = chunkAt (arrays.aReal[i], arrays.aStride[i], c);
                const float* ai = chunkAt (arrays.aImaginary[i], arrays.aStride[i], c);
                const float* br = chunkAt (arrays.bReal[i], arrays.bStride[i], c);
                const float* bi = chunkAt (arrays.bImaginary[i], arrays.bStride[i], c);
#pragma GCC unroll 4
                for (int v = 0; v < vectors; ++v)
                {
                    const __m256 aReal = _mm256_load_ps (ar + 8 * v), aImag = _mm256_load_ps (ai + 8 * v);
                    const __m256 bReal = _mm256_load_ps (br + 8 * v), bImag = _mm256_load_ps (bi + 8 * v);
                    real[v] = _mm256_fnmadd_ps (aImag, bImag, _mm256_fmadd_ps (aReal, bReal, real[v]));
                    imag[v] = _mm256_fmadd_ps (aImag, bReal, _mm256_fmadd_ps (aReal, bImag, imag[v]));
                }
            }

#pragma GCC unroll 4
            for (int v = 0; v < vectors; ++v)
            {
                _mm256_store_ps (outReal + first + 8 * v, real[v]);
                _mm256_store_ps (outImaginary + first + 8 * v, imag[v]);
            }
        }
    }

    /** Where a pass that adds products also stores the first product's input: a chunk-major ring's
        partition, or nowhere. */
    struct RingStore
    {
        float* values;             // chunk 0 of the partition
        std::size_t chunkStride;
    };

    template <int count, bool storesFirst = false>
    __attribute__ ((target ("avx512f"), always_inline))
    inline void addProductsInBins (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                                   const ProductArrays& arrays, int first, int end, RingStore ring = {}) noexcept
    {
        float* destination = storesFirst ? ring.values + static_cast<std::size_t> (first / chunkBins) * ring.chunkStride : nullptr;
        for (int bin = first; bin < end; bin += 16)
        {
            if constexpr (storesFirst)
            {
                _mm512_store_ps (destination, _mm512_loadu_ps (arrays.aReal[0] + bin));
                _mm512_store_ps (destination + chunkBins, _mm512_loadu_ps (arrays.aImaginary[0] + bin));
                destination += ring.chunkStride;
            }

            __m512 real = _mm512_loadu_ps (sumReal + bin), imag = _mm512_loadu_ps (sumImaginary + bin);
            const int c = bin / chunkBins;
#pragma GCC unroll 4
            for (int i = 0; i < count; ++i)
            {
                const __m512 aReal = _mm512_loadu_ps (chunkAt (arrays.aReal[i], arrays.aStride[i], c));
                const __m512 aImag = _mm512_loadu_ps (chunkAt (arrays.aImaginary[i], arrays.aStride[i], c));
                const __m512 bReal = _mm512_loadu_ps (chunkAt (arrays.bReal[i], arrays.bStride[i], c));
                const __m512 bImag = _mm512_loadu_ps (chunkAt (arrays.bImaginary[i], arrays.bStride[i], c));
                real = _mm512_fnmadd_ps (aImag, bImag, _mm512_fmadd_ps (aReal, bReal, real));
                imag = _mm512_fmadd_ps (aImag, bReal, _mm512_fmadd_ps (aReal, bImag, imag));
            }
            _mm512_storeu_ps (outReal + bin, real);
            _mm512_storeu_ps (outImaginary + bin, imag);
        }
    }

    __attribute__ ((target ("avx512f")))
    void addProductAvx512 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                           const SpectrumMultiplyAccumulate::Split& a, const SpectrumMultiplyAccumulate::Split& b, int vectorBins) noexcept
    {
        addProductsInBins<1> (outReal, outImaginary, sumReal, sumImaginary, ProductArrays (&a, &b, 1), 0, vectorBins);
    }

    template <bool storesFirst>
    __attribute__ ((target ("avx512f"), always_inline))
    inline void addProductsToRange (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                                    const ProductArrays& arrays, const SpectrumMultiplyAccumulate::ChunkProducts& range, RingStore ring) noexcept
    {
        const int first = range.firstChunk * chunkBins, end = range.endChunk * chunkBins;
        switch (range.count)
        {
            case 0: addProductsInBins<0, storesFirst> (outReal, outImaginary, sumReal, sumImaginary, arrays, first, end, ring); break;
            case 1: addProductsInBins<1, storesFirst> (outReal, outImaginary, sumReal, sumImaginary, arrays, first, end, ring); break;
            case 2: addProductsInBins<2, storesFirst> (outReal, outImaginary, sumReal, sumImaginary, arrays, first, end, ring); break;
            case 3: addProductsInBins<3, storesFirst> (outReal, outImaginary, sumReal, sumImaginary, arrays, first, end, ring); break;
            case 4: addProductsInBins<4, storesFirst> (outReal, outImaginary, sumReal, sumImaginary, arrays, first, end, ring); break;
            default: break;
        }
    }

    /** Every range in one call: a sum made ahead lacks a different number of products in each share. */
    __attribute__ ((target ("avx512f")))
    void addProductsToRangesAvx512 (float* outReal, float* outImaginary, const float* sumReal, const float* sumImaginary,
                                    const SpectrumMultiplyAccumulate::Split* a, const SpectrumMultiplyAccumulate::Split* b,
                                    const SpectrumMultiplyAccumulate::ChunkProducts* ranges, int rangeCount, RingStore ring) noexcept
    {
        int most = ring.values != nullptr ? 1 : 0;
        for (int r = 0; r < rangeCount; ++r)
            most = std::max (most, ranges[r].count);

        const ProductArrays arrays (a, b, most);
        for (int r = 0; r < rangeCount; ++r)
        {
            if (ring.values != nullptr)
                addProductsToRange<true> (outReal, outImaginary, sumReal, sumImaginary, arrays, ranges[r], ring);
            else
                addProductsToRange<false> (outReal, outImaginary, sumReal, sumImaginary, arrays, ranges[r], ring);
        }
    }

    /** output = sum + a times b on the given path; output may be sum. */
    void addProductArrays (SplitComplexBuffer& output, const SplitComplexBuffer& sum, SpectrumMultiplyAccumulate::Split a,
                           SpectrumMultiplyAccumulate::Split b, int bins, SpectrumMultiplyAccumulate::Path path) noexcept
    {
        using Path = SpectrumMultiplyAccumulate::Path;

        // Bin 0 packs two real bins, which the vectors treat as one complex bin: it is worked out
        // first, so that the output may be the sum, and written over what they leave there.
        const float binZeroReal = sum.real()[0] + a.real[0] * b.real[0];
        const float binZeroImaginary = sum.imaginary()[0] + a.imaginary[0] * b.imaginary[0];

        const int vectorBins = path == Path::avx512 ? bins / 16 * 16 : bins / 8 * 8;
        if (vectorBins > 0 && path == Path::avx512)
            addProductAvx512 (output.real(), output.imaginary(), sum.real(), sum.imaginary(), a, b, vectorBins);
        else if (vectorBins > 0)
        {
            auto* kernel = path == Path::baseline ? addProductSse2 : addProductAvx2;
            kernel (output.real(), output.imaginary(), sum.real(), sum.imaginary(), a.real, a.imaginary, b.real, b.imaginary, vectorBins);
        }

        addProductScalar (output.real(), output.imaginary(), sum.real(), sum.imaginary(),
                          a.real, a.imaginary, b.real, b.imaginary, vectorBins > 0 ? vectorBins : 1, bins);
        output.real()[0] = binZeroReal;
        output.imaginary()[0] = binZeroImaginary;
    }
}

bool SpectrumMultiplyAccumulate::isSupported (Path path) noexcept
{
    switch (path)
    {
        case Path::baseline: return true;
        case Path::avx2: return ProcessorPaths::canRun (ProcessorPath::avx2Fma);
        case Path::avx512: return ProcessorPaths::canRun (ProcessorPath::avx512);
    }
    return false;
}

SpectrumMultiplyAccumulate::Path SpectrumMultiplyAccumulate::fastestPath() noexcept
{
    return isSupported (Path::avx512) ? Path::avx512
         : isSupported (Path::avx2) ? Path::avx2
                                    : Path::baseline;
}

void SpectrumMultiplyAccumulate::pack (SplitComplexBuffer& spectrum, int bins) noexcept
{
    pack (spectrum.real(), spectrum.imaginary(), bins);
}

void SpectrumMultiplyAccumulate::pack (float* real, float* imaginary, int bins) noexcept
{
    imaginary[0] = real[bins];
}

void SpectrumMultiplyAccumulate::unpack (SplitComplexBuffer& spectrum, int bins) noexcept
{
    spectrum.real()[bins] = spectrum.imaginary()[0];
    spectrum.imaginary()[0] = 0.0f;
    spectrum.imaginary()[bins] = 0.0f;
}

void SpectrumMultiplyAccumulate::sumPartitions (SplitComplexBuffer& sum,
                                                const PartitionedSpectra& responses,
                                                const PartitionedSpectra& inputs,
                                                int newest,
                                                int first,
                                                Path path) noexcept
{
    sumPartitionChunks (sum, responses, inputs, newest, first, 0, responses.getChunkCount(), path);
}

void SpectrumMultiplyAccumulate::sumPartitionChunks (SplitComplexBuffer& sum,
                                                     const PartitionedSpectra& responses,
                                                     const PartitionedSpectra& inputs,
                                                     int newest,
                                                     int first,
                                                     int firstChunk,
                                                     int endChunk,
                                                     Path path) noexcept
{
    if (firstChunk >= endChunk)
        return;

    Run runs[2];
    const int runCount = runsOf (responses.getPartitionCount(), newest, first, runs);
    const int count = responses.getPartitionCount() - first;
    const bool chunkMajorInputs = inputs.getLayout() == PartitionedSpectra::Layout::chunkMajor;
    const RangeKernel kernel = path == Path::avx512 ? (count > 0 && count < fewestForLoops ? fewChunkKernels[count]
                                                       : chunkMajorInputs ? sumChunksAvx512<true> : sumChunksAvx512<false>)
                             : path == Path::avx2 ? (count > 0 && count < fewestForLoopsAvx2 ? fewChunkKernelsAvx2[count] : sumChunksAvx2)
                                                  : sumChunksSse2;

    kernel ({ responses.chunk (firstChunk, 0), inputs.chunk (firstChunk, 0), responses.getChunkStride(), inputs.getChunkStride(),
              inputs.getPartitionStride(), inputs.getImaginaryOffset(),
              sum.real() + firstChunk * chunkBins, sum.imaginary() + firstChunk * chunkBins, firstChunk, endChunk },
            runs, runCount);
}

void SpectrumMultiplyAccumulate::addProduct (SplitComplexBuffer& output,
                                             const SplitComplexBuffer& sum,
                                             const SplitComplexBuffer& a,
                                             const SplitComplexBuffer& b,
                                             int bins,
                                             Path path) noexcept
{
    addProduct (output, sum, a.real(), a.imaginary(), b, bins, path);
}

void SpectrumMultiplyAccumulate::addProduct (SplitComplexBuffer& output,
                                             const SplitComplexBuffer& sum,
                                             const float* aReal,
                                             const float* aImaginary,
                                             const SplitComplexBuffer& b,
                                             int bins,
                                             Path path) noexcept
{
    addProductArrays (output, sum, { aReal, aImaginary }, { b.real(), b.imaginary() }, bins, path);
}

namespace
{
    /** The runs' products on the given path, storing a[0] into the ring on the way where ring.values is set (AVX-512 only). */
    void addProductsToRuns (SplitComplexBuffer& output, const SplitComplexBuffer& sum, const SpectrumMultiplyAccumulate::Split* a,
                            const SpectrumMultiplyAccumulate::Split* b, const SpectrumMultiplyAccumulate::ChunkProducts* ranges,
                            int rangeCount, RingStore ring, SpectrumMultiplyAccumulate::Path path) noexcept
    {
        using Path = SpectrumMultiplyAccumulate::Path;

        // Bin 0 packs two real bins, which the vectors treat as one complex bin: it is worked out
        // first, so that the output may be the sum, and written over what they leave there.
        int binZeroCount = 0;
        for (int r = 0; r < rangeCount; ++r)
            if (ranges[r].firstChunk == 0 && ranges[r].endChunk > 0)
                binZeroCount = ranges[r].count;

        float binZeroReal = sum.real()[0], binZeroImaginary = sum.imaginary()[0];
        for (int i = 0; i < binZeroCount; ++i)
        {
            binZeroReal += a[i].real[0] * b[i].real[0];
            binZeroImaginary += a[i].imaginary[0] * b[i].imaginary[0];
        }

        if (path == Path::avx512)
            addProductsToRangesAvx512 (output.real(), output.imaginary(), sum.real(), sum.imaginary(), a, b, ranges, rangeCount, ring);
        else
        {
            auto* kernel = path == Path::baseline ? addProductsToChunksSse2 : addProductsToChunksAvx2;
            for (int r = 0; r < rangeCount; ++r)
                kernel (output.real(), output.imaginary(), sum.real(), sum.imaginary(), ProductArrays (a, b, ranges[r].count), ranges[r]);
        }

        if (binZeroCount > 0)
        {
            output.real()[0] = binZeroReal;
            output.imaginary()[0] = binZeroImaginary;
        }
    }
}

void SpectrumMultiplyAccumulate::addProductsToChunks (SplitComplexBuffer& output,
                                                      const SplitComplexBuffer& sum,
                                                      const Split* a,
                                                      const Split* b,
                                                      const ChunkProducts* ranges,
                                                      int rangeCount,
                                                      Path path) noexcept
{
    addProductsToRuns (output, sum, a, b, ranges, rangeCount, {}, path);
}

void SpectrumMultiplyAccumulate::addProductsToChunksAndStore (SplitComplexBuffer& output,
                                                              const SplitComplexBuffer& sum,
                                                              const Split* a,
                                                              const Split* b,
                                                              const ChunkProducts* ranges,
                                                              int rangeCount,
                                                              PartitionedSpectra& ring,
                                                              int partition,
                                                              Path path) noexcept
{
    if (path == Path::avx512 && ring.getLayout() == PartitionedSpectra::Layout::chunkMajor && ring.getBins() % chunkBins == 0)
    {
        addProductsToRuns (output, sum, a, b, ranges, rangeCount, { ring.chunk (0, partition), ring.getChunkStride() }, path);
        return;
    }

    ring.store (partition, a[0].real, a[0].imaginary);
    addProductsToRuns (output, sum, a, b, ranges, rangeCount, {}, path);
}

void SpectrumMultiplyAccumulate::finishAndSumAhead (SplitComplexBuffer& output,
                                                    const SplitComplexBuffer& sum,
                                                    Split newestInput,
                                                    SplitComplexBuffer* const* sums,
                                                    int blocks,
                                                    const PartitionedSpectra& responses,
                                                    PartitionedSpectra& inputs,
                                                    int newest,
                                                    int firstChunk,
                                                    int endChunk,
                                                    Path path) noexcept
{
    const int partitions = responses.getPartitionCount();
    Split a[mostBlocksAhead], b[mostBlocksAhead];
    for (int i = 0; i < blocks; ++i)
    {
        a[i] = i == 0 ? newestInput : partitionOf (inputs, newest + i < partitions ? newest + i : newest + i - partitions);
        b[i] = partitionOf (responses, i);
    }

    const ChunkProducts range { firstChunk, endChunk, blocks };
    if (path == Path::baseline || partitions <= blocks || inputs.getLayout() != PartitionedSpectra::Layout::chunkMajor
        || inputs.getBins() % chunkBins != 0 || firstChunk >= endChunk)
    {
        addProductsToChunksAndStore (output, sum, a, b, &range, 1, inputs, newest, path);
        sumAhead (sums, blocks, responses, inputs, newest, firstChunk, endChunk, path);
        return;
    }

    // Bin 0 packs two real bins, which the vectors treat as one complex bin: it is worked out
    // apart and written over what they leave there.
    float binZeroReal = sum.real()[0], binZeroImaginary = sum.imaginary()[0];
    for (int i = 0; i < blocks && firstChunk == 0; ++i)
    {
        binZeroReal += a[i].real[0] * b[i].real[0];
        binZeroImaginary += a[i].imaginary[0] * b[i].imaginary[0];
    }

    const auto kernel = path == Path::avx2 ? SumsAheadAvx2::finishAndSumAhead (blocks)
                      : blocks == 2 ? finishAndSumAheadAvx512<2> : blocks == 3 ? finishAndSumAheadAvx512<3> : finishAndSumAheadAvx512<4>;
    kernel (responses.chunk (0, 0), inputs.chunk (0, 0), responses.getChunkStride(), partitions, newest, newestInput.real, newestInput.imaginary,
            sum.real(), sum.imaginary(), output.real(), output.imaginary(), sums, firstChunk, endChunk);

    if (firstChunk == 0)
    {
        output.real()[0] = binZeroReal;
        output.imaginary()[0] = binZeroImaginary;
    }
}

void SpectrumMultiplyAccumulate::sumAhead (SplitComplexBuffer* const* sums,
                                           int blocks,
                                           const PartitionedSpectra& responses,
                                           const PartitionedSpectra& inputs,
                                           int newest,
                                           int firstChunk,
                                           int endChunk,
                                           Path path) noexcept
{
    const int partitions = responses.getPartitionCount();
    if (path != Path::baseline && partitions > blocks && inputs.getLayout() == PartitionedSpectra::Layout::chunkMajor)
    {
        const auto kernel = path == Path::avx2 ? SumsAheadAvx2::sumAhead (blocks)
                          : blocks == 2 ? sumAheadAvx512<2> : blocks == 3 ? sumAheadAvx512<3> : sumAheadAvx512<4>;
        kernel (responses.chunk (0, 0), inputs.chunk (0, 0), responses.getChunkStride(), partitions, newest, sums, firstChunk, endChunk);
        return;
    }

    // The ring as a block s + 1 ahead will see it has its newest slot s + 1 before this one's.
    for (int s = 0; s < blocks; ++s)
        sumPartitionChunks (*sums[s], responses, inputs, ((newest - s - 1) % partitions + partitions) % partitions, s + 1, firstChunk, endChunk, path);
}
