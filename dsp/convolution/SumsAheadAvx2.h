#pragma once

#include "dsp/convolution/SplitComplexBuffer.h"

#include <cstddef>

/**
    The AVX2 walks of SpectrumMultiplyAccumulate::sumAhead() and finishAndSumAhead() over a
    chunk-major ring, for 2 to 4 blocks ahead and more partitions than blocks. They take the public
    calls' arguments as pointers: the responses and inputs at chunk 0 of partition 0, the newest
    input and the sum to finish as arrays. The finish leaves bin 0 of the output to its caller.
*/
namespace SumsAheadAvx2
{
    using SumAhead = void (*) (const float* responses, const float* inputs, std::size_t chunkStride, int partitions, int newest,
                               SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept;

    using FinishAndSumAhead = void (*) (const float* responses, float* inputs, std::size_t chunkStride, int partitions, int newest,
                                        const float* newestReal, const float* newestImaginary, const float* sumReal, const float* sumImaginary,
                                        float* outReal, float* outImaginary, SplitComplexBuffer* const* sums, int firstChunk, int endChunk) noexcept;

    /** The walk for so many blocks ahead. */
    SumAhead sumAhead (int blocks) noexcept;
    FinishAndSumAhead finishAndSumAhead (int blocks) noexcept;
}
