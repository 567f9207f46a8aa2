#include "platform/fft/RealDFT.h"

#include "platform/memory/AlignedMemory.h"

#include <fftw3.h>
#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

// A real transform of length n runs as FFTW's complex transform of length m = n/2 on the samples
// taken as pairs (even, odd), plus one pass that separates the two halves:
//   X[k] = E[k] + w^k O[k],  E[k] = (Z[k] + conj Z[m-k]) / 2,  O[k] = (Z[k] - conj Z[m-k]) / 2i,
// with w = e^(-2 pi i / n); the inverse runs the pass backwards. FFTW's complex codelets are
// vectorised and its real-to-complex ones are not, so this takes about half the time of its own
// real transforms, and the pass costs no more than the split into real and imaginary arrays that
// it replaces.

namespace
{
    // The float transforms run on the audio thread, so they get measured plans; the double ones
    // serve tools and tests and take the quick estimate.
    template <typename Sample> struct Fftw;

    template <>
    struct Fftw<float>
    {
        using Complex = fftwf_complex;
        using Plan = fftwf_plan;
        static constexpr unsigned planning = FFTW_MEASURE;

        static void makePlannerThreadSafe() { fftwf_make_planner_thread_safe(); }
        static Plan plan (int m, Complex* in, Complex* out, int sign) { return fftwf_plan_dft_1d (m, in, out, sign, planning); }
        static void execute (Plan p, Complex* in, Complex* out) { fftwf_execute_dft (p, in, out); }
        static bool hasPlanAlignment (const float* p) { return fftwf_alignment_of (const_cast<float*> (p)) == 0; }
        static void destroy (Plan p) { if (p != nullptr) fftwf_destroy_plan (p); }
    };

    template <>
    struct Fftw<double>
    {
        using Complex = fftw_complex;
        using Plan = fftw_plan;
        static constexpr unsigned planning = FFTW_ESTIMATE;

        static void makePlannerThreadSafe() { fftw_make_planner_thread_safe(); }
        static Plan plan (int m, Complex* in, Complex* out, int sign) { return fftw_plan_dft_1d (m, in, out, sign, planning); }
        static void execute (Plan p, Complex* in, Complex* out) { fftw_execute_dft (p, in, out); }
        static bool hasPlanAlignment (const double* p) { return fftw_alignment_of (const_cast<double*> (p)) == 0; }
        static void destroy (Plan p) { if (p != nullptr) fftw_destroy_plan (p); }
    };

    template <typename Sample>
    void preparePlanner()
    {
        // Other plug-ins in the host process may plan at the same time as we do.
        static std::once_flag once;
        std::call_once (once, [] { Fftw<Sample>::makePlannerThreadSafe(); });
    }

