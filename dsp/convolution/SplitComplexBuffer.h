#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/SpectrumMemoryPool.h"
#include "platform/memory/AlignedMemory.h"

/**
    A spectrum as two aligned float arrays, real and imaginary parts, so that vector code
    multiplies many bins at a time.

    Each array is allocated in whole cache lines; the values past getSize() up to
    getPaddedSize() are always zero, so loops may run over the padded size without a tail.
*/
class SplitComplexBuffer : private Uncopyable
{
public:
    SplitComplexBuffer() = default;

    /** Keeps the first min(old, new) values, zeroes the rest; size 0 releases the arrays. */
    void resize (int newSize);

    /** Sets every value to zero. */
    void clear() noexcept;

    /** Exchanges the arrays and sizes of two buffers; allocates nothing. */
    void swap (SplitComplexBuffer& other) noexcept;

    int getSize() const noexcept { return size; }
    int getPaddedSize() const noexcept { return paddedSize; }

    float* real() noexcept { return realValues.get(); }
    float* imaginary() noexcept { return imaginaryValues.get(); }
    const float* real() const noexcept { return realValues.get(); }
    const float* imaginary() const noexcept { return imaginaryValues.get(); }

private:
    SpectrumMemoryPool::Block realValues, imaginaryValues;   // large ones kept for the next buffers once freed
    int size = 0;
    int paddedSize = 0;
};
