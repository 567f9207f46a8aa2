#pragma once

#include "dsp/convolution/SplitComplexBuffer.h"

/**
    The complex multiply-accumulates of the FFT convolver: its hot loops for long responses.

    Each operation runs over the padded size of the buffers (the padding is zero, so it adds
    nothing); every buffer passed must have the same size. The fastest path this processor runs
    (AVX2 with FMA) is chosen at first use, with the SSE2 path every x86-64 has as the fallback;
    the paths differ only by float rounding.
*/
class SpectrumMultiplyAccumulate
{
public:
    enum class Path
    {
        baseline,
        avx2
    };

    static Path fastestPath() noexcept;
    static bool isSupported (Path path) noexcept;

    /** sum = the sum over i = 1 .. count - 1 of responses[i] times inputs[(newest + i) mod count];
        zero when count is 1. */
    static void sumOlderPartitions (SplitComplexBuffer& sum,
                                    const SplitComplexBuffer* responses,
                                    const SplitComplexBuffer* inputs,
                                    int count,
                                    int newest,
                                    Path path = fastestPath()) noexcept;

    /** output = sum + a times b. */
    static void addProduct (SplitComplexBuffer& output,
                            const SplitComplexBuffer& sum,
                            const SplitComplexBuffer& a,
                            const SplitComplexBuffer& b,
                            Path path = fastestPath()) noexcept;
};
