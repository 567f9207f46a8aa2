#pragma once

#include "platform/processor/ProcessorPaths.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>

/** What this core can do at best, for the arithmetic floors the benchmarks print beside their
    figures: the peak rate of single-precision fused multiply-adds, and the latencies of one
    addition and one multiplication (the floors of work that is a chain of dependent operations). */
namespace PeakFlopRate
{
    inline double nanosecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }

    // Twelve independent chains keep every FMA unit busy whatever its latency; the best of ten runs.
    // Each chain starts from its own value: chains alike in every operand are merged into one by the
    // compiler, which would then time one chain's latency and count it twelve times.
    constexpr long peakIterations = 1 << 20;
    constexpr int peakChains = 12;

    __attribute__ ((target ("avx2,fma"))) inline double avx2PeakFlops()
    {
        const __m256 m = _mm256_set1_ps (0.999999f), a = _mm256_set1_ps (1.0e-7f);
        double best = 0;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            __m256 chains[peakChains];
            for (int i = 0; i < peakChains; ++i)
                chains[i] = _mm256_set1_ps (1.0f + 0.01f * static_cast<float> (i));
            const auto begin = std::chrono::steady_clock::now();
            for (long i = 0; i < peakIterations; ++i)
                for (auto& c : chains)
                    c = _mm256_fmadd_ps (c, m, a);
            const double elapsed = nanosecondsSince (begin);
            for (auto& c : chains)
                benchmark::DoNotOptimize (_mm256_cvtss_f32 (c));
            best = std::max (best, 2.0 * 8 * peakChains * static_cast<double> (peakIterations) / elapsed);
        }
        return best;
    }

    __attribute__ ((target ("avx512f"))) inline double avx512PeakFlops()
    {
        const __m512 m = _mm512_set1_ps (0.999999f), a = _mm512_set1_ps (1.0e-7f);
        double best = 0;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            __m512 chains[peakChains];
            for (int i = 0; i < peakChains; ++i)
                chains[i] = _mm512_set1_ps (1.0f + 0.01f * static_cast<float> (i));
            const auto begin = std::chrono::steady_clock::now();
            for (long i = 0; i < peakIterations; ++i)
                for (auto& c : chains)
                    c = _mm512_fmadd_ps (c, m, a);
            const double elapsed = nanosecondsSince (begin);
            float lanes[16];
            for (auto& c : chains)
            {
                _mm512_storeu_ps (lanes, c);
                benchmark::DoNotOptimize (lanes[0]);
            }
            best = std::max (best, 2.0 * 16 * peakChains * static_cast<double> (peakIterations) / elapsed);
        }
        return best;
    }

    /** Peak single-precision FMA rate of this core, in flops per nanosecond. */
    inline double peakFlopsPerNanosecond()
    {
        double peak = 0;
        if (ProcessorPaths::canRun (ProcessorPath::avx2Fma))
            peak = avx2PeakFlops();
        if (ProcessorPaths::canRun (ProcessorPath::avx512))
            peak = std::max (peak, avx512PeakFlops());
        return peak;
    }

    /** Nanoseconds of one operation that waits for the one before; the best of ten runs. */
    template <typename Step>
    double latencyNanoseconds (Step&& step)
    {
        double best = 1e30;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            __m128 chain = _mm_set1_ps (1.0f);
            const auto begin = std::chrono::steady_clock::now();
            for (long i = 0; i < peakIterations; ++i)
            {
                chain = step (chain);
                asm volatile ("" : "+x"(chain));   // kept in its register, and the loop kept whole
            }
            best = std::min (best, nanosecondsSince (begin) / static_cast<double> (peakIterations));
            benchmark::DoNotOptimize (_mm_cvtss_f32 (chain));
        }
        return best;
    }

    /** The latency of a single-precision addition, and that of a multiplication (as long as a
        fused multiply-add's on the cores of this day). */
    inline double additionLatencyNanoseconds()
    {
        return latencyNanoseconds ([step = _mm_set1_ps (1.0e-7f)] (__m128 x) { return _mm_add_ps (x, step); });
    }

    inline double multiplicationLatencyNanoseconds()
    {
        return latencyNanoseconds ([factor = _mm_set1_ps (0.9999999f)] (__m128 x) { return _mm_mul_ps (x, factor); });
    }
}
