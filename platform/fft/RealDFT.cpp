#include "platform/fft/RealDFT.h"

#include "platform/fft/Avx512RealFFT.h"
#include "platform/fft/FFTWPlanner.h"
#include "platform/fft/SpectrumPairPass.h"
#include "platform/memory/AlignedMemory.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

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

        static void preparePlanner() { FFTWPlanner::prepareFloat(); }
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

        static void preparePlanner() { FFTWPlanner::prepareDouble(); }
        static Plan plan (int m, Complex* in, Complex* out, int sign) { return fftw_plan_dft_1d (m, in, out, sign, planning); }
        static void execute (Plan p, Complex* in, Complex* out) { fftw_execute_dft (p, in, out); }
        static bool hasPlanAlignment (const double* p) { return fftw_alignment_of (const_cast<double*> (p)) == 0; }
        static void destroy (Plan p) { if (p != nullptr) fftw_destroy_plan (p); }
    };
}

template <typename Sample>
struct RealDFT<Sample>::Plans
{
    using Library = Fftw<Sample>;
    using Complex = typename Library::Complex;

    Plans (std::size_t n)
        : samples (allocateAligned<Sample> (n)),
          spectrum (allocateAligned<Complex> (n / 2)),
          blockReal (allocateAligned<Sample> (n / 2 + 1)),
          blockImaginary (allocateAligned<Sample> (n / 2 + 1)),
          cosines (allocateAligned<Sample> (n / 2 + 1)),
          sines (allocateAligned<Sample> (n / 2 + 1))
    {
        if (samples == nullptr || spectrum == nullptr || blockReal == nullptr || blockImaginary == nullptr || cosines == nullptr || sines == nullptr)
            return;

        SpectrumPairPass::fillTwiddles (cosines.get(), sines.get(), n);
        Library::preparePlanner();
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
    AlignedArray<Sample> blockReal, blockImaginary;   // the spectrum convolveBlock() takes back
    AlignedArray<Sample> cosines, sines;
    typename Library::Plan forward = nullptr;
    typename Library::Plan inverse = nullptr;
};

template <typename Sample>
RealDFT<Sample>::RealDFT() = default;

template <typename Sample>
RealDFT<Sample>::~RealDFT() = default;

namespace
{
    // Our AVX-512 transform beats FFTW's measured plans on a forward and inverse pair at every size
    // it serves (bench/RealDFTBenchmark), so it takes all of them where the processor has it.
    template <typename Sample>
    bool takesAvx512 (std::size_t n, typename RealDFT<Sample>::Path path)
    {
        using Path = typename RealDFT<Sample>::Path;
        if (! std::is_same_v<Sample, float> || path == Path::fftw || ! Avx512RealFFT::isSupported())
            return false;

        return path == Path::avx512 || (n >= Avx512RealFFT::smallestSize && n <= Avx512RealFFT::largestSize);
    }
}

template <typename Sample>
bool RealDFT<Sample>::setSize (std::size_t n, Path path)
{
    if (n == size && path == requested && (plans != nullptr || vectorised != nullptr))
        return true;

    plans.reset();
    vectorised.reset();
    size = 0;
    requested = path;

    if (n < 2 || (n & (n - 1)) != 0)
        return false;

    if (takesAvx512<Sample> (n, path))
    {
        auto prepared = std::make_unique<Avx512RealFFT>();
        if (! prepared->setSize (n))
            return false;

        vectorised = std::move (prepared);
        size = n;
        return true;
    }

    if (path == Path::avx512)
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
    if constexpr (std::is_same_v<Sample, float>)
    {
        if (vectorised != nullptr)
        {
            vectorised->forward (input, real, imaginary);
            return;
        }
    }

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
    SpectrumPairPass::separate (spectrum, cosines, sines, real, imaginary, m, 1, m);

    // DC and Nyquist: the sums of all samples and of the samples with alternating signs.
    const Sample evenSum = spectrum[0][0], oddSum = spectrum[0][1];
    real[0] = evenSum + oddSum;
    real[m] = evenSum - oddSum;
    imaginary[0] = 0;
    imaginary[m] = 0;
}

template <typename Sample>
void RealDFT<Sample>::forwardZeroPadded (const Sample* input, Sample* real, Sample* imaginary) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        if (vectorised != nullptr)
        {
            vectorised->forwardZeroPadded (input, real, imaginary);
            return;
        }
    }

    if (plans == nullptr)
        return;

    // FFTW transforms the whole block: the samples and their zeros go into the plans' own buffer.
    auto* samples = plans->samples.get();
    const auto half = size / 2;
    std::memcpy (samples, input, half * sizeof (Sample));
    std::memset (samples + half, 0, half * sizeof (Sample));
    forward (samples, real, imaginary);
}

