#include "dsp/convolution/DirectHeadFilter.h"

#include "platform/processor/ProcessorPaths.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Vectors of the compiler's own: one kernel serves every width, compiled for the instructions
    // of the function it is inlined into (the file contracts products and sums where those have
    // fused multiply-adds).
    typedef float Floats4 __attribute__ ((vector_size (16)));
    typedef float Floats8 __attribute__ ((vector_size (32)));
    typedef float Floats16 __attribute__ ((vector_size (64)));

    // Vectors pass by reference: by value they would take the calling convention of the
    // instructions this file is built for rather than of the kernel that inlines them.
    template <typename Vector>
    [[gnu::always_inline]] inline void addProduct (Vector& sum, float tap, const float* from) noexcept
    {
        Vector values;
        std::memcpy (&values, from, sizeof (Vector));
        sum += tap * values;
    }

    /** to = from plus the sum of the four partial sums, in that order of additions. */
    template <typename Vector>
    [[gnu::always_inline]] inline void storeSum (float* to, const float* from, const Vector (&sums)[4]) noexcept
    {
        Vector values;
        std::memcpy (&values, from, sizeof (Vector));
        values += (sums[0] + sums[1]) + (sums[2] + sums[3]);
        std::memcpy (to, &values, sizeof (Vector));
    }

    template <typename Vector>
    void filterRest (const float* x, const float* reversed, int taps, const float* added, float* output, int count) noexcept;

    /** output[i] = added[i] + sum over m of reversed[m] * x[i + m]. Two vectors of outputs at a time,
        each over four partial sums of every fourth tap: eight independent chains keep both
        multiply-add units busy. taps is a multiple of four. */
    template <typename Vector>
    [[gnu::always_inline]] inline void filterWith (const float* x, const float* reversed, int taps, const float* added, float* output,
                                                   int count) noexcept
    {
        constexpr int width = static_cast<int> (sizeof (Vector) / sizeof (float));
        int i = 0;
        for (; i + 2 * width <= count; i += 2 * width)
        {
            Vector low[4] = {}, high[4] = {};
            const float* in = x + i;
            for (int m = 0; m < taps; m += 4)
            {
                for (int j = 0; j < 4; ++j)
                {
                    addProduct (low[j], reversed[m + j], in + m + j);
                    addProduct (high[j], reversed[m + j], in + m + j + width);
                }
            }
            storeSum (output + i, added + i, low);
            storeSum (output + i + width, added + i + width, high);
        }

        for (; i + width <= count; i += width)
        {
            Vector sums[4] = {};
            for (int m = 0; m < taps; m += 4)
                for (int j = 0; j < 4; ++j)
                    addProduct (sums[j], reversed[m + j], x + i + m + j);
            storeSum (output + i, added + i, sums);
        }

        // Fewer outputs than a vector holds (blocks of a few samples) take narrower vectors.
        if (i < count)
            filterRest<Vector> (x + i, reversed, taps, added + i, output + i, count - i);
    }

    template <typename Vector>
    [[gnu::always_inline]] inline void filterRest (const float* x, const float* reversed, int taps, const float* added, float* output,
                                                   int count) noexcept
    {
        if constexpr (sizeof (Vector) > sizeof (Floats4))
        {
            typedef float Half __attribute__ ((vector_size (sizeof (Vector) / 2)));
            filterWith<Half> (x, reversed, taps, added, output, count);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                float sums[4] = {};
                for (int m = 0; m < taps; m += 4)
                    for (int j = 0; j < 4; ++j)
                        sums[j] += reversed[m + j] * x[i + m + j];
                output[i] = added[i] + ((sums[0] + sums[1]) + (sums[2] + sums[3]));
            }
        }
    }

    void filterSse2 (const float* x, const float* reversed, int taps, const float* added, float* output, int count) noexcept
    {
        filterWith<Floats4> (x, reversed, taps, added, output, count);
    }

    __attribute__ ((target ("avx2,fma")))
    void filterAvx2Fma (const float* x, const float* reversed, int taps, const float* added, float* output, int count) noexcept
    {
        filterWith<Floats8> (x, reversed, taps, added, output, count);
    }

    __attribute__ ((target ("avx512f")))
    void filterAvx512 (const float* x, const float* reversed, int taps, const float* added, float* output, int count) noexcept
    {
        filterWith<Floats16> (x, reversed, taps, added, output, count);
    }
}

bool DirectHeadFilter::canRun (Path path) noexcept
{
    switch (path)
    {
        case Path::avx512: return ProcessorPaths::canRun (ProcessorPath::avx512);
        case Path::avx2Fma: return ProcessorPaths::canRun (ProcessorPath::avx2Fma);
        case Path::sse2: break;
    }
    return true;
}

void DirectHeadFilter::prepare (const float* response, int length, int tapCount)
{
    taps = tapCount;
    reversed = allocateAligned<float> (static_cast<std::size_t> (taps));
    for (int k = 0; k < std::min (length, taps); ++k)
        reversed[static_cast<std::size_t> (taps - 1 - k)] = response[k];
    line = allocateAligned<float> (static_cast<std::size_t> (2 * taps - 1));
    bestPath = canRun (Path::avx512) ? Path::avx512 : canRun (Path::avx2Fma) ? Path::avx2Fma : Path::sse2;
}

void DirectHeadFilter::process (const float* input, const float* added, float* output, int position, int count) noexcept
{
    process (input, added, output, position, count, bestPath);
}

void DirectHeadFilter::process (const float* input, const float* added, float* output, int position, int count, Path path) noexcept
{
    if (count <= 0)
        return;
    float* current = line.get() + taps - 1 + position;
    std::memmove (current, input, static_cast<std::size_t> (count) * sizeof (float));

    // Output i reads the taps - 1 samples before it and itself: from position i of the line on.
    const float* x = line.get() + position;
    switch (path)
    {
        case Path::avx512: filterAvx512 (x, reversed.get(), taps, added, output, count); break;
        case Path::avx2Fma: filterAvx2Fma (x, reversed.get(), taps, added, output, count); break;
        case Path::sse2: filterSse2 (x, reversed.get(), taps, added, output, count); break;
    }
}

void DirectHeadFilter::blockDone() noexcept
{
    std::memmove (line.get(), line.get() + taps, static_cast<std::size_t> (taps - 1) * sizeof (float));
}

void DirectHeadFilter::reset() noexcept
{
    if (line != nullptr)
        std::memset (line.get(), 0, static_cast<std::size_t> (2 * taps - 1) * sizeof (float));
}
