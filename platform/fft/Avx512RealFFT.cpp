#include "platform/fft/Avx512RealFFT.h"

#include "platform/fft/SpectrumPairPass.h"
#include "platform/processor/ProcessorPaths.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The complex transform of the m = n/2 sample pairs z[j] = x[2j] + i x[2j+1] is a decimation in
// frequency in Stockham's order: a radix-r stage of length L and stride s (L s = m) takes the r
// values at q + s (p + k L/r), k = 0 .. r - 1, and writes their r-point DFT, output k turned by
// w^kp (w = e^(-2 pi i / L)), to q + s (r p + k). Outputs come out in natural order with no
// reordering pass. The first stage (from m = 256 on) is radix-16 of stride 1: it runs 16
// values of p per vector and transposes each 16 x 16 block of outputs into place; its lanes, and
// the inverse's lanes of q after it, may hold their values in pair order (see pairOrder).
// Below that, two radix-4 stages of strides 1 and 4 interleave their outputs with two rounds of
// two-source permutes instead. The later stages, of stride 16 or more, run 16 values of q per
// vector with twiddles broadcast per p; they are radix-8, as fewer passes over the data save loads
// and stores (radix-4 where that leaves radix 8 rather than 4 for the last), and the last one is
// radix-2, 4, 8 or 16 as the length requires. Every length is compiled on its own, so that strides
// and offsets are constants.
//
// An inverse transform is a forward one on swapped real and imaginary parts, swapped back.

namespace
{
    constexpr std::size_t lanes = 16;
    constexpr std::size_t narrowGroupValues = 6 * lanes;   // w, w^2, w^3 as real and imaginary vectors

    // What the passes cost per complex value, timed on a Zen 5 core and counted in flops at the
    // 130 per ns the transform as a whole reaches there: the first stage's transposes make it the
    // dearest; the last stage has no twiddles.
    constexpr double gatheringCost = 8.0, firstStageCost = 24.0, wideStageCost = 13.0, lastStageCost = 11.0, separatingCost = 15.0;

    // Pairs of samples a group of the gathering pass takes to the split buffers.
    constexpr std::size_t gatheredValues = 4 * lanes;

    /** e^(-2 pi i t / m) for t = 0 .. m - 1, exact at the quarter turns. */
    struct Roots
    {
        explicit Roots (std::size_t m) : size (m), cosines (m / 2 + 1), sines (m / 2 + 1)
        {
            SpectrumPairPass::fillTwiddles (cosines.data(), sines.data(), m);
        }

        float real (std::size_t t) const { t %= size; return static_cast<float> (t <= size / 2 ? cosines[t] : cosines[size - t]); }
        float imaginary (std::size_t t) const { t %= size; return static_cast<float> (t <= size / 2 ? sines[t] : -sines[size - t]); }

        std::size_t size;
        std::vector<double> cosines, sines;
    };

    struct Complex
    {
        __m512 re, im;
    };

    __attribute__ ((target ("avx512f"), always_inline)) inline Complex add (Complex a, Complex b) noexcept
    {
        return { _mm512_add_ps (a.re, b.re), _mm512_add_ps (a.im, b.im) };
    }

    __attribute__ ((target ("avx512f"), always_inline)) inline Complex subtract (Complex a, Complex b) noexcept
    {
        return { _mm512_sub_ps (a.re, b.re), _mm512_sub_ps (a.im, b.im) };
    }

    /** a - i b and a + i b. */
    __attribute__ ((target ("avx512f"), always_inline)) inline Complex subtractTimesI (Complex a, Complex b) noexcept
    {
        return { _mm512_add_ps (a.re, b.im), _mm512_sub_ps (a.im, b.re) };
    }

    __attribute__ ((target ("avx512f"), always_inline)) inline Complex addTimesI (Complex a, Complex b) noexcept
    {
        return { _mm512_sub_ps (a.re, b.im), _mm512_add_ps (a.im, b.re) };
    }

    __attribute__ ((target ("avx512f"), always_inline)) inline Complex multiply (Complex a, __m512 wr, __m512 wi) noexcept
    {
        return { _mm512_fmsub_ps (a.re, wr, _mm512_mul_ps (a.im, wi)), _mm512_fmadd_ps (a.re, wi, _mm512_mul_ps (a.im, wr)) };
    }

    __attribute__ ((target ("avx512f"))) inline Complex loadSplit (const float* re, const float* im, std::size_t index) noexcept
    {
        return { _mm512_loadu_ps (re + index), _mm512_loadu_ps (im + index) };
    }

    __attribute__ ((target ("avx512f"))) inline void storeSplit (float* re, float* im, std::size_t index, Complex value) noexcept
    {
        _mm512_storeu_ps (re + index, value.re);
        _mm512_storeu_ps (im + index, value.im);
    }

    /** The 4-point DFT of a, b, c, d: outputs 0 .. 3 in place. */
    __attribute__ ((target ("avx512f"), always_inline)) inline void butterfly4 (Complex& a, Complex& b, Complex& c, Complex& d) noexcept
    {
        const Complex sumAC = add (a, c), differenceAC = subtract (a, c);
        const Complex sumBD = add (b, d), differenceBD = subtract (b, d);
        a = add (sumAC, sumBD);
        c = subtract (sumAC, sumBD);
        b = subtractTimesI (differenceAC, differenceBD);
        d = addTimesI (differenceAC, differenceBD);
    }

    /** The 4-point DFT of a, b, 0, 0 (what c and d held is not read): outputs 0 .. 3 in place. */
    __attribute__ ((target ("avx512f"), always_inline)) inline void butterfly4OfHalf (Complex& a, Complex& b, Complex& c, Complex& d) noexcept
    {
        const Complex first = a, second = b;
        a = add (first, second);
        b = subtractTimesI (first, second);
        c = subtract (first, second);
        d = addTimesI (first, second);
    }

    /** The 8-point DFT of x[0 .. 7]: two 4-point DFTs of the sums and of the turned differences
        of its halves give the even and the odd outputs. */
    __attribute__ ((target ("avx512f"), always_inline)) inline void butterfly8 (Complex* x) noexcept
    {
        const __m512 halfRoot = _mm512_set1_ps (0.70710678118654752f);
        Complex even[4], odd[4];
        #pragma GCC unroll 16
        for (int k = 0; k < 4; ++k)
        {
            even[k] = add (x[k], x[k + 4]);
            odd[k] = subtract (x[k], x[k + 4]);
        }

        // Differences k turned by e^(-2 pi i k / 8).
        const Complex d1 = odd[1], d2 = odd[2], d3 = odd[3];
        odd[1] = { _mm512_mul_ps (halfRoot, _mm512_add_ps (d1.re, d1.im)), _mm512_mul_ps (halfRoot, _mm512_sub_ps (d1.im, d1.re)) };
        odd[2] = { d2.im, _mm512_sub_ps (_mm512_setzero_ps(), d2.re) };
        odd[3] = { _mm512_mul_ps (halfRoot, _mm512_sub_ps (d3.im, d3.re)), _mm512_mul_ps (halfRoot, _mm512_sub_ps (_mm512_setzero_ps(), _mm512_add_ps (d3.re, d3.im))) };

        butterfly4 (even[0], even[1], even[2], even[3]);
        butterfly4 (odd[0], odd[1], odd[2], odd[3]);
        #pragma GCC unroll 16
        for (int k = 0; k < 4; ++k)
        {
            x[2 * k] = even[k];
            x[2 * k + 1] = odd[k];
        }
    }

    /** The pairs a vector holds in pair order, lane by lane, within its block of 16: what in-lane
        shuffles of two vectors of samples give. Where the radix-16 stage takes its pairs in this
        order, it stores each transposed row in its place instead, and its twiddles follow the
        same order, so the pairs need no shuffles across lanes. */
    constexpr std::size_t pairOrder[lanes] = { 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15 };
    constexpr std::size_t laneOfPair[lanes] = { 0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15 };

    /** Reads split values of the complex input, in natural order or in pair order. */
    template <bool inPairOrder = false>
    struct SplitSource
    {
        static constexpr bool upperHalfZero = false, pairOrdered = inPairOrder;
        const float* re;
        const float* im;

        __attribute__ ((target ("avx512f"))) Complex load (std::size_t index) const noexcept { return loadSplit (re, im, index); }
    };

    /** Reads the samples of a real signal as pairs (even, odd), in natural order or in pair order. */
    template <bool inPairOrder = false>
    struct PairedSamplesSource
    {
        static constexpr bool upperHalfZero = false, pairOrdered = inPairOrder;
        const float* samples;

        __attribute__ ((target ("avx512f"))) Complex load (std::size_t index) const noexcept
        {
            const __m512 low = _mm512_loadu_ps (samples + 2 * index), high = _mm512_loadu_ps (samples + 2 * index + lanes);
            if constexpr (inPairOrder)
                return { _mm512_shuffle_ps (low, high, 0x88), _mm512_shuffle_ps (low, high, 0xdd) };

            const __m512i even = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
            const __m512i odd = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
            return { _mm512_permutex2var_ps (low, even, high), _mm512_permutex2var_ps (low, odd, high) };
        }
    };

    /** Reads the first half of a real signal whose second half is zero, as pairs; the pairs at
        m/2 and above are known to be zero and never read. */
    template <bool inPairOrder = false>
    struct ZeroPaddedSamplesSource : PairedSamplesSource<inPairOrder>
    {
        static constexpr bool upperHalfZero = true;
    };

    /** Reads split values of a complex input whose second half is zero; that half is never read. */
    template <bool inPairOrder = false>
    struct ZeroPaddedSplitSource : SplitSource<inPairOrder>
    {
        static constexpr bool upperHalfZero = true;
    };

    /** Pairs first .. end - 1 of a real signal, split, in pair order. */
    __attribute__ ((target ("avx512f"))) void gatherPairs (const float* samples, float* re, float* im, std::size_t first, std::size_t end) noexcept
    {
        const PairedSamplesSource<true> source { samples };
        for (std::size_t j = first; j < end; j += lanes)
            storeSplit (re, im, j, source.load (j));
    }

    /** Writes split values. */
    struct SplitSink
    {
        static constexpr bool pairOrdered = false;
        float* re;
        float* im;

        __attribute__ ((target ("avx512f"))) void store (std::size_t index, Complex value) const noexcept { storeSplit (re, im, index, value); }
    };

    /** Where an inverse's samples go: as they are. */
    struct PlainSamples
    {
        float* samples;

