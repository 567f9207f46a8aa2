#pragma once

#include <memory>
#include <vector>

/**
    The plain way to convolve without latency, written with care: uniform partitions of the block
    size, FFTW's real transforms with measured plans, and the spectra of the input ring and of
    the response kept split into real and imaginary arrays, contiguous per partition, so that the
    multiply-accumulate streams them with AVX2 FMA over 8 bins, a chunk of bins held in several
    accumulators over all partitions. The benchmark's yardstick, built twice from one source: once
    with AVX2 and FMA at -O3, as someone writing it today would ship it, and once for the baseline
    x86-64, whose loop the compiler vectorises with SSE.
*/
class UniformFftwReference
{
public:
    virtual ~UniformFftwReference() = default;

    /** Exactly one block of the block size. */
    virtual void process (const float* input, float* output) = 0;
};

std::unique_ptr<UniformFftwReference> makeAvx2UniformFftwReference (const std::vector<float>& response, int blockSize);
std::unique_ptr<UniformFftwReference> makeBaselineUniformFftwReference (const std::vector<float>& response, int blockSize);

/** The largest error of each build's multiply-accumulate against a plain double-precision loop
    over the same interleaved complex values, relative to the largest sum, over rings of several
    sizes read from every position. */
double checkAvx2UniformFftwMultiplyAccumulate();
double checkBaselineUniformFftwMultiplyAccumulate();
