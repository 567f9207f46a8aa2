#include "platform/fft/RealDFT.h"

#include "platform/memory/AlignedMemory.h"

#include <fftw3.h>
#include <immintrin.h>

#include <cstring>
#include <mutex>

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
        static Plan planForward (int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d (n, in, out, planning); }
        static Plan planInverse (int n, Complex* in, float* out) { return fftwf_plan_dft_c2r_1d (n, in, out, planning); }
        static void executeForward (Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c (p, in, out); }
        static void executeInverse (Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r (p, in, out); }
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
        static Plan planForward (int n, double* in, Complex* out) { return fftw_plan_dft_r2c_1d (n, in, out, planning); }
        static Plan planInverse (int n, Complex* in, double* out) { return fftw_plan_dft_c2r_1d (n, in, out, planning); }
        static void executeForward (Plan p, double* in, Complex* out) { fftw_execute_dft_r2c (p, in, out); }
        static void executeInverse (Plan p, Complex* in, double* out) { fftw_execute_dft_c2r (p, in, out); }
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
}

namespace
{
    // Moving between FFTW's interleaved spectrum and split arrays is the only pass we add to
    // the library's transforms; with AVX2 it moves eight bins per step.
    bool cpuHasAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    }

    const bool avx2Available = cpuHasAvx2();

    __attribute__ ((target ("avx2")))
    std::size_t splitAvx2 (const fftwf_complex* spectrum, float* real, float* imaginary, std::size_t bins) noexcept
    {
        const auto* values = reinterpret_cast<const float*> (spectrum);
        const std::size_t vectorBins = bins / 8 * 8;
        for (std::size_t k = 0; k < vectorBins; k += 8)
        {
            const __m256 low = _mm256_loadu_ps (values + 2 * k), high = _mm256_loadu_ps (values + 2 * k + 8);
            const __m256 reals = _mm256_shuffle_ps (low, high, 0x88), imaginaries = _mm256_shuffle_ps (low, high, 0xdd);
            _mm256_storeu_ps (real + k, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (reals), 0xd8)));
            _mm256_storeu_ps (imaginary + k, _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (imaginaries), 0xd8)));
        }
        return vectorBins;
    }

    __attribute__ ((target ("avx2")))
    std::size_t interleaveAvx2 (const float* real, const float* imaginary, fftwf_complex* spectrum, float scale, std::size_t bins) noexcept
    {
        auto* values = reinterpret_cast<float*> (spectrum);
        const __m256 factor = _mm256_set1_ps (scale);
        const std::size_t vectorBins = bins / 8 * 8;
        for (std::size_t k = 0; k < vectorBins; k += 8)
        {
            const __m256 reals = _mm256_mul_ps (_mm256_loadu_ps (real + k), factor);
            const __m256 imaginaries = _mm256_mul_ps (_mm256_loadu_ps (imaginary + k), factor);
            const __m256 low = _mm256_unpacklo_ps (reals, imaginaries), high = _mm256_unpackhi_ps (reals, imaginaries);
            _mm256_storeu_ps (values + 2 * k, _mm256_permute2f128_ps (low, high, 0x20));
            _mm256_storeu_ps (values + 2 * k + 8, _mm256_permute2f128_ps (low, high, 0x31));
        }
        return vectorBins;
    }

    template <typename Complex, typename Sample>
    std::size_t splitFast (const Complex*, Sample*, Sample*, std::size_t) noexcept { return 0; }

    template <>
    std::size_t splitFast (const fftwf_complex* spectrum, float* real, float* imaginary, std::size_t bins) noexcept
    {
        return avx2Available ? splitAvx2 (spectrum, real, imaginary, bins) : 0;
    }

    template <typename Complex, typename Sample>
    std::size_t interleaveFast (const Sample*, const Sample*, Complex*, Sample, std::size_t) noexcept { return 0; }

    template <>
    std::size_t interleaveFast (const float* real, const float* imaginary, fftwf_complex* spectrum, float scale, std::size_t bins) noexcept
    {
        return avx2Available ? interleaveAvx2 (real, imaginary, spectrum, scale, bins) : 0;
    }
}

template <typename Sample>
struct RealDFT<Sample>::Plans
{
    using Library = Fftw<Sample>;
    using Complex = typename Library::Complex;

    Plans (std::size_t n)
        : samples (allocateAligned<Sample> (n)),
          spectrum (allocateAligned<Complex> (n / 2 + 1))
    {
        if (samples == nullptr || spectrum == nullptr)
            return;

        preparePlanner<Sample>();
        forward = Library::planForward (static_cast<int> (n), samples.get(), spectrum.get());
        inverse = Library::planInverse (static_cast<int> (n), spectrum.get(), samples.get());
    }

    ~Plans()
    {
        Library::destroy (forward);
        Library::destroy (inverse);
    }

    bool isReady() const noexcept { return forward != nullptr && inverse != nullptr; }

    // The plans were made on these arrays; caller buffers aligned like them are used directly.
    AlignedArray<Sample> samples;
    AlignedArray<Complex> spectrum;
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
    auto* source = const_cast<Sample*> (input);   // out-of-place real-to-complex plans leave their input alone

    if (! Library::hasPlanAlignment (input))
    {
        std::memcpy (plans->samples.get(), input, size * sizeof (Sample));
        source = plans->samples.get();
    }

    Library::executeForward (plans->forward, source, spectrum);

    const auto bins = size / 2 + 1;
    for (std::size_t k = splitFast (spectrum, real, imaginary, bins); k < bins; ++k)
    {
        real[k] = spectrum[k][0];
        imaginary[k] = spectrum[k][1];
    }

    imaginary[0] = 0;
    imaginary[bins - 1] = 0;
}

template <typename Sample>
void RealDFT<Sample>::inverse (const Sample* real, const Sample* imaginary, Sample* output, Sample scale) noexcept
{
    if (plans == nullptr)
        return;

    using Library = Fftw<Sample>;
    auto* spectrum = plans->spectrum.get();
    const auto bins = size / 2 + 1;

    // Scaling on the way in costs nothing extra; the complex-to-real transform then consumes our copy.
    for (std::size_t k = interleaveFast (real, imaginary, spectrum, scale, bins); k < bins; ++k)
    {
        spectrum[k][0] = real[k] * scale;
        spectrum[k][1] = imaginary[k] * scale;
    }

    spectrum[0][1] = 0;
    spectrum[bins - 1][1] = 0;

    if (Library::hasPlanAlignment (output))
    {
        Library::executeInverse (plans->inverse, spectrum, output);
        return;
    }

    Library::executeInverse (plans->inverse, spectrum, plans->samples.get());
    std::memcpy (output, plans->samples.get(), size * sizeof (Sample));
}

template class RealDFT<float>;
template class RealDFT<double>;
