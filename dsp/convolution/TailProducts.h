#pragma once

#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"
#include "dsp/convolution/SplitComplexBuffer.h"

/**
    The multiply-accumulates of a tail segment over its chunk-major rings of packed spectra
    (see SpectrumMultiplyAccumulate for the packing), in ranges of chunks so that a sum can be
    spread over several blocks.

    A tail's far sums outgrow the first-level cache and are bound by how fast the spectra stream
    in, not by the products: farPair() builds the sums of two consecutive input blocks in one walk,
    so every response and input chunk is read once for both, and nearSum() starts from the far
    sum instead of adding it in a pass of its own.

    Input slot of partition p is (newest + p) mod P, P the partition count of both rings; the sums
    must hold the bins rounded up to whole chunks of 16.
*/
struct TailProducts
{
    using Path = SpectrumMultiplyAccumulate::Path;

    /** sum = start + the sum over p = first .. end - 1 of responses[p] times inputs[slot of p];
        start may be null for zero. */
    static void nearSum (SplitComplexBuffer& sum, const SplitComplexBuffer* start,
                         const PartitionedSpectra& responses, const PartitionedSpectra& inputs,
                         int newest, int first, int end, int firstChunk, int endChunk,
                         Path path = SpectrumMultiplyAccumulate::fastestPath()) noexcept;

    /** sum = the sum over p = first .. end - 1 of responses[p] times inputs[slot of p], and next the
        same with every input one slot earlier (the input block after); onTop adds both to what the
        sums hold, so that a long walk can be cut into ranges of partitions. */
    static void farPair (SplitComplexBuffer& sum, SplitComplexBuffer& next,
                         const PartitionedSpectra& responses, const PartitionedSpectra& inputs,
                         int newest, int first, int end, bool onTop, int firstChunk, int endChunk,
                         Path path = SpectrumMultiplyAccumulate::fastestPath()) noexcept;
};
