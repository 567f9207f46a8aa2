#pragma once

#include "platform/fft/PackedBlockSpectra.h"

#include <cstddef>
#include <memory>

class Avx512RealFFT;

/**
    The platform's real discrete Fourier transform of one power-of-two length: the fast transform
    under the DSP library's FFT processor.

    Spectra are split into n/2 + 1 real and n/2 + 1 imaginary parts with the usual sign,
    X[k] = sum x[j] e^(-2 pi i j k / n). The forward transform is unscaled; the inverse multiplies
    by the given scale, so a scale of 1/n returns the samples a forward transform started from.

    setSize() prepares the transform (and may take a while the first time a length is seen in the
    process); call it from the main thread only. forward() and inverse() allocate nothing, lock
    nothing and may run on the audio thread. Any pointer alignment is accepted; buffers aligned to
    64 bytes take the fastest path. One object serves one thread at a time.

    Float transforms run on FFTW, or on our own AVX-512 code at the sizes where that is faster on a
    processor that has it; the two differ only by float rounding.

    @code
        RealDFT<float> dft;
        dft.setSize (256);
        dft.forward (samples, real, imaginary);
        dft.inverse (real, imaginary, samples, 1.0f / 256);
    @endcode
*/
template <typename Sample>
class RealDFT
{
public:
    RealDFT();
    ~RealDFT();

    RealDFT (const RealDFT&) = delete;
    RealDFT& operator= (const RealDFT&) = delete;

    /** The code a transform runs on: the fastest for its size, or one of them forced, so that tests
        and benchmarks can hold them side by side. */
    enum class Path
    {
        fastest,
        fftw,
        avx512
    };

    /** Prepares for length n, a power of two of at least 2. False when it cannot (or when the path
        forced cannot serve n on this processor); the size is 0 then. */
    bool setSize (std::size_t n, Path path = Path::fastest);

    std::size_t getSize() const noexcept { return size; }

    /** Spectrum of n input samples; imaginary[0] and imaginary[n/2] are exactly 0. The input may
        overlap the outputs. */
    void forward (const Sample* input, Sample* real, Sample* imaginary) noexcept;

    /** Spectrum of n/2 input samples followed by n/2 zeros, as forward() gives it for such a block;
        only the n/2 samples are read, and the work of the zeros is skipped where the path can. */
    void forwardZeroPadded (const Sample* input, Sample* real, Sample* imaginary) noexcept;

    /** n samples from n/2 + 1 bins, each multiplied by scale. The imaginary parts of bins 0 and
        n/2 are ignored; the spectrum is left untouched and may overlap the output. */
    void inverse (const Sample* real, const Sample* imaginary, Sample* output, Sample scale) noexcept;

    /** inverse() for an overlap-add: firstHalf gets the first n/2 samples plus addend's, secondHalf
        the other n/2. Where the path can, the samples go there as they are made, with no pass over
        the whole transform after it. None of the three may overlap the spectrum or each other. */
    void inverseAdding (const Sample* real, const Sample* imaginary, Sample scale, const Sample* addend, Sample* firstHalf, Sample* secondHalf) noexcept;

    /** A convolver's whole block in one call, on packed spectra: the spectrum of n/2 input samples
        followed by n/2 zeros (forwardZeroPadded()) goes to the newest arrays, packed; times the
        response, plus the older sum, it is the block's spectrum, whose inverse times scale goes
        out as inverseAdding() writes it. Where the path can, the passes that pair bins k and
        n/2 - k of the forward and of the inverse run as one, with the product in between, so
        that no spectrum is stored only to be read back. The input may be firstHalf; nothing else
        may overlap. */
    void convolveBlock (const Sample* input, const PackedBlockSpectra<Sample>& spectra, Sample scale, const Sample* addend,
                        Sample* firstHalf, Sample* secondHalf) noexcept;

    /** True where convolveBlock() runs its paired passes as one; elsewhere it runs the same
        steps a caller would, without the caller's vectorised product kernels. */
    bool fusesBlockPasses() const noexcept { return vectorised != nullptr; }

private:
    struct Plans;

    std::size_t size = 0;
    Path requested = Path::fastest;
    std::unique_ptr<Plans> plans;
    std::unique_ptr<Avx512RealFFT> vectorised;   // float only; when set, it serves instead of the plans
};

extern template class RealDFT<float>;
extern template class RealDFT<double>;
