#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/BaseFFTProcessor.h"
#include "platform/fft/RealDFT.h"
#include "platform/memory/AlignedMemory.h"

/**
    The real FFT processor of the DSP library, on the platform's real DFT: float data is
    transformed in single precision, double data in double precision.

    Besides the operations of BaseFFTProcessor it offers the inverse of the interleaved layout.
    setSize() prepares the transforms and belongs on the main thread; the transforms allocate
    nothing. Buffers aligned to 64 bytes take the fastest path.

    @code
        OouraFFTProcessor fft (256);
        fft.forwardSplit (samples, real, imaginary);
        fft.inverseSplit (samples, real, imaginary);   // samples are back
    @endcode
*/
class OouraFFTProcessor : public BaseFFTProcessor, private Uncopyable
{
public:
    OouraFFTProcessor() = default;
    explicit OouraFFTProcessor (std::size_t n);
    ~OouraFFTProcessor() override = default;

    void setSize (std::size_t n) override;
    std::size_t getSize() const noexcept { return size; }

    /** As setSize(), but only the float transforms are prepared, for users of floats alone:
        double data then gives nothing, as before any size is set. The double ones are FFTW's,
        whose first plan in a process takes milliseconds. */
    void setSizeForFloats (std::size_t n);

    void forwardInPlace (float* data) override;
    void forward (const float* input, float* output) override;
    void forwardSplit (const float* input, float* real, float* imaginary) override;
    void inverseSplit (float* output, const float* real, const float* imaginary) override;

    void forwardInPlace (double* data) override;
    void forward (const double* input, double* output) override;
    void forwardSplit (const double* input, double* real, double* imaginary) override;
    void inverseSplit (double* output, const double* real, const double* imaginary) override;

    /** The split spectrum of n/2 input samples followed by n/2 zeros, as forwardSplit() gives it
        for such a block; only the n/2 samples are read and the zeros' work is skipped. */
    void forwardSplitZeroPadded (const float* input, float* real, float* imaginary);

    /** inverseSplit() for an overlap-add: firstHalf gets the first n/2 samples plus addend's,
        secondHalf the other n/2, with no pass over the whole transform where the platform can. */
    void inverseSplitAdding (const float* real, const float* imaginary, const float* addend, float* firstHalf, float* secondHalf);

    /** A convolver's whole block in one call on packed spectra, as RealDFT::convolveBlock() does it:
        the newest block's spectrum stored, times the response, plus the older sum, inverted for an
        overlap-add, with the passes fused where the platform can. */
    void convolveBlock (const float* input, const PackedBlockSpectra<float>& spectra, const float* addend, float* firstHalf, float* secondHalf);

    /** True where convolveBlock() fuses its passes on this processor (RealDFT::fusesBlockPasses()). */
    bool fusesBlockPasses() const noexcept;

    /** Reads an interleaved spectrum of n + 2 values and writes the n samples over it. */
    void inverseInPlace (float* data);
    void inverse (float* output, const float* input);
    void inverseInPlace (double* data);
    void inverse (double* output, const double* input);

private:
    void prepare (std::size_t n, bool withDoubles);

    template <typename Sample> struct Workspace
    {
        RealDFT<Sample> transform;
        AlignedArray<Sample> real, imaginary;   // the split form of interleaved spectra
    };

    template <typename Sample> Workspace<Sample>& workspace() noexcept;
    template <typename Sample> void forwardInterleaved (const Sample* input, Sample* output);
    template <typename Sample> void inverseInterleaved (Sample* output, const Sample* input);

    std::size_t size = 0;
    bool doublesReady = false;
    float scale = 0.0f;   // 1/n: the platform's inverse returns n times the signal
    Workspace<float> floats;
    Workspace<double> doubles;
};
