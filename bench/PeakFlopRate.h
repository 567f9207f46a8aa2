#pragma once

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>

// The peak single-precision FMA rate of this core, the yardstick of every arithmetic floor.
// Twelve independent chains keep every FMA unit busy whatever its latency; the best of ten runs.
// Each chain starts from its own value: chains alike in every operand are merged into one by the
// compiler, which would then time one chain's latency and count it twelve times.
namespace PeakFlopRate
{
    constexpr long iterations = 1 << 20;
    constexpr int chainCount = 12;

    inline double nanosecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }

    __attribute__ ((target ("avx2,fma"))) inline double avx2()
    {
        const __m256 m = _mm256_set1_ps (0.999999f), a = _mm256_set1_ps (1.0e-7f);
        double best = 0;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            __m256 chains[chainCount];
            for (int i = 0; i < chainCount; ++i)
                chains[i] = _mm256_set1_ps (1.0f + 0.01f * static_cast<float> (i));
            const auto begin = std::chrono::steady_clock::now();
            for (long i = 0; i < iterations; ++i)
                for (auto& c : chains)
                    c = _mm256_fmadd_ps (c, m, a);
            const double elapsed = nanosecondsSince (begin);
            for (auto& c : chains)
                benchmark::DoNotOptimize (_mm256_cvtss_f32 (c));
            best = std::max (best, 2.0 * 8 * chainCount * static_cast<double> (iterations) / elapsed);
        }
        return best;
    }

    __attribute__ ((target ("avx512f"))) inline double avx512()
    {
        const __m512 m = _mm512_set1_ps (0.999999f), a = _mm512_set1_ps (1.0e-7f);
        double best = 0;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            __m512 chains[chainCount];
            for (int i = 0; i < chainCount; ++i)
                chains[i] = _mm512_set1_ps (1.0f + 0.01f * static_cast<float> (i));
            const auto begin = std::chrono::steady_clock::now();
            for (long i = 0; i < iterations; ++i)
                for (auto& c : chains)
                    c = _mm512_fmadd_ps (c, m, a);
            const double elapsed = nanosecondsSince (begin);
            float lanes[16];
            for (auto& c : chains)
            {
                _mm512_storeu_ps (lanes, c);
                benchmark::DoNotOptimize (lanes[0]);
            }
            best = std::max (best, 2.0 * 16 * chainCount * static_cast<double> (iterations) / elapsed);
        }
        return best;
    }
}

/** Peak single-precision FMA rate of this core, in flops per nanosecond. */
inline double peakFlopsPerNanosecond()
{
    __builtin_cpu_init();
    double peak = 0;
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        peak = PeakFlopRate::avx2();
    if (__builtin_cpu_supports ("avx512f"))
        peak = std::max (peak, PeakFlopRate::avx512());
    return peak;
}