    /** w^k = cos + i sine for k = 0 .. n/2, reduced to the first eighth of the circle so that
        quarter and half turns come out exact. */
    template <typename Sample>
    void fillTwiddles (Sample* cosines, Sample* sines, std::size_t n)
    {
        const auto eighthTurn = [n] (std::size_t k, bool sine)
        {
            const double angle = 2.0 * std::numbers::pi * static_cast<double> (k) / static_cast<double> (n);
            return sine ? std::sin (angle) : std::cos (angle);
        };

        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            const bool secondQuarter = 4 * k > n;
            const std::size_t j = secondQuarter ? n / 2 - k : k;   // angle pi - phi
            const bool nearQuarter = 8 * j > n;
            const std::size_t r = nearQuarter ? n / 4 - j : j;    // angle pi/2 - phi
            const double cosine = nearQuarter ? eighthTurn (r, true) : eighthTurn (r, false);
            const double sine = nearQuarter ? eighthTurn (r, false) : eighthTurn (r, true);
            cosines[k] = static_cast<Sample> (secondQuarter ? -cosine : cosine);
            sines[k] = static_cast<Sample> (-sine);
        }
    }

    // ---- the separating pass, bins 1 .. m-1; every processor ----

    template <typename Sample, typename Complex>
    void separate (const Complex* z, const Sample* cosines, const Sample* sines,
                   Sample* real, Sample* imaginary, std::size_t m, std::size_t first) noexcept
    {
        for (std::size_t k = first; k < m; ++k)
        {
            const Sample sumReal = z[k][0] + z[m - k][0], sumImaginary = z[k][1] - z[m - k][1];
            const Sample differenceReal = z[k][0] - z[m - k][0], differenceImaginary = z[k][1] + z[m - k][1];
            const Sample c = cosines[k], s = sines[k];
            real[k] = Sample (0.5) * (sumReal + c * differenceImaginary + s * differenceReal);
            imaginary[k] = Sample (0.5) * (sumImaginary + s * differenceImaginary - c * differenceReal);
        }
    }

    template <typename Sample, typename Complex>
    void combine (const Sample* real, const Sample* imaginary, const Sample* cosines, const Sample* sines,
                  Complex* z, Sample scale, std::size_t m, std::size_t first) noexcept
    {
        for (std::size_t k = first; k < m; ++k)
        {
            const Sample sumReal = real[k] + real[m - k], sumImaginary = imaginary[k] - imaginary[m - k];
            const Sample differenceReal = real[k] - real[m - k], differenceImaginary = imaginary[k] + imaginary[m - k];
            const Sample c = cosines[k], s = sines[k];
            z[k][0] = scale * (sumReal - (differenceImaginary * c - differenceReal * s));
            z[k][1] = scale * (sumImaginary + (differenceReal * c + differenceImaginary * s));
        }
    }

    // ---- the same with AVX2, eight bins per step ----

    bool cpuHasAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    }

    const bool avx2Available = cpuHasAvx2();

    __attribute__ ((target ("avx2"))) inline __m256 reversed (__m256 values) noexcept
    {
        return _mm256_permutevar8x32_ps (values, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
    }

    /** Eight complex values from interleaved storage into real and imaginary vectors, in order. */
    __attribute__ ((target ("avx2"))) inline void deinterleave (const float* values, __m256& real, __m256& imaginary) noexcept
    {
        const __m256 low = _mm256_loadu_ps (values), high = _mm256_loadu_ps (values + 8);
        real = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (low, high, 0x88)), 0xd8));
        imaginary = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (_mm256_shuffle_ps (low, high, 0xdd)), 0xd8));
    }

    __attribute__ ((target ("avx2")))
    std::size_t separateAvx2 (const fftwf_complex* spectrum, const float* cosines, const float* sines,
                              float* real, float* imaginary, std::size_t m) noexcept
    {
        const auto* z = reinterpret_cast<const float*> (spectrum);
        const __m256 half = _mm256_set1_ps (0.5f);
        std::size_t k = 1;
        for (; k + 8 <= m; k += 8)
        {
            __m256 ar, ai, br, bi;
            deinterleave (z + 2 * k, ar, ai);
            deinterleave (z + 2 * (m - k - 7), br, bi);   // bins m-k-7 .. m-k, reversed below
            br = reversed (br);
            bi = reversed (bi);

            const __m256 sumReal = _mm256_add_ps (ar, br), sumImaginary = _mm256_sub_ps (ai, bi);
            const __m256 differenceReal = _mm256_sub_ps (ar, br), differenceImaginary = _mm256_add_ps (ai, bi);
            const __m256 c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
            const __m256 re = _mm256_add_ps (sumReal, _mm256_add_ps (_mm256_mul_ps (c, differenceImaginary), _mm256_mul_ps (s, differenceReal)));
            const __m256 im = _mm256_sub_ps (_mm256_add_ps (sumImaginary, _mm256_mul_ps (s, differenceImaginary)), _mm256_mul_ps (c, differenceReal));
            _mm256_storeu_ps (real + k, _mm256_mul_ps (half, re));
            _mm256_storeu_ps (imaginary + k, _mm256_mul_ps (half, im));
        }
        return k;
    }

    __attribute__ ((target ("avx2")))
    std::size_t combineAvx2 (const float* real, const float* imaginary, const float* cosines, const float* sines,
                             fftwf_complex* spectrum, float scale, std::size_t m) noexcept
    {
        auto* z = reinterpret_cast<float*> (spectrum);
        const __m256 factor = _mm256_set1_ps (scale);
        std::size_t k = 1;
        for (; k + 8 <= m; k += 8)
        {
            const __m256 ar = _mm256_loadu_ps (real + k), ai = _mm256_loadu_ps (imaginary + k);
            const __m256 br = reversed (_mm256_loadu_ps (real + m - k - 7)), bi = reversed (_mm256_loadu_ps (imaginary + m - k - 7));

            const __m256 sumReal = _mm256_add_ps (ar, br), sumImaginary = _mm256_sub_ps (ai, bi);
            const __m256 differenceReal = _mm256_sub_ps (ar, br), differenceImaginary = _mm256_add_ps (ai, bi);
            const __m256 c = _mm256_loadu_ps (cosines + k), s = _mm256_loadu_ps (sines + k);
            const __m256 re = _mm256_sub_ps (sumReal, _mm256_sub_ps (_mm256_mul_ps (differenceImaginary, c), _mm256_mul_ps (differenceReal, s)));
            const __m256 im = _mm256_add_ps (sumImaginary, _mm256_add_ps (_mm256_mul_ps (differenceReal, c), _mm256_mul_ps (differenceImaginary, s)));

            const __m256 reals = _mm256_mul_ps (re, factor), imaginaries = _mm256_mul_ps (im, factor);
            const __m256 low = _mm256_unpacklo_ps (reals, imaginaries), high = _mm256_unpackhi_ps (reals, imaginaries);
            _mm256_storeu_ps (z + 2 * k, _mm256_permute2f128_ps (low, high, 0x20));
            _mm256_storeu_ps (z + 2 * k + 8, _mm256_permute2f128_ps (low, high, 0x31));
        }
        return k;
    }

    template <typename Complex, typename Sample>
    std::size_t separateFast (const Complex*, const Sample*, const Sample*, Sample*, Sample*, std::size_t) noexcept { return 1; }

    template <>
    std::size_t separateFast (const fftwf_complex* spectrum, const float* cosines, const float* sines,
                              float* real, float* imaginary, std::size_t m) noexcept
    {
        return avx2Available ? separateAvx2 (spectrum, cosines, sines, real, imaginary, m) : 1;
    }

    template <typename Complex, typename Sample>
    std::size_t combineFast (const Sample*, const Sample*, const Sample*, const Sample*, Complex*, Sample, std::size_t) noexcept { return 1; }

    template <>
    std::size_t combineFast (const float* real, const float* imaginary, const float* cosines, const float* sines,
                             fftwf_complex* spectrum, float scale, std::size_t m) noexcept
    {
        return avx2Available ? combineAvx2 (real, imaginary, cosines, sines, spectrum, scale, m) : 1;
    }
}

