#pragma once

#include "platform/fft/RealDFT.h"
#include "platform/memory/AlignedMemory.h"

#include <cstddef>
#include <memory>

/**
    A real DFT whose work comes in many small slices of about equal cost, so that one large
    transform can be spread over many short audio callbacks instead of stalling one of them.

    The transform of n samples runs as a complex transform of the n/2 sample pairs plus the pass
    that separates the two halves. Where Avx512RealFFT serves the length, its passes are cut into
    runs of their independent groups, of about equal estimated cost; elsewhere the transform is
    split four ways for FFTW (columns, twiddles with rows, the separating pass), each step cut
    into slices that FFTW or a short loop does in one go. Running every slice of a direction in
    order, one or a few per call, gives the same spectrum as RealDFT within float rounding; the
    object keeps the work in progress, so one transform must finish before the next one starts.

    setSize() plans the transforms and belongs on the main thread; slices allocate nothing.

    @code
        SlicedRealDFT dft;
        dft.setSize (4096, 32);
        for (int s = 0; s < dft.getSliceCount(); ++s)   // spread over many calls
            dft.forwardSlice (s, samples, real, imaginary);
    @endcode
*/
class SlicedRealDFT
{
public:
    SlicedRealDFT();
    ~SlicedRealDFT();

    SlicedRealDFT (const SlicedRealDFT&) = delete;
    SlicedRealDFT& operator= (const SlicedRealDFT&) = delete;

    using Path = RealDFT<float>::Path;

    /** Prepares for length n, a power of two of at least 16, in about the given number of slices
        of each direction, rounded down to a power of two: from 2 to n/128 on our own code, which
        serves n = 1024 to Avx512RealFFT::largestSize, and on FFTW's from 4, for its four steps,
        to about 4 sqrt(n/2). False when it cannot, or when the path forced cannot serve n. */
    bool setSize (std::size_t n, int slices, Path path = Path::fastest);
    std::size_t getSize() const noexcept { return size; }

    /** Whether this processor runs length n on our own passes, which setSize() prepares at once;
        FFTW's plans are measured the first time a length is seen, for some milliseconds. */
    static bool servesOnOwnPasses (std::size_t n) noexcept;

    /** Slices of each direction; the same count for both. */
    int getSliceCount() const noexcept { return sliceCount; }

    /** The estimated work of one slice of a direction in flops, for spreading slices evenly. */
    double getSliceCost (int slice, bool inverse = false) const noexcept;

    /** One slice of the spectrum of n input samples: n/2 + 1 bins, imaginary[0] and
        imaginary[n/2] exactly 0 once the last slice has run. The input must stay unchanged until
        the first quarter of the slices (the first of two) has run; the outputs are written by
        the last quarter. */
    void forwardSlice (int slice, const float* input, float* real, float* imaginary) noexcept;

    /** The same for n/2 input samples followed by n/2 zeros: only the n/2 samples are read. */
    void forwardZeroPaddedSlice (int slice, const float* input, float* real, float* imaginary) noexcept;

    /** One slice of n samples from n/2 + 1 bins, multiplied by scale. The bins are read by the
        first quarter of the slices, the output written by the last quarter. */
    void inverseSlice (int slice, const float* real, const float* imaginary, float* output, float scale) noexcept;

private:
    struct Plans;
    struct Passes;

    void forwardSliceOf (int slice, const float* input, bool zeroPadded, float* real, float* imaginary) noexcept;

    std::size_t size = 0;
    int sliceCount = 0;
    std::unique_ptr<Plans> plans;     // FFTW's
    std::unique_ptr<Passes> passes;   // ours; when set, it serves instead of the plans
};
