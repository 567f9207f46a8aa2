/*
 * Multiplies packed response spectra with a ring of packed input spectra and sums them, chunk by
 * chunk, in one of three builds chosen per call: plain loops, AVX-512 with one chunk per vector,
 * or AVX2 with FMA in two halves of 8 bins. nearSum() and farPair() turn their buffers into a Walk
 * and hand it to the kernel of the requested path. Each kernel walks chunks firstChunk .. endChunk
 * - 1 and, within a chunk, partitions first .. end - 1, with the input slot stepping and wrapping
 * along with the partition. Every kernel but farPairAvx2 keeps the real-times-real and
 * imaginary-times-imaginary products apart so that packed bin 0 can be recovered; farPairAvx2 sums
 * that bin in a scalar pass of its own.
 */
#include "dsp/convolution/TailProducts.h"

#include <immintrin.h>

// As in SpectrumMultiplyAccumulate, the two real and the two imaginary products of a chunk go to
// accumulators of their own, so that lane 0 ends with the two real sums of a packed bin 0.

namespace
{
    // The vector kernels load a chunk's reals as one __m512 or as two __m256 of halfBins each, so
    // they depend on a chunk holding 16 bins.
    constexpr int chunkBins = PartitionedSpectra::chunkBins;
    // A chunk holds its chunkBins reals and then its chunkBins imaginaries: every kernel reads the
    // imaginaries chunkBins floats after the reals.
    constexpr int chunkValues = PartitionedSpectra::chunkValues;

    /** What one call walks: chunk c of partition p lies at c * stride + p * chunkValues in both rings. */
    struct Walk
    {
        // Chunk 0 of partition 0 in each ring; the partitions of one chunk follow each other
        // chunkValues apart.
        const float* responses;
        const float* inputs;
        // Floats between chunk c and chunk c + 1 of the same partition, one stride for each ring.
        std::size_t responseStride, inputStride;
        // partitions is the ring length P, which the response count also gives for the input ring;
        // newest is the input slot of partition 0.
        int partitions, newest;
    };

    int slotOf (const Walk& walk, int partition) noexcept
    {
        // Both terms are non-negative here, so the result stays within 0 .. P - 1; for example P =
        // 5, newest = 3 and partition 4 give slot 2.
        return (walk.newest + partition) % walk.partitions;
    }

    // ---- any x86-64: plain loops over a chunk's bins ----

    struct ScalarSums
    {
        // A start value goes into rr and ri, so that rr - ii and ri + ir come out as start plus
        // products for every ordinary bin.
        float rr[chunkBins] = {}, ii[chunkBins] = {}, ri[chunkBins] = {}, ir[chunkBins] = {};

        // h and x each point at one chunk: reals at 0 .. chunkBins - 1, imaginaries straight
        // after.
        void add (const float* h, const float* x) noexcept
        {
            for (int b = 0; b < chunkBins; ++b)
            {
                rr[b] += h[b] * x[b];
                ii[b] += h[chunkBins + b] * x[chunkBins + b];
                ri[b] += h[b] * x[chunkBins + b];
                ir[b] += h[chunkBins + b] * x[b];
            }
        }

        void store (float* real, float* imaginary, bool binZero, float startImaginary) const noexcept
        {
            for (int b = 0; b < chunkBins; ++b)
            {
                real[b] = rr[b] - ii[b];
                imaginary[b] = ri[b] + ir[b];
            }
            // Packed bin 0 holds two real values, one per part: its real takes only rr, and its
            // imaginary takes only ii plus the start imaginary, which was seeded into ri and so is
            // added back here.
            if (binZero)
            {
                real[0] = rr[0];
                imaginary[0] = ii[0] + startImaginary;
            }
        }
    };

