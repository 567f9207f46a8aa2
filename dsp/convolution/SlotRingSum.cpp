#include "dsp/convolution/SlotRingSum.h"

#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include <immintrin.h>

#include <algorithm>

namespace
{
    constexpr int chunkBins = PartitionedSpectra::chunkBins;
    constexpr int chunkValues = PartitionedSpectra::chunkValues;
    constexpr int walkedChunks = 4;   // 16 sums in registers, beside the four values each product loads

    /** Where the kernel reads: chunk c of response partition p at responses + c responseStride +
        p chunkValues (chunk-major), chunk c of slot s at inputs + s slotStride + c chunkBins. */
    struct Walk
    {
        const float* responses;
        std::size_t responseStride;
        const float* inputs;
        std::size_t slotStride, imaginaryOffset;
        int partitions, newest, first;
    };

    /** Each chunk keeps the two real and the two imaginary products apart, so that no partition
        waits on the one before it, and lane 0 of chunk 0 ends with the two real sums a packed bin 0
        needs. */
    template <int chunks>
    __attribute__ ((target ("avx512f")))
    void sumSlots (const Walk walk, float* sumReal, float* sumImaginary, bool holdsBinZero) noexcept
    {
        __m512 realA[chunks], realB[chunks], imaginaryA[chunks], imaginaryB[chunks];
        #pragma GCC unroll 4
        for (int c = 0; c < chunks; ++c)
            realA[c] = realB[c] = imaginaryA[c] = imaginaryB[c] = _mm512_setzero_ps();

        const std::size_t responseStride = walk.responseStride, slotStride = walk.slotStride, imaginaryOffset = walk.imaginaryOffset;
        int slot = walk.newest + walk.first < walk.partitions ? walk.newest + walk.first : walk.newest + walk.first - walk.partitions;
        for (int i = walk.first; i < walk.partitions;)
        {
            // The slots follow one another up to the ring's end, then go on from its start.
            const int run = std::min (walk.partitions - i, walk.partitions - slot);
            const float* response = walk.responses + static_cast<std::size_t> (i) * chunkValues;
            const float* input = walk.inputs + static_cast<std::size_t> (slot) * slotStride;
            for (const float* end = response + static_cast<std::size_t> (run) * chunkValues; response != end; response += chunkValues, input += slotStride)
            {
                #pragma GCC unroll 4
                for (int c = 0; c < chunks; ++c)
                {
                    __m512 hr = _mm512_load_ps (response + c * responseStride), hi = _mm512_load_ps (response + c * responseStride + chunkBins);
                    __m512 xr = _mm512_load_ps (input + c * chunkBins), xi = _mm512_load_ps (input + imaginaryOffset + c * chunkBins);

                    // Each value serves two products: held in a register, it is loaded once.
                    __asm__ ("" : "+v"(hr), "+v"(hi), "+v"(xr), "+v"(xi));
                    realA[c] = _mm512_fmadd_ps (hr, xr, realA[c]);
                    realB[c] = _mm512_fmadd_ps (hi, xi, realB[c]);
                    imaginaryA[c] = _mm512_fmadd_ps (hr, xi, imaginaryA[c]);
                    imaginaryB[c] = _mm512_fmadd_ps (hi, xr, imaginaryB[c]);
                }
            }
            i += run;
            slot = 0;
        }

        #pragma GCC unroll 4
        for (int c = 0; c < chunks; ++c)
        {
            _mm512_store_ps (sumReal + c * chunkBins, _mm512_sub_ps (realA[c], realB[c]));
            _mm512_store_ps (sumImaginary + c * chunkBins, _mm512_add_ps (imaginaryA[c], imaginaryB[c]));
        }
        if (holdsBinZero)
        {
            sumReal[0] = _mm512_cvtss_f32 (realA[0]);
            sumImaginary[0] = _mm512_cvtss_f32 (realB[0]);
        }
    }
}

bool SlotRingSum::serves (const PartitionedSpectra& inputs) noexcept
{
    return SpectrumMultiplyAccumulate::fastestPath() == SpectrumMultiplyAccumulate::Path::avx512
        && inputs.getLayout() == PartitionedSpectra::Layout::slots && inputs.getChunkCount() >= 1 && inputs.getChunkCount() <= mostChunks;
}

void SlotRingSum::sum (SplitComplexBuffer& sum, const PartitionedSpectra& responses, const PartitionedSpectra& inputs, int newest, int first) noexcept
{
    // The chunks in walks of at most four, each with its sums in registers.
    for (int firstChunk = 0; firstChunk < inputs.getChunkCount(); firstChunk += walkedChunks)
    {
        const Walk walk { responses.chunk (firstChunk, 0), responses.getChunkStride(), inputs.chunk (firstChunk, 0), inputs.getPartitionStride(),
                          inputs.getImaginaryOffset(), responses.getPartitionCount(), newest, first };
        float* real = sum.real() + firstChunk * chunkBins;
        float* imaginary = sum.imaginary() + firstChunk * chunkBins;
        switch (std::min (walkedChunks, inputs.getChunkCount() - firstChunk))
        {
            case 1: sumSlots<1> (walk, real, imaginary, firstChunk == 0); break;
            case 2: sumSlots<2> (walk, real, imaginary, firstChunk == 0); break;
            case 3: sumSlots<3> (walk, real, imaginary, firstChunk == 0); break;
            default: sumSlots<4> (walk, real, imaginary, firstChunk == 0); break;
        }
    }
}
