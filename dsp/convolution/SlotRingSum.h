#pragma once

#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SplitComplexBuffer.h"

/**
    The sum over partitions of a ring of input spectra in slots whose spectra are a few chunks of
    16 bins long: the head of a convolver at blocks of 16-128 samples, where a response of a few
    hundred to two thousand samples makes 3-64 partitions.

    SpectrumMultiplyAccumulate::sumPartitions() walks such a ring a chunk at a time, finding every
    partition's slot again for each chunk. Here the walk goes partition by partition and keeps up
    to four chunks of the sum in registers, so each slot is found once per four chunks and read
    straight through: a convolver's whole block at 3-64 partitions of 32-64 bins takes 0.88-0.95
    of its time with the general sum, at 16 partitions of 128 bins 0.92-0.97.

    AVX-512 only: serves() says where it runs; elsewhere the caller keeps the general sum.
*/
class SlotRingSum
{
public:
    /** Chunks of 16 bins at most that a spectrum may have here. */
    static constexpr int mostChunks = 8;

    /** True where sum() serves these spectra on this processor: inputs in slots of at most
        mostChunks chunks. */
    static bool serves (const PartitionedSpectra& inputs) noexcept;

    /** What SpectrumMultiplyAccumulate::sumPartitions() gives: the sum over i = first .. P - 1 of
        responses[i] times inputs[(newest + i) mod P], packed; zero where first is P. The sum
        must hold the bins rounded up to whole chunks. */
    static void sum (SplitComplexBuffer& sum, const PartitionedSpectra& responses, const PartitionedSpectra& inputs, int newest, int first) noexcept;
};