template <typename Sample>
struct RealDFT<Sample>::Plans
{
    using Library = Fftw<Sample>;
    using Complex = typename Library::Complex;

    Plans (std::size_t n)
        : samples (allocateAligned<Sample> (n)),
          spectrum (allocateAligned<Complex> (n / 2)),
          cosines (allocateAligned<Sample> (n / 2 + 1)),
          sines (allocateAligned<Sample> (n / 2 + 1))
    {
        if (samples == nullptr || spectrum == nullptr || cosines == nullptr || sines == nullptr)
            return;

        fillTwiddles (cosines.get(), sines.get(), n);
        preparePlanner<Sample>();
        const auto m = static_cast<int> (n / 2);
        forward = Library::plan (m, pairs (samples.get()), spectrum.get(), FFTW_FORWARD);
        inverse = Library::plan (m, spectrum.get(), pairs (samples.get()), FFTW_BACKWARD);
    }

    ~Plans()
    {
        Library::destroy (forward);
        Library::destroy (inverse);
    }

    static Complex* pairs (Sample* samples) noexcept { return reinterpret_cast<Complex*> (samples); }

    bool isReady() const noexcept { return forward != nullptr && inverse != nullptr; }

    // The plans were made on these arrays; caller buffers aligned like them are used directly.
    AlignedArray<Sample> samples;
    AlignedArray<Complex> spectrum;   // the complex transform of the sample pairs
    AlignedArray<Sample> cosines, sines;
    typename Library::Plan forward = nullptr;
    typename Library::Plan inverse = nullptr;
};

template <typename Sample>
RealDFT<Sample>::RealDFT() = default;

template <typename Sample>
RealDFT<Sample>::~RealDFT() = default;

template <typename Sample>
bool RealDFT<Sample>::setSize (std::size_t n)
{
    if (n == size && plans != nullptr)
        return true;

    plans.reset();
    size = 0;

    if (n < 2 || (n & (n - 1)) != 0)
        return false;

    auto prepared = std::make_unique<Plans> (n);
    if (! prepared->isReady())
        return false;

    plans = std::move (prepared);
    size = n;
    return true;
}

template <typename Sample>
void RealDFT<Sample>::forward (const Sample* input, Sample* real, Sample* imaginary) noexcept
{
    if (plans == nullptr)
        return;

    using Library = Fftw<Sample>;
    auto* spectrum = plans->spectrum.get();
    auto* source = const_cast<Sample*> (input);   // out-of-place complex plans leave their input alone

    if (! Library::hasPlanAlignment (input))
    {
        std::memcpy (plans->samples.get(), input, size * sizeof (Sample));
        source = plans->samples.get();
    }

    Library::execute (plans->forward, Plans::pairs (source), spectrum);

    const auto m = size / 2;
    const auto* cosines = plans->cosines.get();
    const auto* sines = plans->sines.get();
    separate (spectrum, cosines, sines, real, imaginary, m, separateFast (spectrum, cosines, sines, real, imaginary, m));

    // DC and Nyquist: the sums of all samples and of the samples with alternating signs.
    const Sample evenSum = spectrum[0][0], oddSum = spectrum[0][1];
    real[0] = evenSum + oddSum;
    real[m] = evenSum - oddSum;
    imaginary[0] = 0;
    imaginary[m] = 0;
}

template <typename Sample>
void RealDFT<Sample>::inverse (const Sample* real, const Sample* imaginary, Sample* output, Sample scale) noexcept
{
    if (plans == nullptr)
        return;

    using Library = Fftw<Sample>;
    auto* spectrum = plans->spectrum.get();
    const auto m = size / 2;
    const auto* cosines = plans->cosines.get();
    const auto* sines = plans->sines.get();

    // Scaling on the way in costs nothing extra; the complex transform then works on our copy.
    combine (real, imaginary, cosines, sines, spectrum, scale, m, combineFast (real, imaginary, cosines, sines, spectrum, scale, m));
    spectrum[0][0] = scale * (real[0] + real[m]);
    spectrum[0][1] = scale * (real[0] - real[m]);

    if (Library::hasPlanAlignment (output))
    {
        Library::execute (plans->inverse, spectrum, Plans::pairs (output));
        return;
    }

    Library::execute (plans->inverse, spectrum, Plans::pairs (plans->samples.get()));
    std::memcpy (output, plans->samples.get(), size * sizeof (Sample));
}

template class RealDFT<float>;
template class RealDFT<double>;