    void nearSumScalar (const Walk& walk, float* real, float* imaginary, const float* startReal, const float* startImaginary,
                        int first, int end, int firstChunk, int endChunk) noexcept
    {
        for (int c = firstChunk; c < endChunk; ++c)
        {
            // Offset of chunk c in the contiguous sum buffers; for example chunk 2 starts at bin
            // 32.
            const std::size_t bins = static_cast<std::size_t> (c) * chunkBins;
            ScalarSums sums;
            float startImaginary0 = 0;
            // A start seeds this chunk's accumulators. The whole chunk is read before store()
            // writes it, so start may be the output itself, as farPairScalar passes it.
            if (startReal != nullptr)
            {
                for (int b = 0; b < chunkBins; ++b)
                {
                    sums.rr[b] = startReal[bins + static_cast<std::size_t> (b)];
                    sums.ri[b] = startImaginary[bins + static_cast<std::size_t> (b)];
                }
                // Kept apart because ri[0] already holds it, while store() builds bin 0's
                // imaginary from ii.
                startImaginary0 = startImaginary[bins];
            }

            // Only the first slot comes from slotOf(); after that it steps with p and wraps to 0
            // at P, which avoids a division per partition.
            for (int p = first, slot = slotOf (walk, first); p < end; ++p, slot = slot + 1 == walk.partitions ? 0 : slot + 1)
                sums.add (walk.responses + static_cast<std::size_t> (c) * walk.responseStride + static_cast<std::size_t> (p) * chunkValues,
                          walk.inputs + static_cast<std::size_t> (c) * walk.inputStride + static_cast<std::size_t> (slot) * chunkValues);
            // Only chunk 0 holds packed bin 0.
            sums.store (real + bins, imaginary + bins, c == 0, startImaginary0);
        }
    }

    /** Without the vector unit the walk's memory traffic matters less than its arithmetic: two walks. */
    void farPairScalar (const Walk& walk, float* real, float* imaginary, float* nextReal, float* nextImaginary,
                        int first, int end, bool onTop, int firstChunk, int endChunk) noexcept
    {
        // With onTop, each sum is its own start, so the walk adds to what it holds.
        nearSumScalar (walk, real, imaginary, onTop ? real : nullptr, onTop ? imaginary : nullptr, first, end, firstChunk, endChunk);
        Walk next = walk;
        // One slot earlier for every partition. Adding P - 1 before the remainder keeps it
        // non-negative, so newest 0 becomes P - 1.
        next.newest = (walk.newest + walk.partitions - 1) % walk.partitions;
        nearSumScalar (next, nextReal, nextImaginary, onTop ? nextReal : nullptr, onTop ? nextImaginary : nullptr, first, end, firstChunk, endChunk);
    }

    // ---- AVX-512: a chunk in one vector ----

    struct Sums
    {
        // The four products kept apart, as in ScalarSums, one 16-lane vector each.
        __m512 rr, ii, ri, ir;
    };

    __attribute__ ((target ("avx512f"), always_inline))
    inline void accumulate (Sums& sums, __m512 hReal, __m512 hImaginary, const float* x) noexcept
    {
        // Aligned loads: every input chunk address must sit on a 64-byte boundary, and the same
        // holds for the response and sum loads.
        const __m512 xReal = _mm512_load_ps (x), xImaginary = _mm512_load_ps (x + chunkBins);
        sums.rr = _mm512_fmadd_ps (hReal, xReal, sums.rr);
        sums.ii = _mm512_fmadd_ps (hImaginary, xImaginary, sums.ii);
        sums.ri = _mm512_fmadd_ps (hReal, xImaginary, sums.ri);
        sums.ir = _mm512_fmadd_ps (hImaginary, xReal, sums.ir);
    }

    /** The sums of a chunk starting from given values, or from zero where there are none. */
    __attribute__ ((target ("avx512f"), always_inline))
    inline Sums startFrom (const float* real, const float* imaginary) noexcept
    {
        const __m512 zero = _mm512_setzero_ps();
        // Start real seeds rr and start imaginary seeds ri; ii and ir begin at zero, so store()
        // gives start plus products.
        return { real != nullptr ? _mm512_load_ps (real) : zero, zero, imaginary != nullptr ? _mm512_load_ps (imaginary) : zero, zero };
    }

    __attribute__ ((target ("avx512f"), always_inline))
    inline void store (const Sums& sums, float* real, float* imaginary, bool binZero, float startImaginary) noexcept
    {
        _mm512_store_ps (real, _mm512_sub_ps (sums.rr, sums.ii));
        _mm512_store_ps (imaginary, _mm512_add_ps (sums.ri, sums.ir));
        if (binZero)
        {
            // Overwrites lane 0 of the vectors just stored, which mixed the two real values of
            // packed bin 0.
            real[0] = _mm512_cvtss_f32 (sums.rr);
            imaginary[0] = _mm512_cvtss_f32 (sums.ii) + startImaginary;
        }
    }

