#pragma once

#include "platform/memory/AlignedMemory.h"

/**
    The first samples of a response run as a direct-form filter, for a convolver whose small calls
    would otherwise each pay for two transforms and a sum over many small partitions. The
    convolver then partitions the rest of the response in blocks of the filter's length: the
    rest's output for a block is made once the block before it is whole, and the filter covers
    the samples the rest cannot reach in time.

    The filter keeps the current block after the filter's length less one of earlier samples, so
    that a whole block lies in one piece for the convolver to transform.

    @code
        filter.prepare (response, length, 32);                    // main thread
        filter.process (input, played + fill, output, fill, n);   // audio thread
        if (fill + n == filter.getLength())
        {
            rest.process (filter.block(), played, filter.getLength());
            filter.blockDone();
        }
    @endcode
*/
class DirectHeadFilter
{
public:
    /** Takes the response's first taps samples (zeros past its length) with an empty history;
        taps, a multiple of four, is the block length too. Allocates. */
    void prepare (const float* response, int length, int taps);

    /** The taps, which is also the length of a block; 0 before prepare(). */
    int getLength() const noexcept { return taps; }

    /** output[i] = added[i] + the filter's output for input[i], placed at position + i of the
        current block, for i < count; position + count at most getLength(). output may be added or
        input. */
    void process (const float* input, const float* added, float* output, int position, int count) noexcept;

    /** The current block's samples, whole once process() has reached the block's end. */
    const float* block() const noexcept { return line.get() + taps - 1; }

    /** Keeps the block's last samples as the next block's history. */
    void blockDone() noexcept;

    /** Forgets all input. */
    void reset() noexcept;

    /** process() on the named instructions, for tests that hold each path to the plain sum. */
    enum class Path
    {
        sse2,
        avx2Fma,
        avx512
    };
    void process (const float* input, const float* added, float* output, int position, int count, Path path) noexcept;
    static bool canRun (Path path) noexcept;

private:
    int taps = 0;
    AlignedArray<float> reversed;   // the taps last to first, so that an output reads its input forwards
    AlignedArray<float> line;       // taps - 1 earlier samples, then the current block
    Path bestPath = Path::sse2;
};