template <typename Sample>
void RealDFT<Sample>::inverse (const Sample* real, const Sample* imaginary, Sample* output, Sample scale) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        if (vectorised != nullptr)
        {
            vectorised->inverse (real, imaginary, output, scale);
            return;
        }
    }

    if (plans == nullptr)
        return;

    using Library = Fftw<Sample>;
    auto* spectrum = plans->spectrum.get();
    const auto m = size / 2;
    const auto* cosines = plans->cosines.get();
    const auto* sines = plans->sines.get();

    // Scaling on the way in costs nothing extra; the complex transform then works on our copy.
    SpectrumPairPass::combine (real, imaginary, cosines, sines, spectrum, scale, m, 1, m);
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

template <typename Sample>
void RealDFT<Sample>::inverseAdding (const Sample* real, const Sample* imaginary, Sample scale, const Sample* addend, Sample* firstHalf, Sample* secondHalf) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        if (vectorised != nullptr)
        {
            vectorised->inverseAdding (real, imaginary, scale, addend, firstHalf, secondHalf);
            return;
        }
    }

    if (plans == nullptr)
        return;

    auto* samples = plans->samples.get();
    inverse (real, imaginary, samples, scale);
    const auto half = size / 2;
    for (std::size_t i = 0; i < half; ++i)
        firstHalf[i] = samples[i] + addend[i];
    std::memcpy (secondHalf, samples + half, half * sizeof (Sample));
}

template <typename Sample>
void RealDFT<Sample>::convolveBlock (const Sample* input, const PackedBlockSpectra<Sample>& spectra, Sample scale, const Sample* addend,
                                     Sample* firstHalf, Sample* secondHalf) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        if (vectorised != nullptr)
        {
            vectorised->convolveBlock (input, spectra, scale, addend, firstHalf, secondHalf);
            return;
        }
    }

    if (plans == nullptr)
        return;

    // In steps: the newest spectrum packed, the sum unpacked for the inverse.
    const auto m = size / 2;
    const Sample* newestReal = spectra.newestReal;
    const Sample* newestImaginary = spectra.newestImaginary;
    forwardZeroPadded (input, spectra.newestReal, spectra.newestImaginary);
    spectra.newestImaginary[0] = spectra.newestReal[m];

    const Sample* hr = spectra.responseReal;
    const Sample* hi = spectra.responseImaginary;
    const Sample* olderReal = spectra.olderReal;
    const Sample* olderImaginary = spectra.olderImaginary;
    Sample* real = plans->blockReal.get();
    Sample* imaginary = plans->blockImaginary.get();
    for (std::size_t k = 1; k < m; ++k)
    {
        real[k] = olderReal[k] + (newestReal[k] * hr[k] - newestImaginary[k] * hi[k]);
        imaginary[k] = olderImaginary[k] + (newestReal[k] * hi[k] + newestImaginary[k] * hr[k]);
    }
    real[0] = olderReal[0] + newestReal[0] * hr[0];
    real[m] = olderImaginary[0] + newestImaginary[0] * hi[0];
    imaginary[0] = 0;
    imaginary[m] = 0;

    // The next block's older sum may go where this one's was: it is made once that is read.
    if (spectra.nextOlderReal != nullptr)
    {
        const Sample* nr = spectra.nextResponseReal;
        const Sample* ni = spectra.nextResponseImaginary;
        for (std::size_t k = 1; k < m; ++k)
        {
            spectra.nextOlderReal[k] = newestReal[k] * nr[k] - newestImaginary[k] * ni[k];
            spectra.nextOlderImaginary[k] = newestReal[k] * ni[k] + newestImaginary[k] * nr[k];
        }
        spectra.nextOlderReal[0] = newestReal[0] * nr[0];
        spectra.nextOlderImaginary[0] = newestImaginary[0] * ni[0];
    }

    inverseAdding (real, imaginary, scale, addend, firstHalf, secondHalf);
}

template class RealDFT<float>;
template class RealDFT<double>;
