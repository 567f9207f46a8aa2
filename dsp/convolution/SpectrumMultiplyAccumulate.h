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

    The fastest path this processor runs (AVX-512, else AVX2 with FMA, as ProcessorPaths answers) is
    taken, with the SSE2 path every x86-64 has as the fallback; the paths differ only by float rounding.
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

    /** The most blocks sumAhead() works ahead for. */
    static constexpr int mostBlocksAhead = 4;

    /** The parts of the next L = blocks blocks' sums that are known already (2 <= L <=
        mostBlocksAhead, L < P), for chunks firstChunk .. endChunk - 1: with newest the slot of
        this block's input, sums[s] is what sumPartitionChunks() gives from partition s + 1 on once
        the ring has moved on by s + 1 blocks (newest s + 1 slots back). Each input chunk and each
        response chunk, once loaded, serves all L sums, so a ring too large for the nearest cache
        is read 1/L as often when every block computes a share of 1/L of the chunks of each. */
    static void sumAhead (SplitComplexBuffer* const* sums,
                          int blocks,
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

    /** A packed spectrum wherever it lies: two arrays, or the chunks of one partition of a
        chunk-major PartitionedSpectra, whose chunk c starts chunkStride * c values on. */
    struct Split
    {
        const float* real;
        const float* imaginary;
        std::size_t chunkStride = PartitionedSpectra::chunkBins;
    };

    /** One partition of chunk-major spectra, where it lies. */
    static Split partitionOf (const PartitionedSpectra& spectra, int partition) noexcept
    {
        const float* real = spectra.chunk (0, partition);
        return { real, real + spectra.getImaginaryOffset(), spectra.getChunkStride() };
    }

    /** A run of chunks of 16 bins and how many products addProductsToChunks() adds there. */
    struct ChunkProducts
    {
        int firstChunk, endChunk, count;
    };

    /** output = sum + the sum over i < count of a[i] times b[i] in each of some runs of chunks that
        do not overlap, each run with its own count (at most mostBlocksAhead): the newest products of
        a block whose older partitions were summed ahead, in one pass, as each share of that sum
        lacks more of them the earlier it was made. The output outside the runs is left as it is;
        output may be sum. */
    static void addProductsToChunks (SplitComplexBuffer& output,
                                     const SplitComplexBuffer& sum,
                                     const Split* a,
                                     const Split* b,
                                     const ChunkProducts* ranges,
                                     int rangeCount,
                                     Path path = fastestPath()) noexcept;

    /** The same, storing a[0] into one partition of a ring on the way, as PartitionedSpectra::store()
        does: a block's new spectrum goes into a chunk-major ring in the pass that reads it for its
        products. a[0] must be two arrays; it is stored at least in every chunk of the runs. */
    static void addProductsToChunksAndStore (SplitComplexBuffer& output,
                                             const SplitComplexBuffer& sum,
                                             const Split* a,
                                             const Split* b,
                                             const ChunkProducts* ranges,
                                             int rangeCount,
                                             PartitionedSpectra& ring,
                                             int partition,
                                             Path path = fastestPath()) noexcept;

    /** The same with a as split arrays, such as a slot of a ring of input spectra. Output may be sum. */
    static void addProduct (SplitComplexBuffer& output,
                            const SplitComplexBuffer& sum,
                            const float* aReal,
                            const float* aImaginary,
                            const SplitComplexBuffer& b,
                            int bins,
                            Path path = fastestPath()) noexcept;

    /** A block's last share of its sum made ahead finished, and the next L = blocks blocks' shares
        made, for chunks firstChunk .. endChunk - 1 in one walk: output = sum + the products of
        partitions 0 .. L - 1 with inputs 0 .. L - 1 there (newestInput, then the ring's slots after
        newest), newestInput stored into slot newest of the chunk-major ring, then what sumAhead()
        gives. Output may be neither sum nor one of the sums ahead. */
    static void finishAndSumAhead (SplitComplexBuffer& output,
                                   const SplitComplexBuffer& sum,
                                   Split newestInput,
                                   SplitComplexBuffer* const* sums,
                                   int blocks,
                                   const PartitionedSpectra& responses,
                                   PartitionedSpectra& inputs,
                                   int newest,
                                   int firstChunk,
                                   int endChunk,
                                   Path path = fastestPath()) noexcept;
};
