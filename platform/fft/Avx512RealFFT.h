#pragma once

#include "platform/memory/AlignedMemory.h"

#include <cstddef>

/**
    A real FFT of float samples in AVX-512 code of our own, for processors that have it: the FFTW
    a Linux distribution ships is built without AVX-512 codelets and runs at a fraction of what
    such a processor can do, and these transforms are the convolver's biggest cost at large blocks.

    It keeps RealDFT's contract (split spectra of n/2 + 1 bins, unscaled forward, inverse times a
    scale, any alignment, input and outputs may overlap) and sits behind it. The n/2 sample pairs
    go through a Stockham transform of radix-16, radix-8 and radix-4 stages on separate real and
    imaginary arrays, 16 values per vector; a pass then separates the spectra of the even and odd
    samples into the real spectrum. The inverse runs the same transform with real and imaginary
    parts swapped. The smallest length runs whole in registers, and up to n = 256 the values stay in
    registers from one stage to the next, where passes over memory would each wait on the one
    before.

    setSize() builds every table and belongs on the main thread; forward() and inverse() allocate
    nothing and lock nothing. Call them only where isSupported() holds.
*/
class Avx512RealFFT
{
public:
    static constexpr std::size_t smallestSize = 64;
    static constexpr std::size_t inRegistersSize = 64;   // held whole in registers
    static constexpr std::size_t largestSize = 16384;

    /** True when the processor runs AVX-512F. */
    static bool isSupported() noexcept;

    /** Prepares for length n, a power of two from smallestSize to largestSize. False when it cannot. */
    bool setSize (std::size_t n);

    std::size_t getSize() const noexcept { return size; }

    void forward (const float* input, float* real, float* imaginary) noexcept;

    /** The spectrum of n/2 input samples followed by n/2 zeros; only the n/2 samples are read. */
    void forwardZeroPadded (const float* input, float* real, float* imaginary) noexcept;

    void inverse (const float* real, const float* imaginary, float* output, float scale) noexcept;

private:
    template <typename Source>
    void forwardFrom (Source source, float* real, float* imaginary) noexcept;

    std::size_t size = 0;

    // One block for the ping-pong buffers of the stages, which also hold the complex spectrum, each
    // at its own offset within a page: a load then never waits on a store to another buffer that
    // only shares its low address bits.
    AlignedArray<float> workspace;
    float* firstReal = nullptr;
    float* firstImaginary = nullptr;
    float* secondReal = nullptr;
    float* secondImaginary = nullptr;

    // Twiddles of the first stage (radix 16) or first two (radix 4) per group of 16 values, then
    // those of the later stages.
    AlignedArray<float> firstTwiddles, wideTwiddles;

    // Twiddles of the transforms held in registers.
    AlignedArray<float> registerTwiddles;

    // cos and -sin of 2 pi k / n for the separating pass.
    AlignedArray<float> cosines, sines;
};