    __attribute__ ((target ("avx512f")))
    void nearSumAvx512 (const Walk& walk, float* real, float* imaginary, const float* startReal, const float* startImaginary,
                        int first, int end, int firstChunk, int endChunk) noexcept
    {
        // Every chunk walks the same slots, so the first is found once.
        const int firstSlot = slotOf (walk, first);
        for (int c = firstChunk; c < endChunk; ++c)
        {
            const std::size_t bins = static_cast<std::size_t> (c) * chunkBins;
            const bool started = startReal != nullptr;
            Sums sums = startFrom (started ? startReal + bins : nullptr, started ? startImaginary + bins : nullptr);
            // Taken apart because ri already carries it, while bin 0's imaginary is built from ii.
            const float startImaginary0 = started ? startImaginary[bins] : 0.0f;

            // Chunk c of partition 0 in the response ring and of slot 0 in the input ring.
            const float* h = walk.responses + static_cast<std::size_t> (c) * walk.responseStride;
            const float* x = walk.inputs + static_cast<std::size_t> (c) * walk.inputStride;
            for (int p = first, slot = firstSlot; p < end; ++p, slot = slot + 1 == walk.partitions ? 0 : slot + 1)
            {
                const float* response = h + static_cast<std::size_t> (p) * chunkValues;
                accumulate (sums, _mm512_load_ps (response), _mm512_load_ps (response + chunkBins), x + static_cast<std::size_t> (slot) * chunkValues);
            }
            store (sums, real + bins, imaginary + bins, c == 0, startImaginary0);
        }
    }

    __attribute__ ((target ("avx512f")))
    void farPairAvx512 (const Walk& walk, float* real, float* imaginary, float* nextReal, float* nextImaginary,
                        int first, int end, bool onTop, int firstChunk, int endChunk) noexcept
    {
        for (int c = firstChunk; c < endChunk; ++c)
        {
            const std::size_t bins = static_cast<std::size_t> (c) * chunkBins;
            const float* h = walk.responses + static_cast<std::size_t> (c) * walk.responseStride;
            const float* x = walk.inputs + static_cast<std::size_t> (c) * walk.inputStride;
            // With onTop both sums restart from their own contents, so ranges of partitions add up
            // over several calls.
            Sums sums = onTop ? startFrom (real + bins, imaginary + bins) : startFrom (nullptr, nullptr);
            Sums next = onTop ? startFrom (nextReal + bins, nextImaginary + bins) : startFrom (nullptr, nullptr);
            const float imaginary0 = onTop ? imaginary[bins] : 0.0f, nextImaginary0 = onTop ? nextImaginary[bins] : 0.0f;

            // Each input chunk serves partition p of this sum and partition p + 1 of the next one.
            int previous = slotOf (walk, first + walk.partitions - 1);
            for (int p = first; p < end; ++p)
            {
                // This sum reads slot and the next sum reads previous, one slot earlier; for
                // example P = 5, newest = 3, first = 1 starts with previous 3 and slot 4.
                const int slot = previous + 1 == walk.partitions ? 0 : previous + 1;
                const float* response = h + static_cast<std::size_t> (p) * chunkValues;
                // Each response chunk is loaded once and serves both sums.
                const __m512 hReal = _mm512_load_ps (response), hImaginary = _mm512_load_ps (response + chunkBins);
                accumulate (sums, hReal, hImaginary, x + static_cast<std::size_t> (slot) * chunkValues);
                accumulate (next, hReal, hImaginary, x + static_cast<std::size_t> (previous) * chunkValues);
                previous = slot;
            }
            // Each chunk reads both starts before either store, so in-place accumulation holds.
            store (sums, real + bins, imaginary + bins, c == 0, imaginary0);
            store (next, nextReal + bins, nextImaginary + bins, c == 0, nextImaginary0);
        }
    }

    // ---- AVX2 with FMA: a chunk in two halves of 8 bins ----

    constexpr int halfBins = chunkBins / 2;

