#pragma once

#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SplitComplexBuffer.h"

/**
    The complex multiply-accumulates of the FFT convolver: its hot loops for long responses.

    They work on packed spectra of n bins: bins 1 .. n-1 are complex, and bin 0 carries the two
    real bins, DC in its real part and the Nyquist bin n in its imaginary part (both of which a
    real signal's spectrum has with a zero imaginary part). Packing keeps every spectrum a whole
    number of vectors, which matters most where short blocks meet long responses. pack() and
    unpack() convert from and to the ordinary n + 1 bins.

    The fastest path this processor runs (AVX-512, else AVX2 with FMA) is chosen at first use,
    with the SSE2 path every x86-64 has as the fallback; the paths differ only by float rounding.
    Each keeps a chunk of bins in registers over all partitions and stores it once.
*/
class SpectrumMultiplyAccumulate
{
public:
    enum class Path
    {
        baseline,
        avx2,
        avx512
    };

    static Path fastestPath() noexcept;
    static bool isSupported (Path path) noexcept;

    /** Moves the Nyquist bin of an ordinary spectrum of bins + 1 values into bin 0. */
    static void pack (SplitComplexBuffer& spectrum, int bins) noexcept;
    static void pack (float* real, float* imaginary, int bins) noexcept;

    /** Turns a packed spectrum back into an ordinary one of bins + 1 values. */
    static void unpack (SplitComplexBuffer& spectrum, int bins) noexcept;

    /** sum = the sum over i = first .. P - 1 of responses[i] times inputs[(newest + i) mod P], with P
        the partition count of both; zero when first is P. First 0 takes every partition, first 1
        the older ones. The responses are chunk-major, the inputs in either layout. The sum must
        hold the bins rounded up to whole chunks of 16. */
    static void sumPartitions (SplitComplexBuffer& sum,
                               const PartitionedSpectra& responses,
                               const PartitionedSpectra& inputs,
                               int newest,
                               int first,
                               Path path = fastestPath()) noexcept;

    /** The same for chunks firstChunk .. endChunk - 1 of 16 bins only, so that a long sum can be
        spread over several calls. */
    static void sumPartitionChunks (SplitComplexBuffer& sum,
                                    const PartitionedSpectra& responses,
                                    const PartitionedSpectra& inputs,
                                    int newest,
                                    int first,
                                    int firstChunk,
                                    int endChunk,
                                    Path path = fastestPath()) noexcept;

    /** The parts of the next two blocks' sums that are known already, for chunks firstChunk ..
        endChunk - 1: with newest the slot of this block's input and P >= 2, next is what
        sumPartitionChunks() gives from partition 2 on once the ring has moved on by one block
        (newest one slot back), afterNext the same once it has moved on by two. Each input and
        response chunk serves both, so a ring too large for the nearest cache is read half as
        often when every block computes half of the chunks of both. */
    static void sumTwoAhead (SplitComplexBuffer& next,
                             SplitComplexBuffer& afterNext,
                             const PartitionedSpectra& responses,
                             const PartitionedSpectra& inputs,
                             int newest,
                             int firstChunk,
                             int endChunk,
                             Path path = fastestPath()) noexcept;

    /** output = sum + a times b, all packed spectra of the given bins; output may be sum. */
    static void addProduct (SplitComplexBuffer& output,
                            const SplitComplexBuffer& sum,
                            const SplitComplexBuffer& a,
                            const SplitComplexBuffer& b,
                            int bins,
                            Path path = fastestPath()) noexcept;

    /** output = sum + a times b + c times d, with c as split arrays: the two newest products of a
        block whose older partitions were summed ahead, in one pass. */
    static void addTwoProducts (SplitComplexBuffer& output,
                                const SplitComplexBuffer& sum,
                                const SplitComplexBuffer& a,
                                const SplitComplexBuffer& b,
                                const float* cReal,
                                const float* cImaginary,
                                const SplitComplexBuffer& d,
                                int bins,
                                Path path = fastestPath()) noexcept;

    /** The same with a as split arrays, such as a slot of a ring of input spectra. Output may be sum. */
    static void addProduct (SplitComplexBuffer& output,
                            const SplitComplexBuffer& sum,
                            const float* aReal,
                            const float* aImaginary,
                            const SplitComplexBuffer& b,
                            int bins,
                            Path path = fastestPath()) noexcept;
};
