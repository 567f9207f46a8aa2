#pragma once

#include <memory>
#include <vector>

/**
    The plain way to convolve without latency: uniform partitions of the block
    size, FFTW's real transforms with measured plans, one multiply-accumulate loop over interleaved
    complex spectra. The benchmark's yardstick, built twice from one source: once with AVX2 and FMA
    at -O3, as someone writing it today would ship it, and once for the baseline x86-64.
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