    struct HalfSums
    {
        // One half-chunk of the four products kept apart.
        __m256 rr, ii, ri, ir;
    };

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void accumulate (HalfSums& sums, __m256 hReal, __m256 hImaginary, const float* x) noexcept
    {
        // x is the start of a half; its imaginaries lie chunkBins further on, not halfBins.
        const __m256 xReal = _mm256_load_ps (x), xImaginary = _mm256_load_ps (x + chunkBins);
        sums.rr = _mm256_fmadd_ps (hReal, xReal, sums.rr);
        sums.ii = _mm256_fmadd_ps (hImaginary, xImaginary, sums.ii);
        sums.ri = _mm256_fmadd_ps (hReal, xImaginary, sums.ri);
        sums.ir = _mm256_fmadd_ps (hImaginary, xReal, sums.ir);
    }

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline HalfSums startHalfFrom (const float* real, const float* imaginary) noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        return { real != nullptr ? _mm256_load_ps (real) : zero, zero, imaginary != nullptr ? _mm256_load_ps (imaginary) : zero, zero };
    }

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void store (const HalfSums& sums, float* real, float* imaginary, bool binZero, float startImaginary) noexcept
    {
        _mm256_store_ps (real, _mm256_sub_ps (sums.rr, sums.ii));
        _mm256_store_ps (imaginary, _mm256_add_ps (sums.ri, sums.ir));
        if (binZero)
        {
            real[0] = _mm256_cvtss_f32 (sums.rr);
            imaginary[0] = _mm256_cvtss_f32 (sums.ii) + startImaginary;
        }
    }

    /** Both halves of a chunk at once: eight accumulators and four response vectors fit the 16 registers. */
    __attribute__ ((target ("avx2,fma")))
    void nearSumAvx2 (const Walk& walk, float* real, float* imaginary, const float* startReal, const float* startImaginary,
                      int first, int end, int firstChunk, int endChunk) noexcept
    {
        // Computed once, because every chunk walks the same slots.
        const int firstSlot = slotOf (walk, first);
        const bool started = startReal != nullptr;
        for (int c = firstChunk; c < endChunk; ++c)
        {
            const std::size_t bins = static_cast<std::size_t> (c) * chunkBins;
            HalfSums low = startHalfFrom (started ? startReal + bins : nullptr, started ? startImaginary + bins : nullptr);
            // The high half begins halfBins into each chunk of the start buffers.
            HalfSums high = startHalfFrom (started ? startReal + bins + halfBins : nullptr, started ? startImaginary + bins + halfBins : nullptr);
            const float startImaginary0 = started ? startImaginary[bins] : 0.0f;

            const float* h = walk.responses + static_cast<std::size_t> (c) * walk.responseStride;
            const float* x = walk.inputs + static_cast<std::size_t> (c) * walk.inputStride;
            for (int p = first, slot = firstSlot; p < end; ++p, slot = slot + 1 == walk.partitions ? 0 : slot + 1)
            {
                const float* response = h + static_cast<std::size_t> (p) * chunkValues;
                const float* input = x + static_cast<std::size_t> (slot) * chunkValues;
                accumulate (low, _mm256_load_ps (response), _mm256_load_ps (response + chunkBins), input);
                // The high half's reals are halfBins into the chunk, and accumulate() finds its
                // imaginaries chunkBins after those.
                accumulate (high, _mm256_load_ps (response + halfBins), _mm256_load_ps (response + chunkBins + halfBins), input + halfBins);
            }
            store (low, real + bins, imaginary + bins, c == 0, startImaginary0);
            // The high half never holds bin 0.
            store (high, real + bins + halfBins, imaginary + bins + halfBins, false, 0.0f);
        }
    }

    /** Eight bins of a sum with the real and the imaginary products each in one accumulator, which
        mixes the two real bins of a packed bin 0: farPairBinZero() sums that bin apart. */
    struct ComplexSums
    {
        // Both parts are summed in full here, unlike HalfSums, which halves the accumulators a
        // half-chunk needs.
        __m256 real, imaginary;
    };

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void accumulate (ComplexSums& sums, __m256 hReal, __m256 hImaginary, const float* x) noexcept
    {
        const __m256 xReal = _mm256_load_ps (x), xImaginary = _mm256_load_ps (x + chunkBins);
        // real += hr * xr - hi * xi: fnmadd subtracts the imaginary product from the fused real
        // sum, which mixes the two real values of packed bin 0 in lane 0.
        sums.real = _mm256_fnmadd_ps (hImaginary, xImaginary, _mm256_fmadd_ps (hReal, xReal, sums.real));
        // imaginary += hr * xi + hi * xr.
        sums.imaginary = _mm256_fmadd_ps (hImaginary, xReal, _mm256_fmadd_ps (hReal, xImaginary, sums.imaginary));
    }

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline ComplexSums startFrom (const float* real, const float* imaginary, bool onTop) noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        // Each accumulator is already the final value, so the real and the imaginary starts both
        // seed it directly.
        return { onTop ? _mm256_load_ps (real) : zero, onTop ? _mm256_load_ps (imaginary) : zero };
    }

    __attribute__ ((target ("avx2,fma"), always_inline))
    inline void store (const ComplexSums& sums, float* real, float* imaginary) noexcept
    {
        // Aligned stores: the sum addresses must sit on 32-byte boundaries.
        _mm256_store_ps (real, sums.real);
        _mm256_store_ps (imaginary, sums.imaginary);
    }

    struct BinZeroPair
    {
        // Bin 0 of the sum and of the next sum, real and imaginary apart.
        float real, imaginary, nextReal, nextImaginary;
    };

    /** Packed bin 0 of both sums of farPairAvx2(), its two real bins multiplied apart. */
    BinZeroPair farPairBinZero (const Walk& walk, BinZeroPair sums, int first, int end) noexcept
    {
        // The same slot walk as farPairAvx2: previous starts one slot before first's slot, with P
        // added to keep it non-negative.
        int previous = slotOf (walk, first + walk.partitions - 1);
        for (int p = first; p < end; ++p)
        {
            const int slot = previous + 1 == walk.partitions ? 0 : previous + 1;
            // Bin 0 lies only in chunk 0, so partitions are chunkValues apart and no chunk stride
            // applies.
            const float* h = walk.responses + static_cast<std::size_t> (p) * chunkValues;
            const float* x = walk.inputs + static_cast<std::size_t> (slot) * chunkValues;
            const float* y = walk.inputs + static_cast<std::size_t> (previous) * chunkValues;
            // Real takes only real-times-real, imaginary only imaginary-times-imaginary, for both
            // sums.
            sums.real += h[0] * x[0];
            sums.imaginary += h[chunkBins] * x[chunkBins];
            sums.nextReal += h[0] * y[0];
            sums.nextImaginary += h[chunkBins] * y[chunkBins];
            previous = slot;
        }
        return sums;
    }

    /** Both sums of a whole chunk in eight accumulators beside the four response vectors, so that the
        walk streams every chunk in once; four per half-chunk and sum, as above, would take all 16 registers. */
    __attribute__ ((target ("avx2,fma")))
    void farPairAvx2 (const Walk& walk, float* real, float* imaginary, float* nextReal, float* nextImaginary,
                      int first, int end, bool onTop, int firstChunk, int endChunk) noexcept
    {
        // Only a range that starts at chunk 0 and holds at least one chunk contains packed bin 0.
        const bool hasBinZero = firstChunk == 0 && endChunk > 0;
        // Bin 0's starts are read before the chunk loop stores mixed values over them; without
        // onTop they begin at zero.
        const BinZeroPair start = onTop && hasBinZero ? BinZeroPair { real[0], imaginary[0], nextReal[0], nextImaginary[0] } : BinZeroPair {};
        // Summed before the loop, from the starts alone, so the loop's stores cannot disturb it.
        const BinZeroPair binZero = hasBinZero ? farPairBinZero (walk, start, first, end) : start;

        for (int c = firstChunk; c < endChunk; ++c)
        {
            // Float offsets of the chunk's two halves in the sum buffers; for example chunk 1
            // gives 16 and 24.
            const std::size_t low = static_cast<std::size_t> (c) * chunkBins, high = low + halfBins;
            const float* h = walk.responses + static_cast<std::size_t> (c) * walk.responseStride;
            const float* x = walk.inputs + static_cast<std::size_t> (c) * walk.inputStride;
            // With onTop, all four halves seed from what the sums hold; otherwise from zero.
            ComplexSums sumLow = startFrom (real + low, imaginary + low, onTop), sumHigh = startFrom (real + high, imaginary + high, onTop);
            ComplexSums nextLow = startFrom (nextReal + low, nextImaginary + low, onTop), nextHigh = startFrom (nextReal + high, nextImaginary + high, onTop);

            // Restarts for each chunk, one slot before first's slot.
            int previous = slotOf (walk, first + walk.partitions - 1);
            for (int p = first; p < end; ++p)
            {
                const int slot = previous + 1 == walk.partitions ? 0 : previous + 1;
                const float* response = h + static_cast<std::size_t> (p) * chunkValues;
                const float* input = x + static_cast<std::size_t> (slot) * chunkValues;
                // The same partition one slot earlier, for the next sum.
                const float* older = x + static_cast<std::size_t> (previous) * chunkValues;
                const __m256 hRealLow = _mm256_load_ps (response), hImaginaryLow = _mm256_load_ps (response + chunkBins);
                const __m256 hRealHigh = _mm256_load_ps (response + halfBins), hImaginaryHigh = _mm256_load_ps (response + chunkBins + halfBins);
                accumulate (sumLow, hRealLow, hImaginaryLow, input);
                accumulate (nextLow, hRealLow, hImaginaryLow, older);
                accumulate (sumHigh, hRealHigh, hImaginaryHigh, input + halfBins);
                accumulate (nextHigh, hRealHigh, hImaginaryHigh, older + halfBins);
                previous = slot;
            }
            // For chunk 0 these stores leave mixed values in bin 0, which are replaced after the
            // loop.
            store (sumLow, real + low, imaginary + low);
            store (sumHigh, real + high, imaginary + high);
            store (nextLow, nextReal + low, nextImaginary + low);
            store (nextHigh, nextReal + high, nextImaginary + high);
        }
        // Puts the separately summed packed bin 0 over the mixed lane-0 values.
        if (hasBinZero)
        {
            real[0] = binZero.real, imaginary[0] = binZero.imaginary;
            nextReal[0] = binZero.nextReal, nextImaginary[0] = binZero.nextImaginary;
        }
    }

    // The partition count comes from responses alone, so the input ring is read as having as many
    // partitions.
    Walk walkOf (const PartitionedSpectra& responses, const PartitionedSpectra& inputs, int newest) noexcept
    {
        return { responses.chunk (0, 0), inputs.chunk (0, 0), responses.getChunkStride(), inputs.getChunkStride(),
                 responses.getPartitionCount(), newest };
    }
}

