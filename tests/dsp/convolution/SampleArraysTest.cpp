/*
 * Checks SampleArrays::add against a plain float sum on the default path and, when hasAvx512 says
 * so, on the AVX-512 path. It tries each start offset and count, once into a separate output and
 * once in place over the first operand.
 */
#include "dsp/convolution/SampleArrays.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST (SampleArrays, EveryPathAddsExactlyAtAnyCountAndStart)
{
    std::vector<bool> paths { false };
    if (SampleArrays::hasAvx512())
        paths.push_back (true);

    const auto a = makeNoise (1100, 1);
    const auto b = makeNoise (1100, 2);
    for (bool avx512 : paths)
    for (int start : { 0, 1, 3 })
    for (int count : { 0, 1, 7, 8, 15, 16, 17, 31, 33, 64, 1000 })
    {
        SCOPED_TRACE (testing::Message() << "avx512 " << avx512 << " start " << start << " count " << count);
        // Prefilled with -7 so that any write before start, or at start + count and beyond, shows
        // up; a count of 0 must leave every value alone.
        std::vector<float> output (1100, -7.0f);
        SampleArrays::add (a.data() + start, b.data() + start, output.data() + start, count, avx512);

        std::vector<float> inPlace (a);
        SampleArrays::add (inPlace.data() + start, b.data() + start, inPlace.data() + start, count, avx512);

        for (int i = 0; i < 1100; ++i)
        {
            const bool inside = i >= start && i < start + count;
            const auto index = static_cast<std::size_t> (i);
            ASSERT_EQ (output[index], inside ? a[index] + b[index] : -7.0f) << i;   // nothing past count is touched
            ASSERT_EQ (inPlace[index], inside ? a[index] + b[index] : a[index]) << i;
        }
    }
}
