/*
 * Wraps a float and a double real DFT behind one processor. prepare() sizes both transforms and
 * allocates split buffers of n/2 + 1 bins per precision, and every later call works on those. The
 * interleaved calls copy through those buffers, changing the sign of the imaginary parts each way,
 * while the split calls go straight to the platform transform. The double transform is optional:
 * when it was not prepared, every double call returns without writing.
 */
#include "dsp/convolution/OouraFFTProcessor.h"

#include <type_traits>

OouraFFTProcessor::OouraFFTProcessor (std::size_t n)
{
    setSize (n);
}

void OouraFFTProcessor::setSize (std::size_t n)
{
    prepare (n, true);
}

void OouraFFTProcessor::setSizeForFloats (std::size_t n)
{
    prepare (n, false);
}

void OouraFFTProcessor::prepare (std::size_t n, bool withDoubles)
{
    // Reallocates nothing when the size is unchanged and the doubles are either ready or not
    // wanted. For example, setSize (256) followed by setSizeForFloats (256) returns here, and the
    // doubles stay ready.
    if (n == size && (doublesReady || ! withDoubles))
        return;

    // A real transform of n samples has n/2 + 1 distinct bins, so 129 for n = 256.
    const auto bins = n / 2 + 1;
    floats.real = allocateAligned<float> (bins);
    floats.imaginary = allocateAligned<float> (bins);
    // Without doubles, the double buffers are released to empty arrays, so memory from an earlier
    // setSize() is freed.
    doubles.real = withDoubles ? allocateAligned<double> (bins) : AlignedArray<double> {};
    doubles.imaginary = withDoubles ? allocateAligned<double> (bins) : AlignedArray<double> {};

    // Thanks to the short-circuit, the double transform is only sized once the float one has
    // succeeded. Any failure zeroes size, doublesReady and scale together, which turns the
    // interleaved calls into no-ops.
    const bool ready = floats.transform.setSize (n) && (! withDoubles || doubles.transform.setSize (n));
    size = ready ? n : 0;
    doublesReady = ready && withDoubles;
    scale = ready ? 1.0f / static_cast<float> (n) : 0.0f;
}

template <>
OouraFFTProcessor::Workspace<float>& OouraFFTProcessor::workspace<float>() noexcept { return floats; }

template <>
OouraFFTProcessor::Workspace<double>& OouraFFTProcessor::workspace<double>() noexcept { return doubles; }

template <typename Sample>
void OouraFFTProcessor::forwardInterleaved (const Sample* input, Sample* output)
{
    // The double test is decided at compile time, so the float path checks only the size.
    if (size == 0 || (std::is_same_v<Sample, double> && ! doublesReady))
        return;

    auto& work = workspace<Sample>();
    work.transform.forward (input, work.real.get(), work.imaginary.get());

    // The interleaved layout carries +S[k], the negated imaginary part of the usual DFT.
    for (std::size_t k = 0; k <= size / 2; ++k)
    {
        output[2 * k] = work.real[k];
        output[2 * k + 1] = -work.imaginary[k];
    }

    // Bins 0 and n/2 of a real signal have no imaginary part, so their slots are forced to zero.
    // With n = 8 these are output[1] and output[9], out of the n + 2 values written.
    output[1] = 0;
    output[size + 1] = 0;
}

template <typename Sample>
void OouraFFTProcessor::inverseInterleaved (Sample* output, const Sample* input)
{
    if (size == 0 || (std::is_same_v<Sample, double> && ! doublesReady))
        return;

    auto& work = workspace<Sample>();
    for (std::size_t k = 0; k <= size / 2; ++k)
    {
        // Undoes the sign change made by forwardInterleaved(), so the platform's inverse sees its
        // own convention.
        work.real[k] = input[2 * k];
        work.imaginary[k] = -input[2 * k + 1];
    }

    // The 1/n scale is applied inside the inverse, so a forward transform followed by an inverse
    // gives back the input.
    work.transform.inverse (work.real.get(), work.imaginary.get(), output, static_cast<Sample> (scale));
}

// In-place use works because the forward transform fills the workspace completely before anything
// is copied back over the data.
void OouraFFTProcessor::forwardInPlace (float* data)                      { forwardInterleaved (data, data); }
void OouraFFTProcessor::forward (const float* input, float* output)        { forwardInterleaved (input, output); }
void OouraFFTProcessor::forwardInPlace (double* data)                     { forwardInterleaved (data, data); }
void OouraFFTProcessor::forward (const double* input, double* output)     { forwardInterleaved (input, output); }

// Likewise, the inverse reads the whole spectrum into the workspace before it writes any sample.
void OouraFFTProcessor::inverseInPlace (float* data)                      { inverseInterleaved (data, data); }
void OouraFFTProcessor::inverse (float* output, const float* input)       { inverseInterleaved (output, input); }
void OouraFFTProcessor::inverseInPlace (double* data)                     { inverseInterleaved (data, data); }
void OouraFFTProcessor::inverse (double* output, const double* input)     { inverseInterleaved (output, input); }

void OouraFFTProcessor::forwardSplit (const float* input, float* real, float* imaginary)
{
    floats.transform.forward (input, real, imaginary);
}

void OouraFFTProcessor::forwardSplitZeroPadded (const float* input, float* real, float* imaginary)
{
    floats.transform.forwardZeroPadded (input, real, imaginary);
}

void OouraFFTProcessor::forwardSplit (const double* input, double* real, double* imaginary)
{
    // The double buffers and transform exist only after setSize(); setSizeForFloats() leaves them
    // empty.
    if (! doublesReady)
        return;
    doubles.transform.forward (input, real, imaginary);
}

void OouraFFTProcessor::inverseSplit (float* output, const float* real, const float* imaginary)
{
    floats.transform.inverse (real, imaginary, output, scale);
}

void OouraFFTProcessor::inverseSplitAdding (const float* real, const float* imaginary, const float* addend, float* firstHalf, float* secondHalf)
{
    floats.transform.inverseAdding (real, imaginary, scale, addend, firstHalf, secondHalf);
}

void OouraFFTProcessor::convolveBlock (const float* input, const PackedBlockSpectra<float>& spectra, const float* addend, float* firstHalf, float* secondHalf)
{
    floats.transform.convolveBlock (input, spectra, scale, addend, firstHalf, secondHalf);
}

bool OouraFFTProcessor::fusesBlockPasses() const noexcept
{
    return floats.transform.fusesBlockPasses();
}

void OouraFFTProcessor::inverseSplit (double* output, const double* real, const double* imaginary)
{
    if (! doublesReady)
        return;
    doubles.transform.inverse (real, imaginary, output, static_cast<double> (scale));
}