void TailProducts::nearSum (SplitComplexBuffer& sum, const SplitComplexBuffer* start,
                            const PartitionedSpectra& responses, const PartitionedSpectra& inputs,
                            int newest, int first, int end, int firstChunk, int endChunk, Path path) noexcept
{
    // Any path other than avx512 or avx2 takes the plain loops. Those two kernels are compiled for
    // their instruction sets, so the path must be one that the running processor supports.
    const auto kernel = path == Path::avx512 ? nearSumAvx512 : path == Path::avx2 ? nearSumAvx2 : nearSumScalar;
    // A null start becomes null real and imaginary pointers, which every near kernel reads as
    // zeros.
    kernel (walkOf (responses, inputs, newest), sum.real(), sum.imaginary(), start != nullptr ? start->real() : nullptr,
            start != nullptr ? start->imaginary() : nullptr, first, end, firstChunk, endChunk);
}

void TailProducts::farPair (SplitComplexBuffer& sum, SplitComplexBuffer& next,
                            const PartitionedSpectra& responses, const PartitionedSpectra& inputs,
                            int newest, int first, int end, bool onTop, int firstChunk, int endChunk, Path path) noexcept
{
    // Same choice of build as nearSum(), for the paired walk.
    const auto kernel = path == Path::avx512 ? farPairAvx512 : path == Path::avx2 ? farPairAvx2 : farPairScalar;
    kernel (walkOf (responses, inputs, newest), sum.real(), sum.imaginary(), next.real(), next.imaginary(), first, end, onTop, firstChunk, endChunk);
}