        __attribute__ ((target ("avx512f"))) void put (std::size_t at, __m512 value) const noexcept { _mm512_storeu_ps (samples + at, value); }
    };

    /** Where an inverse's samples go for an overlap-add: the first half plus the addend to one
        place, the second half to another, so that no pass over a whole transform follows. Every
        vector lies in one half, as half is a multiple of 16. */
    struct OverlapAddedSamples
    {
        float* firstHalf;
        const float* addend;
        float* secondHalf;
        std::size_t half;

        __attribute__ ((target ("avx512f"))) void put (std::size_t at, __m512 value) const noexcept
        {
            if (at < half)
                _mm512_storeu_ps (firstHalf + at, _mm512_add_ps (value, _mm512_loadu_ps (addend + at)));
            else
                _mm512_storeu_ps (secondHalf + (at - half), value);
        }
    };

    /** Writes the samples of a real signal from an inverse run on swapped parts: the imaginary
        part is the even sample, the real part the odd one. Values in pair order interleave with
        in-lane shuffles. */
    template <bool inPairOrder = false, typename Destination = PlainSamples>
    struct SwappedPairedSamplesSink
    {
        static constexpr bool pairOrdered = inPairOrder;
        Destination samples;

        __attribute__ ((target ("avx512f"))) void store (std::size_t index, Complex value) const noexcept
        {
            if constexpr (inPairOrder)
            {
                // The masked forms with every lane set, as in transpose16.
                constexpr __mmask16 all = 0xffff;
                samples.put (2 * index, _mm512_mask_unpacklo_ps (value.im, all, value.im, value.re));
                samples.put (2 * index + lanes, _mm512_mask_unpackhi_ps (value.im, all, value.im, value.re));
                return;
            }

            const __m512i low = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            const __m512i high = _mm512_setr_epi32 (8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
            samples.put (2 * index, _mm512_permutex2var_ps (value.im, low, value.re));
            samples.put (2 * index + lanes, _mm512_permutex2var_ps (value.im, high, value.re));
        }
    };

    /** Lanes of two vectors in alternating runs of 1 or 4: the first and the second half of the result. */
    struct Interleaving
    {
        int indices[2][lanes];
    };

    constexpr Interleaving interleavingOf (int run) noexcept
    {
        Interleaving result {};
        const int count = static_cast<int> (lanes);
        #pragma GCC unroll 16
        for (int half = 0; half < 2; ++half)
        {
            #pragma GCC unroll 16
            for (int lane = 0; lane < count; ++lane)
            {
                const int position = lane + half * count, block = position / run;
                result.indices[half][lane] = (block % 2) * count + (block / 2) * run + position % run;
            }
        }
        return result;
    }

    alignas (64) constexpr Interleaving singleRuns = interleavingOf (1), runsOfFour = interleavingOf (4);
    alignas (64) constexpr Interleaving runsOf[4] = { interleavingOf (1), interleavingOf (2), interleavingOf (4), interleavingOf (8) };

