#pragma once

#include "platform/fft/PackedBlockSpectra.h"
#include "platform/memory/AlignedMemory.h"

#include <cstddef>
#include <memory>

/**
    A real FFT of float samples in AVX-512 code of our own, for processors that have it: the FFTW
    a Linux distribution ships is built without AVX-512 codelets and runs at a fraction of what
    such a processor can do, and these transforms are the convolver's biggest cost at large blocks.

    It keeps RealDFT's contract (split spectra of n/2 + 1 bins, unscaled forward, inverse times a
    scale, any alignment, input and outputs may overlap) and sits behind it. The n/2 sample pairs
    go through a Stockham transform of radix-16, radix-8 and radix-4 stages on separate real and
    imaginary arrays, 16 values per vector; a pass then separates the spectra of the even and odd
    samples into the real spectrum. The inverse runs the same transform with real and imaginary
    parts swapped. The smallest length runs whole in registers, and up to n = 512 the values stay in
    registers from one stage to the next, where passes over memory would each wait on the one
    before. The transform is bound by its arithmetic and its shuffles rather than by its passes
    over memory, so the pairs are split and joined with shuffles that stay within 128-bit lanes.

    setSize() belongs on the main thread: it builds the tables of a length the first time one is
    asked for, shared by every transform of that length from then on. forward() and inverse()
    allocate nothing and lock nothing. Call them only where isSupported() holds.
*/
class Avx512RealFFT
{
public:
    static constexpr std::size_t smallestSize = 64;
    static constexpr std::size_t inRegistersSize = 64;   // held whole in registers
    static constexpr std::size_t largestSize = 16384;

    /** True where this processor runs our AVX-512 path. */
    static bool isSupported() noexcept;

    /** Prepares for length n, a power of two from smallestSize to largestSize. False when it cannot. */
    bool setSize (std::size_t n);

    std::size_t getSize() const noexcept { return size; }

    void forward (const float* input, float* real, float* imaginary) noexcept;

    /** The spectrum of n/2 input samples followed by n/2 zeros; only the n/2 samples are read. */
    void forwardZeroPadded (const float* input, float* real, float* imaginary) noexcept;

    void inverse (const float* real, const float* imaginary, float* output, float scale) noexcept;

    /** inverse() for an overlap-add, with no pass over the whole transform after it: firstHalf
        gets its first n/2 samples plus addend's, secondHalf the other n/2. */
    void inverseAdding (const float* real, const float* imaginary, float scale, const float* addend, float* firstHalf, float* secondHalf) noexcept;

    /** RealDFT::convolveBlock(): the forward's separating pass, the product and the inverse's
        combining pass run as one, on values in registers up to n = 256 and in one pass over
        memory above. */
    void convolveBlock (const float* input, const PackedBlockSpectra<float>& spectra, float scale, const float* addend, float* firstHalf, float* secondHalf) noexcept;

    // The transform as passes over the buffers, each made of groups that do not depend on each
    // other, so that a caller can spread one transform over many calls: from slicedSmallestSize on.
    // Forward, the first pass reads the input (and only it: it copies the sample pairs, so it
    // takes little) and the last writes the spectrum; inverse, the first reads the spectrum and
    // the last writes the samples. Every group of every pass of one direction in order gives what
    // forward(), forwardZeroPadded() or inverse() gives; in between, nothing else may run on this
    // object, as it keeps the work in progress.
    static constexpr std::size_t slicedSmallestSize = 512;

    /** Passes of a direction; 0 below slicedSmallestSize. */
    int getPassCount (bool inverse) const noexcept;

    std::size_t getGroupCount (int pass, bool inverse) const noexcept;

    /** The estimated work of one group of a pass in flops: its time, at the rate this code
        reaches, so that it weighs fairly against other work counted in flops. */
    double getGroupCost (int pass, bool inverse) const noexcept;

    /** Groups first .. end - 1 of a forward pass; with zeroPadded, input's second half is taken
        as zero and not read. */
    void forwardGroups (int pass, std::size_t first, std::size_t end, const float* input, bool zeroPadded, float* real, float* imaginary) noexcept;

    void inverseGroups (int pass, std::size_t first, std::size_t end, const float* real, const float* imaginary, float* output, float scale) noexcept;

private:
    void separateGroups (const float* zr, const float* zi, float* real, float* imaginary, std::size_t first, std::size_t end) noexcept;
    void combineGroups (const float* real, const float* imaginary, float scale, std::size_t first, std::size_t end) noexcept;

    template <typename Destination>
    void inverseTo (const float* real, const float* imaginary, Destination output, float scale) noexcept;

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

    // The tables of this length, shared; their arrays are read through the pointers below.
    struct Tables;
    std::shared_ptr<const Tables> tables;
    const float* firstTwiddles = nullptr;
    const float* wideTwiddles = nullptr;
    const float* registerTwiddles = nullptr;
    const float* cosines = nullptr;   // cos and -sin of 2 pi k / n for the separating pass
    const float* sines = nullptr;
};