    /** Lane i of a two-source permute takes lane 16 - i of the first source, lane 0 of the second at i = 0. */
    __attribute__ ((target ("avx512f"))) inline __m512i backwards() noexcept
    {
        return _mm512_setr_epi32 (16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    }

    /** The same with the sources swapped: lane i takes lane 16 - i of the second, lane 0 of the first at i = 0. */
    __attribute__ ((target ("avx512f"))) inline __m512i backwardsFromSecond() noexcept
    {
        return _mm512_setr_epi32 (0, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    }

    /** Bins k and m - k of the pass between Z and the real spectrum (see MirroredPass below), lane
        by lane, from a = in[k], b = in[m - k], and the signed c and s of bin k that the caller has
        already multiplied by the pass's factor: the factor then goes into the last adds as fused
        multiply-adds. */
    struct PairedBins
    {
        Complex front, back;
    };

    __attribute__ ((target ("avx512f"), always_inline)) inline PairedBins pairedBins (Complex a, Complex b, __m512 c, __m512 s, __m512 scale) noexcept
    {
        const __m512 sumReal = _mm512_add_ps (a.re, b.re), sumImaginary = _mm512_sub_ps (a.im, b.im);
        const __m512 differenceReal = _mm512_sub_ps (a.re, b.re), differenceImaginary = _mm512_add_ps (a.im, b.im);
        const __m512 turnedReal = _mm512_fmadd_ps (s, differenceReal, _mm512_mul_ps (c, differenceImaginary));
        const __m512 turnedImaginary = _mm512_fnmadd_ps (c, differenceReal, _mm512_mul_ps (s, differenceImaginary));
        return { { _mm512_fmadd_ps (scale, sumReal, turnedReal), _mm512_fmadd_ps (scale, sumImaginary, turnedImaginary) },
                 { _mm512_fmsub_ps (scale, sumReal, turnedReal), _mm512_fnmadd_ps (scale, sumImaginary, turnedImaginary) } };
    }

    /** older + x h for packed spectra; where holdsBinZero, lane 0 is bin 0, whose real and
        imaginary parts are the two real bins DC and Nyquist, each multiplied on its own. */
    __attribute__ ((target ("avx512f"), always_inline)) inline Complex productAdded (Complex x, Complex h, Complex older, bool holdsBinZero) noexcept
    {
        const __m512 crossed = _mm512_mul_ps (x.im, h.im);
        Complex result { _mm512_fmadd_ps (x.re, h.re, _mm512_sub_ps (older.re, crossed)), _mm512_fmadd_ps (x.re, h.im, _mm512_fmadd_ps (x.im, h.re, older.im)) };
        if (holdsBinZero)
        {
            result.re = _mm512_mask_blend_ps (static_cast<__mmask16> (0xfffe), _mm512_fmadd_ps (x.re, h.re, older.re), result.re);
            result.im = _mm512_mask_blend_ps (static_cast<__mmask16> (0xfffe), _mm512_add_ps (older.im, crossed), result.im);
        }
        return result;
    }

    /** The small lengths, m = 16 V values in V vectors, run whole in registers: at these sizes
        every pass over memory would wait on the one before it. The transform is radix-2 Stockham
        in the same order as the stages above: stage s (= 1, 2 .. m/2) pairs values i and i + m/2,
        which sit in vectors u and u + V/2 at the same lane, and writes their sum to
        q + 2 s p and their turned difference to q + 2 s p + s (i = q + s p, q < s): an interleave
        of runs of s within a pair of vectors while s < 16, a renaming of vectors after that. */
    template <int V>
    struct InRegisters
    {
        static constexpr int half = V / 2;
        static constexpr std::size_t m = lanes * V;

        /** Twiddle vectors of the stages that have them (all but the last), real then imaginary per vector u. */
        /** Stages pair up as radix 4 (of 2 by 2): the first of a pair turns only by 1 or -i, the
            second turns both outputs, output k of group p by w^kp of the radix-4 stage. These
            are the stages that turn fully, but the last. */
        static constexpr bool turnsFully (std::size_t s) { return (s & 0xaaaaaaaa) != 0 && s < m / 2; }

        /** Twiddles of the stages that turn fully, per vector u the sum's real and imaginary parts, then the difference's. */
        static std::size_t twiddleValues()
        {
            std::size_t count = 0;
            for (std::size_t s = 1; s < m; s *= 2)
                count += turnsFully (s) ? half * 4 * lanes : 0;
            return count;
        }

        template <typename Roots>
        static void fillTwiddles (float* twiddles, const Roots& roots)
        {
            for (std::size_t s = 1; s < m; s *= 2)
            {
                if (! turnsFully (s))
                    continue;

                const std::size_t firstStride = s / 2;   // of the pair's first stage; its root is w^firstStride
                #pragma GCC unroll 16
                for (int u = 0; u < half; ++u, twiddles += 4 * lanes)
                {
                    #pragma GCC unroll 16
                    for (std::size_t lane = 0; lane < lanes; ++lane)
                    {
                        const std::size_t i = u * lanes + lane, p = i / s;
                        const bool oddOutputs = i % s >= firstStride;   // the first stage's differences
                        const std::size_t sumTurn = oddOutputs ? p * firstStride : 0, differenceTurn = (oddOutputs ? 3 : 2) * p * firstStride;
                        twiddles[lane] = roots.real (sumTurn);
                        twiddles[lanes + lane] = roots.imaginary (sumTurn);
                        twiddles[2 * lanes + lane] = roots.real (differenceTurn);
                        twiddles[3 * lanes + lane] = roots.imaginary (differenceTurn);
                    }
                }
            }
        }

        /** Lanes of vector u whose values sit at m/4 or above: the differences a first stage turns by -i. */
        static constexpr __mmask16 quarterTurned (int u)
        {
            const int from = static_cast<int> (m / 4) - u * static_cast<int> (lanes);
            return from <= 0 ? __mmask16 (0xffff) : from >= static_cast<int> (lanes) ? __mmask16 (0) : static_cast<__mmask16> (0xffff << from);
        }

        /** With upperHalfZero, the values of the upper half are taken as zero and not read. */
        template <bool upperHalfZero = false>
        __attribute__ ((target ("avx512f"))) static inline void transform (Complex (&x)[V], const float* twiddles) noexcept
        {
            int runIndex = 0;
            for (std::size_t s = 1; s < m; s *= 2)
            {
                const bool firstOfPair = (s & 0x55555555) != 0 && s < m / 2;
                Complex sum[half], difference[half];
                #pragma GCC unroll 16
                for (int u = 0; u < half; ++u)
                {
                    if (upperHalfZero && s == 1)
                    {
                        sum[u] = x[u];
                        difference[u] = x[u];
                    }
                    else
                    {
                        sum[u] = add (x[u], x[u + half]);
                        difference[u] = subtract (x[u], x[u + half]);
                    }
                    if (firstOfPair)
                    {
                        const __mmask16 turned = quarterTurned (u);   // -i (re + i im) = im - i re
                        const Complex d = difference[u];
                        difference[u] = { _mm512_mask_mov_ps (d.re, turned, d.im), _mm512_mask_sub_ps (d.im, turned, _mm512_setzero_ps(), d.re) };
                    }
                    else if (turnsFully (s))
                    {
                        sum[u] = multiply (sum[u], _mm512_load_ps (twiddles), _mm512_load_ps (twiddles + lanes));
                        difference[u] = multiply (difference[u], _mm512_load_ps (twiddles + 2 * lanes), _mm512_load_ps (twiddles + 3 * lanes));
                        twiddles += 4 * lanes;
                    }
                }

                if (s < lanes)
                {
                    const __m512i low = _mm512_load_si512 (runsOf[runIndex].indices[0]), high = _mm512_load_si512 (runsOf[runIndex].indices[1]);
                    ++runIndex;
                    #pragma GCC unroll 16
                    for (int u = 0; u < half; ++u)
                    {
                        x[2 * u] = { _mm512_permutex2var_ps (sum[u].re, low, difference[u].re), _mm512_permutex2var_ps (sum[u].im, low, difference[u].im) };
                        x[2 * u + 1] = { _mm512_permutex2var_ps (sum[u].re, high, difference[u].re), _mm512_permutex2var_ps (sum[u].im, high, difference[u].im) };
                    }
                }
                else
                {
                    const int runVectors = static_cast<int> (s / lanes);
                    #pragma GCC unroll 16
                    for (int u = 0; u < half; ++u)
                    {
                        const int p = u / runVectors, q = u % runVectors;
                        x[q + 2 * runVectors * p] = sum[u];
                        x[q + 2 * runVectors * p + runVectors] = difference[u];
                    }
                }
            }
        }

        /** Bins 0 .. m - 1 from Z, or Z times 2 scale from bins 0 .. m - 1 and the value at m (end), by
            the pass the mirrored one above does in memory. Bin 0 comes out right both ways once the
            imaginary parts at 0 and m are 0 (backward) or Z[m] = Z[0] (forward). */
        __attribute__ ((target ("avx512f")))
        static inline void pairPass (const Complex (&in)[V], Complex end, Complex (&out)[V], const float* cosines, const float* sines, float cosineSign, float factor) noexcept
        {
            const __m512 scale = _mm512_set1_ps (factor), signedScale = _mm512_set1_ps (cosineSign * factor);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
            {
                const Complex& above = v == 0 ? end : in[V - v];
                const Complex mirrored { _mm512_permutex2var_ps (in[V - 1 - v].re, backwards(), above.re), _mm512_permutex2var_ps (in[V - 1 - v].im, backwards(), above.im) };
                const __m512 c = _mm512_mul_ps (signedScale, _mm512_load_ps (cosines + v * lanes)), s = _mm512_mul_ps (scale, _mm512_load_ps (sines + v * lanes));
                out[v] = pairedBins (in[v], mirrored, c, s, scale).front;
            }
        }

        /** The real spectrum from Z, stored. */
        __attribute__ ((target ("avx512f")))
        static inline void separate (const Complex (&z)[V], float* real, float* imaginary, const float* cosines, const float* sines) noexcept
        {
            Complex x[V];
            pairPass (z, z[0], x, cosines, sines, 1.0f, 0.5f);
            const float evenSum = _mm512_cvtss_f32 (z[0].re), oddSum = _mm512_cvtss_f32 (z[0].im);
            x[0].im = _mm512_maskz_mov_ps (static_cast<__mmask16> (0xfffe), x[0].im);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                storeSplit (real, imaginary, v * lanes, x[v]);
            real[m] = evenSum - oddSum;
            imaginary[m] = 0;
        }

        /** Z times 2 scale from the real spectrum, with real and imaginary parts swapped for the inverse. */
        __attribute__ ((target ("avx512f")))
        static inline void combine (const float* real, const float* imaginary, float scale, const float* cosines, const float* sines, Complex (&z)[V]) noexcept
        {
            Complex x[V];
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                x[v] = loadSplit (real, imaginary, v * lanes);
            x[0].im = _mm512_maskz_mov_ps (static_cast<__mmask16> (0xfffe), x[0].im);
            const Complex end { _mm512_set1_ps (real[m]), _mm512_setzero_ps() };

            pairPass (x, end, z, cosines, sines, -1.0f, scale);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                std::swap (z[v].re, z[v].im);
        }

        /** From Z of the newest input to Z times 2 scale of the block's spectrum, swapped for the
            inverse: the newest spectrum stored packed, times the response, plus the older sum. */
        __attribute__ ((target ("avx512f")))
        static inline void convolve (const Complex (&z)[V], const PackedBlockSpectra<float>& spectra, float scale, const float* cosines, const float* sines,
                                     Complex (&out)[V]) noexcept
        {
            Complex x[V];
            pairPass (z, z[0], x, cosines, sines, 1.0f, 0.5f);
            x[0].im = _mm512_mask_sub_ps (x[0].im, 1, z[0].re, z[0].im);   // the Nyquist bin, packed into bin 0
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                storeSplit (spectra.newestReal, spectra.newestImaginary, v * lanes, x[v]);
            spectra.newestReal[m] = _mm512_cvtss_f32 (x[0].im);
            spectra.newestImaginary[m] = 0;
            combineProduct (x, spectra, scale, cosines, sines, out);
        }

        /** Z times 2 scale, swapped for the inverse, of the older sum plus x times the response. */
        __attribute__ ((target ("avx512f")))
        static inline void combineProduct (const Complex (&x)[V], const PackedBlockSpectra<float>& spectra, float scale, const float* cosines, const float* sines,
                                           Complex (&out)[V]) noexcept
        {
            Complex sum[V];
            const Complex none { _mm512_setzero_ps(), _mm512_setzero_ps() };
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
            {
                const Complex h = loadSplit (spectra.responseReal, spectra.responseImaginary, v * lanes);
                const Complex older = loadSplit (spectra.olderReal, spectra.olderImaginary, v * lanes);
                sum[v] = productAdded (x[v], h, older, v == 0);
                if (spectra.nextOlderReal != nullptr)
                {
                    const Complex next = loadSplit (spectra.nextResponseReal, spectra.nextResponseImaginary, v * lanes);
                    storeSplit (spectra.nextOlderReal, spectra.nextOlderImaginary, v * lanes, productAdded (x[v], next, none, v == 0));
                }
            }

            const Complex end { _mm512_set1_ps (_mm512_cvtss_f32 (sum[0].im)), _mm512_setzero_ps() };
            sum[0].im = _mm512_maskz_mov_ps (static_cast<__mmask16> (0xfffe), sum[0].im);
            pairPass (sum, end, out, cosines, sines, -1.0f, scale);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                std::swap (out[v].re, out[v].im);
        }

        /** A convolver's whole block at the length held whole in registers. */
        __attribute__ ((target ("avx512f")))
        static void convolveBlock (const float* input, const PackedBlockSpectra<float>& spectra, float scale, const OverlapAddedSamples output,
                                   const float* twiddles, const float* cosines, const float* sines) noexcept
        {
            Complex z[V], sum[V];
            const ZeroPaddedSamplesSource<> source { { input } };
            #pragma GCC unroll 16
            for (int v = 0; v < half; ++v)
                z[v] = source.load (v * lanes);
            transform<true> (z, twiddles);
            convolve (z, spectra, scale, cosines, sines, sum);
            transform (sum, twiddles);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                SwappedPairedSamplesSink<false, OverlapAddedSamples> { output }.store (v * lanes, sum[v]);
        }

        template <typename Source>
        __attribute__ ((target ("avx512f")))
        static void forward (const Source source, float* real, float* imaginary, const float* twiddles, const float* cosines, const float* sines) noexcept
        {
            Complex z[V];
            #pragma GCC unroll 16
            for (int v = 0; v < (Source::upperHalfZero ? half : V); ++v)
                z[v] = source.load (v * lanes);
            transform<Source::upperHalfZero> (z, twiddles);
            separate (z, real, imaginary, cosines, sines);
        }

        template <typename Destination>
        __attribute__ ((target ("avx512f")))
        static void inverse (const float* real, const float* imaginary, Destination output, float scale, const float* twiddles, const float* cosines, const float* sines) noexcept
        {
            Complex z[V];
            combine (real, imaginary, scale, cosines, sines, z);
            transform (z, twiddles);
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                SwappedPairedSamplesSink<false, Destination> { output }.store (v * lanes, z[v]);
        }
    };

    /** Values of a transform small enough to stay in registers, by index, to and from the stages. */
    struct RegisterSink
    {
        static constexpr bool pairOrdered = false;
        Complex* values;

        __attribute__ ((target ("avx512f"))) void store (std::size_t index, Complex value) const noexcept { values[index / lanes] = value; }
    };

    struct RegisterSource
    {
        static constexpr bool upperHalfZero = false, pairOrdered = false;
        const Complex* values;

        __attribute__ ((target ("avx512f"))) Complex load (std::size_t index) const noexcept { return values[index / lanes]; }
    };

    /** A stage of stride 1 or 4 over the whole transform of m values. */
    template <typename Source, typename Sink>
    __attribute__ ((target ("avx512f"), always_inline)) inline
    void narrowStage (const Source source, const Sink sink, std::size_t m, int stride, const float* twiddles) noexcept
    {
        const Interleaving& runs = stride == 1 ? singleRuns : runsOfFour;
        const __m512i low = _mm512_load_si512 (runs.indices[0]), high = _mm512_load_si512 (runs.indices[1]);
        const std::size_t quarter = m / 4;

        for (std::size_t j = 0; j < quarter; j += lanes, twiddles += narrowGroupValues)
        {
            Complex a = source.load (j), b = source.load (j + quarter), c, d;
            if constexpr (Source::upperHalfZero)
                butterfly4OfHalf (a, b, c, d);
            else
            {
                c = source.load (j + 2 * quarter);
                d = source.load (j + 3 * quarter);
                butterfly4 (a, b, c, d);
            }
            b = multiply (b, _mm512_load_ps (twiddles), _mm512_load_ps (twiddles + lanes));
            c = multiply (c, _mm512_load_ps (twiddles + 2 * lanes), _mm512_load_ps (twiddles + 3 * lanes));
            d = multiply (d, _mm512_load_ps (twiddles + 4 * lanes), _mm512_load_ps (twiddles + 5 * lanes));

            // Outputs k of each p go to 4 (j - q) + k stride + q: runs of `stride` values of a, b, c, d in turn.
            const Complex ac0 { _mm512_permutex2var_ps (a.re, low, c.re), _mm512_permutex2var_ps (a.im, low, c.im) };
            const Complex ac1 { _mm512_permutex2var_ps (a.re, high, c.re), _mm512_permutex2var_ps (a.im, high, c.im) };
            const Complex bd0 { _mm512_permutex2var_ps (b.re, low, d.re), _mm512_permutex2var_ps (b.im, low, d.im) };
            const Complex bd1 { _mm512_permutex2var_ps (b.re, high, d.re), _mm512_permutex2var_ps (b.im, high, d.im) };

            const std::size_t out = 4 * j;
            sink.store (out, { _mm512_permutex2var_ps (ac0.re, low, bd0.re), _mm512_permutex2var_ps (ac0.im, low, bd0.im) });
            sink.store (out + lanes, { _mm512_permutex2var_ps (ac0.re, high, bd0.re), _mm512_permutex2var_ps (ac0.im, high, bd0.im) });
            sink.store (out + 2 * lanes, { _mm512_permutex2var_ps (ac1.re, low, bd1.re), _mm512_permutex2var_ps (ac1.im, low, bd1.im) });
            sink.store (out + 3 * lanes, { _mm512_permutex2var_ps (ac1.re, high, bd1.re), _mm512_permutex2var_ps (ac1.im, high, bd1.im) });
        }
    }

    /** v turned by e^(-2 pi i e / 16), the cheap turns by eighths done with adds. */
    template <int e>
    __attribute__ ((target ("avx512f"), always_inline)) inline Complex turnBySixteenths (Complex v) noexcept
    {
        const __m512 halfRoot = _mm512_set1_ps (0.70710678118654752f);
        if constexpr (e == 0)
            return v;
        else if constexpr (e == 4)
            return { v.im, _mm512_sub_ps (_mm512_setzero_ps(), v.re) };
        else if constexpr (e == 2)
            return { _mm512_mul_ps (halfRoot, _mm512_add_ps (v.re, v.im)), _mm512_mul_ps (halfRoot, _mm512_sub_ps (v.im, v.re)) };
        else if constexpr (e == 6)
            return { _mm512_mul_ps (halfRoot, _mm512_sub_ps (v.im, v.re)), _mm512_mul_ps (halfRoot, _mm512_sub_ps (_mm512_setzero_ps(), _mm512_add_ps (v.re, v.im))) };
        else
        {
            constexpr double angle = 2.0 * 3.14159265358979323846 * e / 16;
            return multiply (v, _mm512_set1_ps (static_cast<float> (__builtin_cos (angle))), _mm512_set1_ps (static_cast<float> (-__builtin_sin (angle))));
        }
    }

    /** Row a of the second layer of a 16-point DFT, turned by w16^(a k) for k = 1 .. 3. */
    template <int a>
    __attribute__ ((target ("avx512f"), always_inline)) inline void turnRow (Complex* row) noexcept
    {
        row[1] = turnBySixteenths<a> (row[1]);
        row[2] = turnBySixteenths<2 * a> (row[2]);
        row[3] = turnBySixteenths<3 * a> (row[3]);
    }

    /** Sixteen vectors transposed as a 16 x 16 matrix, with in-lane unpacks and block shuffles,
        which are cheaper than permutes across the whole vector. (The masked forms with every lane
        set are the same instructions; the plain ones leave GCC 12 warning about their undefined
        pass-through.) */
    __attribute__ ((target ("avx512f"), always_inline)) inline void transpose16 (__m512 (&r)[lanes]) noexcept
    {
        constexpr __mmask16 all = 0xffff;
        constexpr __mmask8 allPairs = 0xff;
        __m512 t[lanes], u[lanes], v[lanes];
        #pragma GCC unroll 16
        for (std::size_t i = 0; i < lanes / 2; ++i)
        {
            t[2 * i] = _mm512_mask_unpacklo_ps (r[2 * i], all, r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = _mm512_mask_unpackhi_ps (r[2 * i], all, r[2 * i], r[2 * i + 1]);
        }
        #pragma GCC unroll 16
        for (std::size_t g = 0; g < lanes; g += 4)
        {
            const __m512d a = _mm512_castps_pd (t[g]), b = _mm512_castps_pd (t[g + 1]), c = _mm512_castps_pd (t[g + 2]), d = _mm512_castps_pd (t[g + 3]);
            u[g] = _mm512_castpd_ps (_mm512_mask_unpacklo_pd (a, allPairs, a, c));
            u[g + 1] = _mm512_castpd_ps (_mm512_mask_unpackhi_pd (a, allPairs, a, c));
            u[g + 2] = _mm512_castpd_ps (_mm512_mask_unpacklo_pd (b, allPairs, b, d));
            u[g + 3] = _mm512_castpd_ps (_mm512_mask_unpackhi_pd (b, allPairs, b, d));
        }
        #pragma GCC unroll 16
        for (std::size_t i = 0; i < 4; ++i)
        {
            v[i] = _mm512_mask_shuffle_f32x4 (u[i], all, u[i], u[i + 4], 0x88);
            v[i + 4] = _mm512_mask_shuffle_f32x4 (u[i], all, u[i], u[i + 4], 0xdd);
            v[i + 8] = _mm512_mask_shuffle_f32x4 (u[i + 8], all, u[i + 8], u[i + 12], 0x88);
            v[i + 12] = _mm512_mask_shuffle_f32x4 (u[i + 8], all, u[i + 8], u[i + 12], 0xdd);
        }
        #pragma GCC unroll 16
        for (std::size_t i = 0; i < lanes / 2; ++i)
        {
            r[i] = _mm512_mask_shuffle_f32x4 (v[i], all, v[i], v[i + 8], 0x88);
            r[i + 8] = _mm512_mask_shuffle_f32x4 (v[i], all, v[i], v[i + 8], 0xdd);
        }
    }

    /** The 16-point DFT of x[0 .. 15], in place and in order, as 4 x 4: input k = b + 4 a, the
        first layer's 4-point DFTs over a for each b, turned by w16^(b c), the second layer's over
        b for each c giving output c + 4 d. With upperHalfZero, x[8 .. 15] are taken as zero. */
    template <bool upperHalfZero = false>
    __attribute__ ((target ("avx512f"), always_inline)) inline void butterfly16 (Complex (&x)[16]) noexcept
    {
        Complex rows[4][4];
        #pragma GCC unroll 16
        for (int b = 0; b < 4; ++b)
        {
            Complex* row = rows[b];
            row[0] = x[b];
            row[1] = x[b + 4];
            if constexpr (upperHalfZero)
            {
                butterfly4OfHalf (row[0], row[1], row[2], row[3]);
            }
            else
            {
                row[2] = x[b + 8];
                row[3] = x[b + 12];
                butterfly4 (row[0], row[1], row[2], row[3]);
            }
        }
        turnRow<1> (rows[1]);
        turnRow<2> (rows[2]);
        turnRow<3> (rows[3]);

        #pragma GCC unroll 16
        for (int c = 0; c < 4; ++c)
        {
            Complex y[4] = { rows[0][c], rows[1][c], rows[2][c], rows[3][c] };
            butterfly4 (y[0], y[1], y[2], y[3]);
            #pragma GCC unroll 16
            for (int d = 0; d < 4; ++d)
                x[c + 4 * d] = y[d];
        }
    }

    // The first stage is radix 16 where its groups fill whole vectors: one pass instead of two.
    constexpr std::size_t sixteenFirstSmallest = 16 * lanes;
    constexpr std::size_t sixteenGroupValues = 30 * lanes;   // w^k for k = 1 .. 15, real and imaginary vectors

    /** The radix-16 first stage (length m, stride 1): values p + k m/16 in, their 16-point DFT
        turned by w^kp out to 16 p + k, for 16 values of p per vector; the outputs of 16 p are
        transposed into place before they are stored. Groups first .. end - 1 of the m/256 groups
        of 16 vectors. */
    template <bool rowsInPairOrder, typename Source, typename Rows>
    __attribute__ ((target ("avx512f"), always_inline)) inline
    void sixteenStage (const Source source, const Rows rows, std::size_t m, const float* twiddles, std::size_t first, std::size_t end) noexcept
    {
        const std::size_t sixteenth = m / 16;

        if constexpr (Source::pairOrdered)
            twiddles += sixteenGroupValues * (m / 16 / lanes);   // the table in pair order follows
        twiddles += first * sixteenGroupValues;
        for (std::size_t j = first * lanes; j < end * lanes; j += lanes, twiddles += sixteenGroupValues)
        {
            Complex x[16];
            #pragma GCC unroll 16
            for (std::size_t k = 0; k < (Source::upperHalfZero ? 8 : 16); ++k)
                x[k] = source.load (j + k * sixteenth);
            butterfly16<Source::upperHalfZero> (x);

            // Output k goes to lane k of each transposed row, or to the lane that holds pair k in
            // pair order, which every later stage keeps: the inverse then writes its samples with
            // in-lane shuffles.
            __m512 outReal[lanes], outImaginary[lanes];
            #pragma GCC unroll 16
            for (std::size_t k = 0; k < 16; ++k)
            {
                const Complex turned = k == 0 ? x[0] : multiply (x[k], _mm512_load_ps (twiddles + (2 * k - 2) * lanes), _mm512_load_ps (twiddles + (2 * k - 1) * lanes));
                const std::size_t lane = rowsInPairOrder ? laneOfPair[k] : k;
                outReal[lane] = turned.re;
                outImaginary[lane] = turned.im;
            }

            transpose16 (outReal);
            transpose16 (outImaginary);
            #pragma GCC unroll 16
            for (std::size_t t = 0; t < lanes; ++t)
            {
                const std::size_t row = j + (Source::pairOrdered ? pairOrder[t] : t);
                rows.store (16 * row, { outReal[t], outImaginary[t] });
            }
        }
    }

    constexpr std::size_t wideTwiddleValues = 14;   // w^k for k = 1 .. 7, real and imaginary (1 .. 3 at radix 4)

    /** A radix-8 or radix-4 stage of the given length, with a stride of at least 16: groups
        first .. end - 1 of its m/(16 radix) groups of radix vectors, stride/16 of them for each p. */
    template <std::size_t radix>
    __attribute__ ((target ("avx512f"), always_inline)) inline
    void wideStage (const float* xr, const float* xi, float* yr, float* yi, std::size_t length, std::size_t stride, const float* twiddles,
                    std::size_t first, std::size_t end) noexcept
    {
        const std::size_t part = length / radix, step = part * stride, groupsPerTurn = stride / lanes;

        for (std::size_t p = first / groupsPerTurn; p < part && p * groupsPerTurn < end; ++p)
        {
            const std::size_t in = p * stride, out = radix * p * stride;
            const float* turn = twiddles + p * wideTwiddleValues;
            const std::size_t qFirst = p * groupsPerTurn < first ? (first - p * groupsPerTurn) * lanes : 0;
            const std::size_t qEnd = std::min (stride, (end - p * groupsPerTurn) * lanes);
            for (std::size_t q = qFirst; q < qEnd; q += lanes)
            {
                Complex x[radix];
                #pragma GCC unroll 16
                for (std::size_t k = 0; k < radix; ++k)
                    x[k] = loadSplit (xr, xi, in + k * step + q);
                if constexpr (radix == 8)
                    butterfly8 (x);
                else
                    butterfly4 (x[0], x[1], x[2], x[3]);
                storeSplit (yr, yi, out + q, x[0]);
                #pragma GCC unroll 16
                for (std::size_t k = 1; k < radix; ++k)
                    storeSplit (yr, yi, out + k * stride + q, multiply (x[k], _mm512_set1_ps (turn[2 * k - 2]), _mm512_set1_ps (turn[2 * k - 1])));
            }
        }
    }

    /** The last stage, of radix 2, 4, 8 or 16: length radix, stride m/radix, no twiddles; groups
        first .. end - 1 of its m/(16 radix) groups of radix vectors. */
    template <std::size_t radix, typename Source, typename Sink>
    __attribute__ ((target ("avx512f"), always_inline)) inline
    void lastStage (const Source source, const Sink sink, std::size_t m, std::size_t first, std::size_t end) noexcept
    {
        const std::size_t stride = m / radix;
        for (std::size_t q = first * lanes; q < end * lanes; q += lanes)
        {
            Complex x[radix];
            #pragma GCC unroll 16
            for (std::size_t k = 0; k < radix; ++k)
                x[k] = source.load (k * stride + q);

            if constexpr (radix == 16)
                butterfly16 (x);
            else if constexpr (radix == 8)
                butterfly8 (x);
            else if constexpr (radix == 4)
                butterfly4 (x[0], x[1], x[2], x[3]);
            else
            {
                const Complex a = x[0], b = x[1];
                x[0] = add (a, b);
                x[1] = subtract (a, b);
            }

            #pragma GCC unroll 16
            for (std::size_t k = 0; k < radix; ++k)
                sink.store (k * stride + q, x[k]);
        }
    }

    /** Whether what is left of the transform, of this length, takes a radix-8 or radix-4 stage
        before the last one: a last stage of radix 16 saves a pass where the length comes down to 16. */
    constexpr bool takesWideStage (std::size_t length) noexcept
    {
        return length > 8 && length != 16;
    }

    /** The radix of that stage: 8, or 4 where that leaves a last stage of radix 8 rather than 4,
        which has fewer twiddles before it and more work for each value it loads and stores. */
    constexpr std::size_t wideRadix (std::size_t length) noexcept
    {
        return length == 32 ? 4 : 8;
    }

    __attribute__ ((target ("avx512f"), always_inline)) inline
    void wideStageOfLength (const float* xr, const float* xi, float* yr, float* yi, std::size_t length, std::size_t stride, const float* twiddles,
                            std::size_t first, std::size_t end) noexcept
    {
        if (wideRadix (length) == 4)
            wideStage<4> (xr, xi, yr, yi, length, stride, twiddles, first, end);
        else
            wideStage<8> (xr, xi, yr, yi, length, stride, twiddles, first, end);
    }

    constexpr std::size_t largestLength = Avx512RealFFT::largestSize / 2;

    /** Calls body with m as a constant known when compiled, for each length from smallest on that
        the caller serves (the largest for any other m): with every stride and offset a constant,
        a stage's addresses are a base and an offset, where otherwise its pointers outnumber the
        registers and go through the stack. Lengths a caller never runs are not compiled for it. */
    template <std::size_t smallest, typename Body>
    inline void withLengthFixed (std::size_t m, Body&& body) noexcept
    {
        if constexpr (smallest < largestLength)
        {
            if (m != smallest)
            {
                withLengthFixed<2 * smallest> (m, body);
                return;
            }
        }
        body (std::integral_constant<std::size_t, smallest> {});
    }

    // Up to this length the values stay in registers from one stage to the next; longer
    // transforms go through the buffers.
    constexpr std::size_t stagesInRegisters = 128;

    /** Every stage of the complex transform of m values, from source to sink. */
    struct Stages
    {
        float* firstReal;
        float* firstImaginary;
        float* secondReal;
        float* secondImaginary;
        const float* firstTwiddles;   // of the radix-16 first stage, or of the two radix-4 ones
        const float* wideTwiddles;
        std::size_t m;

        bool startsWithSixteen() const noexcept { return m >= sixteenFirstSmallest; }

        /** Where a forward spectrum can go: the buffers the last stage does not read. The first
            stages leave their output in the first buffers when radix 16, in the second when two radix 4. */
        SplitSink spare() const noexcept
        {
            std::size_t wideStages = 0;
            for (std::size_t length = m / 16; takesWideStage (length); length /= wideRadix (length))
                ++wideStages;
            const bool lastReadsFirst = (wideStages % 2 == 0) == startsWithSixteen();
            return lastReadsFirst ? SplitSink { secondReal, secondImaginary } : SplitSink { firstReal, firstImaginary };
        }

        /** The stages from source to sink, for m from smallest on. */
        template <std::size_t smallest, typename Source, typename Sink>
        __attribute__ ((target ("avx512f"))) void run (const Source source, const Sink sink) const noexcept
        {
            withLengthFixed<smallest> (m, [&] (auto length) { runOfLength<decltype (length)::value> (source, sink); });
        }

        template <std::size_t length, typename Source, typename Sink>
        __attribute__ ((target ("avx512f"))) void runOfLength (const Source source, const Sink sink) const noexcept
        {
            runOfLengthInlined<length> (source, sink);
        }

        /** runOfLength() in its caller: where the source or the sink is registers, a call would
            pass them through memory. */
        template <std::size_t length, typename Source, typename Sink>
        __attribute__ ((target ("avx512f"), always_inline)) inline void runOfLengthInlined (const Source source, const Sink sink) const noexcept
        {
            Stages fixed = *this;
            fixed.m = length;
            fixed.runStages (source, sink);
        }

        template <typename Source, typename Sink>
        __attribute__ ((target ("avx512f"), always_inline)) inline void runStages (const Source source, const Sink sink) const noexcept
        {
            if (m <= stagesInRegisters)
            {
                Complex first[stagesInRegisters / lanes], second[stagesInRegisters / lanes];
                narrowStage (source, RegisterSink { first }, m, 1, firstTwiddles);
                narrowStage (RegisterSource { first }, RegisterSink { second }, m, 4, firstTwiddles + 6 * (m / 4));
                lastStageOfLength (RegisterSource { second }, sink, m / 16, 0, lastGroups (m / 16));
                return;
            }

            if (m == sixteenFirstSmallest)
            {
                // One group, whose transposed rows are the inputs of the last stage: they stay in registers.
                Complex rows[lanes];
                sixteenStage<Sink::pairOrdered> (source, RegisterSink { rows }, m, firstTwiddles, 0, 1);
                lastStage<16> (RegisterSource { rows }, sink, m, 0, 1);
                return;
            }

            float* xr = secondReal;
            float* xi = secondImaginary;
            float* yr = firstReal;
            float* yi = firstImaginary;
            if (startsWithSixteen())
            {
                sixteenStage<Sink::pairOrdered> (source, SplitSink { firstReal, firstImaginary }, m, firstTwiddles, 0, m / 16 / lanes);
                std::swap (xr, yr);
                std::swap (xi, yi);
            }
            else
            {
                narrowStage (source, SplitSink { firstReal, firstImaginary }, m, 1, firstTwiddles);
                narrowStage (SplitSource<> { firstReal, firstImaginary }, SplitSink { secondReal, secondImaginary }, m, 4, firstTwiddles + 6 * (m / 4));
            }

            const float* twiddles = wideTwiddles;
            std::size_t length = m / 16, stride = 16;
            for (; takesWideStage (length); stride *= wideRadix (length), length /= wideRadix (length))
            {
                wideStageOfLength (xr, xi, yr, yi, length, stride, twiddles, 0, m / wideRadix (length) / lanes);
                twiddles += wideTwiddleValues * (length / wideRadix (length));
                std::swap (xr, yr);   // this output is the next stage's input
                std::swap (xi, yi);
            }

            lastStageOfLength (SplitSource<> { xr, xi }, sink, length, 0, lastGroups (length));
        }

        /** Groups of vectors in the last stage, of the given length. */
        std::size_t lastGroups (std::size_t length) const noexcept { return m / length / lanes; }

        /** How many radix-8 or radix-4 stages come between the first stage and the last. */
        int wideStageCount() const noexcept
        {
            int count = 0;
            for (std::size_t length = m / 16; takesWideStage (length); length /= wideRadix (length))
                ++count;
            return count;
        }

        /** Groups first .. end - 1 of one stage over the buffers, from m = sixteenFirstSmallest on:
            stage 0 (radix 16) reads the source, the last stage writes the sink, and each stage in
            between reads the buffers the one before wrote. Running every group of every stage in
            order gives what run() does. */
        template <std::size_t length, typename Source, typename Sink>
        __attribute__ ((target ("avx512f"))) void runStageOfLength (int stage, std::size_t first, std::size_t end, const Source source, const Sink sink) const noexcept
        {
            static_assert (length >= sixteenFirstSmallest);
            Stages fixed = *this;
            fixed.m = length;
            fixed.runStageGroups (stage, first, end, source, sink);
        }

        template <typename Source, typename Sink>
        __attribute__ ((target ("avx512f"), always_inline)) inline void runStageGroups (int stage, std::size_t first, std::size_t end, const Source source, const Sink sink) const noexcept
        {
            if (stage == 0)
            {
                sixteenStage<Sink::pairOrdered> (source, SplitSink { firstReal, firstImaginary }, m, firstTwiddles, first, end);
                return;
            }

            float* xr = firstReal;
            float* xi = firstImaginary;
            float* yr = secondReal;
            float* yi = secondImaginary;
            const float* twiddles = wideTwiddles;
            std::size_t length = m / 16, stride = 16;
            for (int wide = 1; takesWideStage (length); ++wide, stride *= wideRadix (length), length /= wideRadix (length))
            {
                if (wide == stage)
                {
                    wideStageOfLength (xr, xi, yr, yi, length, stride, twiddles, first, end);
                    return;
                }
                twiddles += wideTwiddleValues * (length / wideRadix (length));
                std::swap (xr, yr);
                std::swap (xi, yi);
            }

            lastStageOfLength (SplitSource<> { xr, xi }, sink, length, first, end);
        }

        /** Groups of vectors in a stage, as runStageGroups counts them. */
        std::size_t groupsOfStage (int stage) const noexcept
        {
            return m / radixOfStage (stage) / lanes;
        }

        /** The radix of a stage. */
        std::size_t radixOfStage (int stage) const noexcept
        {
            if (stage == 0)
                return 16;
            std::size_t length = m / 16;
            for (int wide = 1; takesWideStage (length); ++wide, length /= wideRadix (length))
                if (wide == stage)
                    return wideRadix (length);
            return length;
        }

        template <typename Source, typename Sink>
        __attribute__ ((target ("avx512f"), always_inline)) inline void lastStageOfLength (const Source source, const Sink sink, std::size_t length, std::size_t first, std::size_t end) const noexcept
        {
            if (length == 16)
                lastStage<16> (source, sink, m, first, end);
            else if (length == 8)
                lastStage<8> (source, sink, m, first, end);
            else if (length == 4)
                lastStage<4> (source, sink, m, first, end);
            else
                lastStage<2> (source, sink, m, first, end);
        }
    };

    /** Values v[m - k] for k = k0 .. k0 + 15 at k0 = 0, 16, 32 ...: each vector is loaded once and
        whole, from v + m - k0 - 16, which also lets a load take its values straight from the store
        that has just written them. */
    struct Mirror
    {
        __m512 above;   // v[m - k0 .. m - k0 + 15]; only lane 0 is used

        __attribute__ ((target ("avx512f"))) __m512 next (const float* v, std::size_t m, std::size_t k0) noexcept
        {
            const __m512 below = _mm512_loadu_ps (v + m - k0 - lanes);
            // The permute overwrites its first source in place: the one that is done with.
            const __m512 mirrored = _mm512_permutex2var_ps (above, backwardsFromSecond(), below);
            above = below;
            return mirrored;
        }
    };

    /** Stores the values for v[m - k], k = k0 .. k0 + 15, at k0 = 0, 16 .. m/2 - 16 as whole vectors
        at v + m - k0 once the next ones are known, the last with the value for v[m/2]. The value
        for v[m] is left to the caller. A run of k0 from first onwards that starts or stops short
        stores what it has of the vectors at its ends alone, with masks. */
    struct MirrorWriter
    {
        __m512 pending;   // the values of the previous k0

        __attribute__ ((target ("avx512f"))) void put (float* v, std::size_t m, std::size_t k0, std::size_t first, __m512 values) noexcept
        {
            if (k0 > first)
                _mm512_storeu_ps (v + m - k0, _mm512_permutex2var_ps (pending, backwards(), values));
            else if (k0 > 0)
                _mm512_mask_storeu_ps (v + m - k0, 1, values);   // v[m - k0]: the rest came before
            pending = values;
        }

        /** After the last k0 of a run that ends at end, short of m/2: all but v[m - end]. */
        __attribute__ ((target ("avx512f"))) void stop (float* v, std::size_t m, std::size_t end) noexcept
        {
            _mm512_mask_storeu_ps (v + m - end, static_cast<__mmask16> (0xfffe), _mm512_permutex2var_ps (pending, backwards(), pending));
        }

        __attribute__ ((target ("avx512f"))) void finish (float* v, std::size_t m, float middle) noexcept
        {
            _mm512_storeu_ps (v + m / 2, _mm512_permutex2var_ps (pending, backwards(), _mm512_set1_ps (middle)));
        }
    };

    /** The pass between Z and the real spectrum X, either way, for bins 1 .. m - 1 (bin 0 comes
        out wrong: the caller puts it right). Bins k and m - k come from each other's inputs, so
        it walks k up to m/2 and finds both: from A = in[k], B = in[m - k] (where in[m] is given),
        with sums S = A + conj B, D = A - conj B and t = (c + i s) (Im D - i Re D),
        out[k] = factor (S + t) and out[m - k] = factor conj (S - t).
        Forward, Z to X, takes c = cos and s = -sin of 2 pi k / n and a factor of 1/2; backward,
        X to Z times 2 scale, takes c = -cos with the same s and the factor scale. */
    struct MirroredPass
    {
        const float* cosines;
        const float* sines;
        float cosineSign;
        float factor;
        std::size_t m;

        /** Groups of 16 values of k. */
        static constexpr std::size_t groups (std::size_t m) noexcept { return m / 2 / lanes; }

        /** Only k = 16 first .. 16 end - 1, and their mirrors. */
        void runGroups (const float* inReal, const float* inImaginary, float endReal, float endImaginary, float* outReal, float* outImaginary,
                        std::size_t first, std::size_t end) const noexcept
        {
            withLengthFixed<sixteenFirstSmallest> (m, [&] (auto length)
            {
                runOfLength<decltype (length)::value> (inReal, inImaginary, endReal, endImaginary, outReal, outImaginary, cosines, sines, cosineSign, factor,
                                                       first * lanes, end * lanes);
            });
        }

        template <std::size_t m>
        __attribute__ ((target ("avx512f")))
        static void runOfLength (const float* inReal, const float* inImaginary, float endReal, float endImaginary, float* outReal, float* outImaginary,
                                 const float* cosines, const float* sines, float cosineSign, float factor, std::size_t first, std::size_t end) noexcept
        {
            if (first >= end)
                return;

            const __m512 scale = _mm512_set1_ps (factor), signedScale = _mm512_set1_ps (cosineSign * factor);
            Mirror mirrorReal { first == 0 ? _mm512_set1_ps (endReal) : _mm512_loadu_ps (inReal + m - first) };
            Mirror mirrorImaginary { first == 0 ? _mm512_set1_ps (endImaginary) : _mm512_loadu_ps (inImaginary + m - first) };
            MirrorWriter backReal { _mm512_setzero_ps() }, backImaginary { _mm512_setzero_ps() };
            // Two at a time, so that the vectors carried to the next k need no register copies.
            #pragma GCC unroll 2
            for (std::size_t k = first; k < end; k += lanes)
            {
                const Complex a { _mm512_loadu_ps (inReal + k), _mm512_loadu_ps (inImaginary + k) };
                const Complex b { mirrorReal.next (inReal, m, k), mirrorImaginary.next (inImaginary, m, k) };
                const __m512 c = _mm512_mul_ps (signedScale, _mm512_load_ps (cosines + k)), s = _mm512_mul_ps (scale, _mm512_load_ps (sines + k));
                const PairedBins bins = pairedBins (a, b, c, s, scale);
                storeSplit (outReal, outImaginary, k, bins.front);
                backReal.put (outReal, m, k, first, bins.back.re);
                backImaginary.put (outImaginary, m, k, first, bins.back.im);
            }

            if (end < m / 2)
            {
                backReal.stop (outReal, m, end);
                backImaginary.stop (outImaginary, m, end);
                return;
            }

            // At k = m/2, c = 0 and s = -1: out = factor 2 conj in.
            backReal.finish (outReal, m, 2 * factor * inReal[m / 2]);
            backImaginary.finish (outImaginary, m, -2 * factor * inImaginary[m / 2]);
        }
    };
    /** The mirrored pass of the forward, the product and the mirrored pass of the inverse in one
        walk over k: from Z of the newest input (in[m] = in[0]) to Z times 2 scale of the block's
        spectrum, with the newest spectrum stored packed on the way, and, with makesNextOlder, its
        product with the next response. Bins k and m - k of every spectrum come out together, so
        the sum for the inverse never leaves the registers. out may be in. */
    template <std::size_t m, bool makesNextOlder>
    __attribute__ ((target ("avx512f")))
    void convolvePairs (const float* inReal, const float* inImaginary, const PackedBlockSpectra<float>& spectra, float* outReal, float* outImaginary,
                        const float* cosines, const float* sines, float scale) noexcept
    {
        const __m512 half = _mm512_set1_ps (0.5f), inverseScale = _mm512_set1_ps (scale), negativeScale = _mm512_set1_ps (-scale);
        const Complex none { _mm512_setzero_ps(), _mm512_setzero_ps() };
        const float* hr = spectra.responseReal;
        const float* hi = spectra.responseImaginary;
        const float* olderReal = spectra.olderReal;
        const float* olderImaginary = spectra.olderImaginary;
        const float* nextReal = spectra.nextResponseReal;
        const float* nextImaginary = spectra.nextResponseImaginary;
        float* newestReal = spectra.newestReal;
        float* newestImaginary = spectra.newestImaginary;
        float* nextOlderReal = spectra.nextOlderReal;
        float* nextOlderImaginary = spectra.nextOlderImaginary;

        // Bin 0, the two real bins DC and Nyquist: the sums of the even and the odd samples give
        // them, each multiplied on its own; worked out first, as the pass may write over its inputs.
        const float evenSum = inReal[0], oddSum = inImaginary[0];
        const float newestDC = evenSum + oddSum, newestNyquist = evenSum - oddSum;
        const float sumDC = olderReal[0] + newestDC * hr[0], sumNyquist = olderImaginary[0] + newestNyquist * hi[0];

        // Lane 0 of the mirrored vectors at k = 0 is bin m, which no packed spectrum holds: its
        // results are never stored.
        Mirror mirrorReal { _mm512_set1_ps (evenSum) }, mirrorImaginary { _mm512_set1_ps (oddSum) };
        Mirror responseReal { _mm512_setzero_ps() }, responseImaginary { _mm512_setzero_ps() };
        Mirror sumReal { _mm512_setzero_ps() }, sumImaginary { _mm512_setzero_ps() };
        Mirror nextResponseReal { _mm512_setzero_ps() }, nextResponseImaginary { _mm512_setzero_ps() };
        MirrorWriter newestBackReal { _mm512_setzero_ps() }, newestBackImaginary { _mm512_setzero_ps() };
        MirrorWriter nextBackReal { _mm512_setzero_ps() }, nextBackImaginary { _mm512_setzero_ps() };
        MirrorWriter backReal { _mm512_setzero_ps() }, backImaginary { _mm512_setzero_ps() };
        for (std::size_t k = 0; k < m / 2; k += lanes)
        {
            const Complex a { _mm512_loadu_ps (inReal + k), _mm512_loadu_ps (inImaginary + k) };
            const Complex b { mirrorReal.next (inReal, m, k), mirrorImaginary.next (inImaginary, m, k) };
            const __m512 cosine = _mm512_load_ps (cosines + k), sine = _mm512_load_ps (sines + k);
            PairedBins x = pairedBins (a, b, _mm512_mul_ps (half, cosine), _mm512_mul_ps (half, sine), half);

            // The Nyquist bin packed into bin 0.
            const __mmask16 binZero = k == 0 ? 1 : 0;
            x.front.im = _mm512_mask_sub_ps (x.front.im, binZero, a.re, a.im);
            storeSplit (newestReal, newestImaginary, k, x.front);
            newestBackReal.put (newestReal, m, k, 0, x.back.re);
            newestBackImaginary.put (newestImaginary, m, k, 0, x.back.im);

            const Complex front = productAdded (x.front, loadSplit (hr, hi, k), loadSplit (olderReal, olderImaginary, k), false);
            const Complex back = productAdded (x.back, { responseReal.next (hr, m, k), responseImaginary.next (hi, m, k) },
                                               { sumReal.next (olderReal, m, k), sumImaginary.next (olderImaginary, m, k) }, false);
            if constexpr (makesNextOlder)
            {
                storeSplit (nextOlderReal, nextOlderImaginary, k, productAdded (x.front, loadSplit (nextReal, nextImaginary, k), none, false));
                const Complex nextBack = productAdded (x.back, { nextResponseReal.next (nextReal, m, k), nextResponseImaginary.next (nextImaginary, m, k) }, none, false);
                nextBackReal.put (nextOlderReal, m, k, 0, nextBack.re);
                nextBackImaginary.put (nextOlderImaginary, m, k, 0, nextBack.im);
            }

            const PairedBins y = pairedBins (front, back, _mm512_mul_ps (negativeScale, cosine), _mm512_mul_ps (inverseScale, sine), inverseScale);
            storeSplit (outReal, outImaginary, k, y.front);
            backReal.put (outReal, m, k, 0, y.back.re);
            backImaginary.put (outImaginary, m, k, 0, y.back.im);
        }

        // At k = m/2, c = 0 and s = -1: the forward gives conj Z, the inverse 2 scale conj of the sum.
        const float middleReal = inReal[m / 2], middleImaginary = -inImaginary[m / 2];
        const float productReal = olderReal[m / 2] + (middleReal * hr[m / 2] - middleImaginary * hi[m / 2]);
        const float productImaginary = olderImaginary[m / 2] + (middleReal * hi[m / 2] + middleImaginary * hr[m / 2]);
        newestBackReal.finish (newestReal, m, middleReal);
        newestBackImaginary.finish (newestImaginary, m, middleImaginary);
        backReal.finish (outReal, m, 2 * scale * productReal);
        backImaginary.finish (outImaginary, m, -2 * scale * productImaginary);
        if constexpr (makesNextOlder)
        {
            nextBackReal.finish (nextOlderReal, m, middleReal * nextReal[m / 2] - middleImaginary * nextImaginary[m / 2]);
            nextBackImaginary.finish (nextOlderImaginary, m, middleReal * nextImaginary[m / 2] + middleImaginary * nextReal[m / 2]);
            nextOlderReal[0] = newestDC * nextReal[0];
            nextOlderImaginary[0] = newestNyquist * nextImaginary[0];
        }

        newestReal[m] = newestNyquist;
        newestImaginary[m] = 0;
        outReal[0] = scale * (sumDC + sumNyquist);
        outImaginary[0] = scale * (sumDC - sumNyquist);
    }

    // Where the stages keep the values in registers, the pair pass takes Z from there instead of
    // in a pass over memory of its own.

    template <int V, typename Source>
    __attribute__ ((target ("avx512f")))
    void separateAfterStages (const Stages& stages, const Source source, float* real, float* imaginary, const float* cosines, const float* sines) noexcept
    {
        Complex z[V];
        stages.runOfLengthInlined<V * lanes> (source, RegisterSink { z });
        InRegisters<V>::separate (z, real, imaginary, cosines, sines);
    }

    template <int V>
    __attribute__ ((target ("avx512f")))
    void convolveInRegisters (const Stages& stages, const float* input, const PackedBlockSpectra<float>& spectra, float scale, const OverlapAddedSamples output,
                              const float* cosines, const float* sines) noexcept
    {
        Complex z[V], sum[V];
        stages.runOfLengthInlined<V * lanes> (ZeroPaddedSamplesSource<> { { input } }, RegisterSink { z });
        InRegisters<V>::convolve (z, spectra, scale, cosines, sines, sum);
        stages.runOfLengthInlined<V * lanes> (RegisterSource { sum }, SwappedPairedSamplesSink<false, OverlapAddedSamples> { output });
    }

    template <int V, typename Destination>
    __attribute__ ((target ("avx512f")))
    void combineBeforeStages (const Stages& stages, const float* real, const float* imaginary, Destination output, float scale, const float* cosines, const float* sines) noexcept
    {
        Complex z[V];
        InRegisters<V>::combine (real, imaginary, scale, cosines, sines, z);
        stages.runOfLengthInlined<V * lanes> (RegisterSource { z }, SwappedPairedSamplesSink<V * lanes >= sixteenFirstSmallest, Destination> { output });
    }
}

bool Avx512RealFFT::isSupported() noexcept
{
    return ProcessorPaths::canRun (ProcessorPath::avx512);
}

/** The tables of one length, which depend on nothing else: built once per process and length,
    and shared by every transform of that length. A first load builds dozens of transforms of a
    few lengths, whose tables cost new pages and trigonometry each. */
struct Avx512RealFFT::Tables
{
    // Twiddles of the first stage (radix 16) or first two (radix 4) per group of 16 values, then
    // those of the later stages.
    AlignedArray<float> firstTwiddles, wideTwiddles;

    // Twiddles of the transforms held in registers.
    AlignedArray<float> registerTwiddles;

    // cos and -sin of 2 pi k / n for the separating pass.
    AlignedArray<float> cosines, sines;

    /** Null when memory runs out. */
    static std::shared_ptr<const Tables> make (std::size_t n);

    /** The process's tables for length n, a power of two from smallestSize to largestSize. */
    static std::shared_ptr<const Tables> of (std::size_t n);
};

std::shared_ptr<const Avx512RealFFT::Tables> Avx512RealFFT::Tables::of (std::size_t n)
{
    // Kept while the library is loaded: a few hundred kilobytes at most.
    static std::mutex mutex;   // transforms may be prepared on several threads of a host at once
    static std::shared_ptr<const Tables> made[std::countr_zero (largestSize) + 1];
    const std::lock_guard<std::mutex> lock (mutex);
    auto& tables = made[std::countr_zero (n)];
    if (tables == nullptr)
        tables = make (n);
    return tables;
}

std::shared_ptr<const Avx512RealFFT::Tables> Avx512RealFFT::Tables::make (std::size_t n)
{
    auto tables = std::make_shared<Tables>();
    const std::size_t m = n / 2, quarter = m / 4;
    tables->cosines = allocateAligned<float> (m + 1);
    tables->sines = allocateAligned<float> (m + 1);
    if (tables->cosines == nullptr || tables->sines == nullptr)
        return nullptr;
    SpectrumPairPass::fillTwiddles (tables->cosines.get(), tables->sines.get(), n);

    if (n == inRegistersSize)
    {
        using Transform = InRegisters<inRegistersSize / 2 / lanes>;
        tables->registerTwiddles = allocateAligned<float> (Transform::twiddleValues());
        if (tables->registerTwiddles == nullptr)
            return nullptr;
        Transform::fillTwiddles (tables->registerTwiddles.get(), Roots (m));
        return tables;
    }

    const bool sixteenFirst = m >= sixteenFirstSmallest;
    tables->firstTwiddles = allocateAligned<float> (sixteenFirst ? 2 * sixteenGroupValues * (m / 16 / lanes) : 2 * 6 * quarter);
    tables->wideTwiddles = allocateAligned<float> (wideTwiddleValues * m / 64);
    if (tables->firstTwiddles == nullptr || tables->wideTwiddles == nullptr)
        return nullptr;

    // A stage of length L and stride s turns output k of group p by e^(-2 pi i k p s / m).
    const Roots roots (m);
    float* first = tables->firstTwiddles.get();
    for (const bool inPairOrder : { false, true })
    {
        for (std::size_t j = 0; sixteenFirst && j < m / 16; j += lanes, first += sixteenGroupValues)
        {
            for (std::size_t lane = 0; lane < lanes; ++lane)
            {
                const std::size_t p = j + (inPairOrder ? pairOrder[lane] : lane);
                for (std::size_t k = 1; k < 16; ++k)
                {
                    first[(2 * k - 2) * lanes + lane] = roots.real (k * p);
                    first[(2 * k - 1) * lanes + lane] = roots.imaginary (k * p);
                }
            }
        }
    }

    float* narrow = tables->firstTwiddles.get();
    for (const std::size_t stride : { std::size_t (1), std::size_t (4) })
    {
        for (std::size_t j = 0; ! sixteenFirst && j < quarter; j += lanes, narrow += narrowGroupValues)
        {
            for (std::size_t lane = 0; lane < lanes; ++lane)
            {
                const std::size_t turn = (j + lane) / stride * stride;
                for (std::size_t k = 1; k <= 3; ++k)
                {
                    narrow[(2 * k - 2) * lanes + lane] = roots.real (k * turn);
                    narrow[(2 * k - 1) * lanes + lane] = roots.imaginary (k * turn);
                }
            }
        }
    }

    float* wide = tables->wideTwiddles.get();
    for (std::size_t length = m / 16, stride = 16; takesWideStage (length); stride *= wideRadix (length), length /= wideRadix (length))
    {
        for (std::size_t p = 0; p < length / wideRadix (length); ++p, wide += wideTwiddleValues)
        {
            for (std::size_t k = 1; k < wideRadix (length); ++k)
            {
                wide[2 * k - 2] = roots.real (k * p * stride);
                wide[2 * k - 1] = roots.imaginary (k * p * stride);
            }
        }
    }

    return tables;
}

bool Avx512RealFFT::setSize (std::size_t n)
{
    size = 0;
    if (n < smallestSize || n > largestSize || (n & (n - 1)) != 0)
        return false;

    tables = Tables::of (n);
    if (tables == nullptr)
        return false;
    cosines = tables->cosines.get();
    sines = tables->sines.get();
    registerTwiddles = tables->registerTwiddles.get();
    firstTwiddles = tables->firstTwiddles.get();
    wideTwiddles = tables->wideTwiddles.get();

    if (n != inRegistersSize)
    {
        const std::size_t spacing = n / 2 + 5 * lanes;   // 320 bytes apart modulo a page at the larger sizes
        workspace = allocateAligned<float> (4 * spacing);
        if (workspace == nullptr)
            return false;
        firstReal = workspace.get();
        firstImaginary = firstReal + spacing;
        secondReal = firstImaginary + spacing;
        secondImaginary = secondReal + spacing;
    }

    size = n;
    return true;
}

void Avx512RealFFT::forward (const float* input, float* real, float* imaginary) noexcept
{
    // Pair order where the radix-16 stage comes first; the stages below it take natural order.
    if (size / 2 >= sixteenFirstSmallest)
        forwardFrom (PairedSamplesSource<true> { input }, real, imaginary);
    else
        forwardFrom (PairedSamplesSource<> { input }, real, imaginary);
}

void Avx512RealFFT::forwardZeroPadded (const float* input, float* real, float* imaginary) noexcept
{
    if (size / 2 >= sixteenFirstSmallest)
        forwardFrom (ZeroPaddedSamplesSource<true> { { input } }, real, imaginary);
    else
        forwardFrom (ZeroPaddedSamplesSource<> { { input } }, real, imaginary);
}

template <typename Source>
void Avx512RealFFT::forwardFrom (const Source source, float* real, float* imaginary) noexcept
{
    // Sources in pair order serve the lengths that start with the radix-16 stage, the others the
    // shorter ones: each is compiled only for the lengths it runs.
    const std::size_t m = size / 2;
    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
    if constexpr (Source::pairOrdered)
    {
        const SplitSink spectrum = stages.spare();
        stages.run<sixteenFirstSmallest> (source, spectrum);
        separateGroups (spectrum.re, spectrum.im, real, imaginary, 0, MirroredPass::groups (m));
    }
    else if (size == inRegistersSize)
        InRegisters<inRegistersSize / 2 / lanes>::forward (source, real, imaginary, registerTwiddles, cosines, sines);
    else if (m == stagesInRegisters)
        separateAfterStages<stagesInRegisters / lanes> (stages, source, real, imaginary, cosines, sines);
    else
        separateAfterStages<stagesInRegisters / 2 / lanes> (stages, source, real, imaginary, cosines, sines);
}

void Avx512RealFFT::inverse (const float* real, const float* imaginary, float* output, float scale) noexcept
{
    inverseTo (real, imaginary, PlainSamples { output }, scale);
}

void Avx512RealFFT::inverseAdding (const float* real, const float* imaginary, float scale, const float* addend, float* firstHalf, float* secondHalf) noexcept
{
    inverseTo (real, imaginary, OverlapAddedSamples { firstHalf, addend, secondHalf, size / 2 }, scale);
}

template <typename Destination>
void Avx512RealFFT::inverseTo (const float* real, const float* imaginary, Destination output, float scale) noexcept
{
    const std::size_t m = size / 2;
    if (size == inRegistersSize)
    {
        InRegisters<inRegistersSize / 2 / lanes>::inverse (real, imaginary, output, scale, registerTwiddles, cosines, sines);
        return;
    }

    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
    if (m <= sixteenFirstSmallest)
    {
        if (m == sixteenFirstSmallest)
            combineBeforeStages<sixteenFirstSmallest / lanes> (stages, real, imaginary, output, scale, cosines, sines);
        else if (m == stagesInRegisters)
            combineBeforeStages<stagesInRegisters / lanes> (stages, real, imaginary, output, scale, cosines, sines);
        else
            combineBeforeStages<stagesInRegisters / 2 / lanes> (stages, real, imaginary, output, scale, cosines, sines);
        return;
    }

    // The first stage reads the spectrum from the second buffers and writes the first ones.
    combineGroups (real, imaginary, scale, 0, MirroredPass::groups (m));
    stages.run<2 * sixteenFirstSmallest> (SplitSource<> { secondImaginary, secondReal }, SwappedPairedSamplesSink<true, Destination> { output });
}

void Avx512RealFFT::convolveBlock (const float* input, const PackedBlockSpectra<float>& spectra, float scale, const float* addend, float* firstHalf,
                                   float* secondHalf) noexcept
{
    const std::size_t m = size / 2;
    const OverlapAddedSamples output { firstHalf, addend, secondHalf, m };
    if (size == inRegistersSize)
    {
        InRegisters<inRegistersSize / 2 / lanes>::convolveBlock (input, spectra, scale, output, registerTwiddles, cosines, sines);
        return;
    }

    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
    if (m <= stagesInRegisters)
    {
        if (m == stagesInRegisters)
            convolveInRegisters<stagesInRegisters / lanes> (stages, input, spectra, scale, output, cosines, sines);
        else
            convolveInRegisters<stagesInRegisters / 2 / lanes> (stages, input, spectra, scale, output, cosines, sines);
        return;
    }

    // The forward leaves Z where the inverse's first stage does not read, or in the buffers it
    // reads, which the pass then overwrites in place.
    const SplitSink spectrum = stages.spare();
    stages.run<sixteenFirstSmallest> (ZeroPaddedSamplesSource<true> { { input } }, spectrum);
    withLengthFixed<sixteenFirstSmallest> (m, [&] (auto length)
    {
        constexpr std::size_t fixed = decltype (length)::value;
        if (spectra.nextOlderReal != nullptr)
            convolvePairs<fixed, true> (spectrum.re, spectrum.im, spectra, secondReal, secondImaginary, cosines, sines, scale);
        else
            convolvePairs<fixed, false> (spectrum.re, spectrum.im, spectra, secondReal, secondImaginary, cosines, sines, scale);
    });
    stages.run<sixteenFirstSmallest> (SplitSource<> { secondImaginary, secondReal }, SwappedPairedSamplesSink<true, OverlapAddedSamples> { output });
}

int Avx512RealFFT::getPassCount (bool inverse) const noexcept
{
    if (size < slicedSmallestSize)
        return 0;

    // The stages, and the separating pass, plus forward the pass that gathers the pairs.
    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, size / 2 };
    return stages.wideStageCount() + (inverse ? 3 : 4);
}

std::size_t Avx512RealFFT::getGroupCount (int pass, bool inverse) const noexcept
{
    const std::size_t m = size / 2;
    if (! inverse && pass == 0)
        return m / gatheredValues;
    if (inverse ? pass == 0 : pass == getPassCount (inverse) - 1)
        return MirroredPass::groups (m);

    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
    return stages.groupsOfStage (pass - 1);
}

double Avx512RealFFT::getGroupCost (int pass, bool inverse) const noexcept
{
    if (! inverse && pass == 0)
        return gatheringCost * gatheredValues;
    if (inverse ? pass == 0 : pass == getPassCount (inverse) - 1)
        return separatingCost * 2 * lanes;   // values k and m - k

    const int stage = pass - 1;
    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, size / 2 };
    const double values = static_cast<double> (stages.radixOfStage (stage) * lanes);
    if (stage == 0)
        return values * firstStageCost;
    return values * (pass < getPassCount (inverse) - 2 ? wideStageCost : lastStageCost);
}

void Avx512RealFFT::forwardGroups (int pass, std::size_t first, std::size_t end, const float* input, bool zeroPadded, float* real, float* imaginary) noexcept
{
    // The pairs go to the second buffers, whence the first stage takes them as the inverse's
    // first stage takes its spectrum: the input is then read by a pass that costs little.
    const std::size_t m = size / 2;
    const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
    const SplitSink spectrum = stages.spare();
    if (pass == 0)
    {
        const std::size_t read = zeroPadded ? std::min (end * gatheredValues, m / 2) : end * gatheredValues;
        gatherPairs (input, secondReal, secondImaginary, first * gatheredValues, read);
    }
    else if (pass < getPassCount (false) - 1)
    {
        withLengthFixed<slicedSmallestSize / 2> (m, [&] (auto length)
        {
            constexpr std::size_t fixed = decltype (length)::value;
            if (zeroPadded)
                stages.runStageOfLength<fixed> (pass - 1, first, end, ZeroPaddedSplitSource<true> { { secondReal, secondImaginary } }, spectrum);
            else
                stages.runStageOfLength<fixed> (pass - 1, first, end, SplitSource<true> { secondReal, secondImaginary }, spectrum);
        });
    }
    else
    {
        separateGroups (spectrum.re, spectrum.im, real, imaginary, first, end);
    }
}

void Avx512RealFFT::separateGroups (const float* zr, const float* zi, float* real, float* imaginary, std::size_t first, std::size_t end) noexcept
{
    const std::size_t m = size / 2;
    const MirroredPass separate { cosines, sines, 1.0f, 0.5f, m };
    separate.runGroups (zr, zi, zr[0], zi[0], real, imaginary, first, end);   // Z[m] is Z[0]
    if (first == 0 && end > 0)
    {
        // DC and Nyquist: the sums of all samples and of the samples with alternating signs.
        const float evenSum = zr[0], oddSum = zi[0];
        real[0] = evenSum + oddSum;
        real[m] = evenSum - oddSum;
        imaginary[0] = 0;
        imaginary[m] = 0;
    }
}

void Avx512RealFFT::inverseGroups (int pass, std::size_t first, std::size_t end, const float* real, const float* imaginary, float* output, float scale) noexcept
{
    const std::size_t m = size / 2;
    if (pass > 0)
    {
        const Stages stages { firstReal, firstImaginary, secondReal, secondImaginary, firstTwiddles, wideTwiddles, m };
        withLengthFixed<slicedSmallestSize / 2> (m, [&] (auto length)
        {
            stages.runStageOfLength<decltype (length)::value> (pass - 1, first, end, SplitSource<> { secondImaginary, secondReal }, SwappedPairedSamplesSink<true> { PlainSamples { output } });
        });
        return;
    }

    combineGroups (real, imaginary, scale, first, end);
}

void Avx512RealFFT::combineGroups (const float* real, const float* imaginary, float scale, std::size_t first, std::size_t end) noexcept
{
    const std::size_t m = size / 2;
    const MirroredPass combine { cosines, sines, -1.0f, scale, m };
    combine.runGroups (real, imaginary, real[m], imaginary[m], secondReal, secondImaginary, first, end);
    if (first == 0 && end > 0)
    {
        secondReal[0] = scale * (real[0] + real[m]);
        secondImaginary[0] = scale * (real[0] - real[m]);
    }
}
