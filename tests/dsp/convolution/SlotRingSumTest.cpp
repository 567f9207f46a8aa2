/*
 * Tests SlotRingSum::sum against double-precision sums of packed products, with responses in the
 * default layout and inputs in the slots layout. Partition i, counted from first, meets input slot
 * (newest + i) % count, so newest sets where the ring is entered and first skips the leading
 * partitions. Bin counts from one to eight chunks of 16 and ring sizes from 1 to 64 cover both a
 * single run and a wrapped one.
 */
#include "dsp/convolution/SlotRingSum.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace
{
    /** count packed spectra of noise, bins values in each of their two arrays. */
    std::vector<std::vector<float>> spectraOfNoise (int count, int bins, std::uint32_t seed)
    {
        // Two arrays per spectrum, real then imaginary, seeded one apart, so spectrum i lies at
        // indices 2i and 2i + 1.
        std::vector<std::vector<float>> spectra;
        for (int i = 0; i < 2 * count; ++i)
            spectra.push_back (makeNoise (bins, seed + static_cast<std::uint32_t> (i)));
        return spectra;
    }

    /** The product of bin k of two packed spectra; bin 0 multiplies its two real bins apart. */
    std::complex<double> packedProduct (const std::vector<std::vector<float>>& a, int i, const std::vector<std::vector<float>>& b, int j, int k)
    {
        const auto at = static_cast<std::size_t> (k);
        const double ar = a[2 * static_cast<std::size_t> (i)][at], ai = a[2 * static_cast<std::size_t> (i) + 1][at];
        const double br = b[2 * static_cast<std::size_t> (j)][at], bi = b[2 * static_cast<std::size_t> (j) + 1][at];
        // Bin 0 carries two real values, so each pair multiplies on its own: (2, 3) by (4, 5)
        // gives (8, 15), not a complex product.
        if (k == 0)
            return { ar * br, ai * bi };
        return std::complex<double> (ar, ai) * std::complex<double> (br, bi);
    }
}

TEST (SlotRingSum, SumsEveryPartitionOfTheRingFromTheFirstAsked)
{
    PartitionedSpectra probe;
    // A one-partition probe only asks whether this processor is served; without it the whole test
    // is skipped.
    probe.resize (1, 16, PartitionedSpectra::Layout::slots);
    if (! SlotRingSum::serves (probe))
        GTEST_SKIP() << "no AVX-512 on this processor";

    // One to eight chunks, of which the walks take four at a time; partitions in one run or two,
    // the ring's end anywhere.
    for (int bins : { 8, 16, 32, 48, 64, 80, 128 })
    for (int count : { 1, 2, 9, 17, 64 })
    for (int first : { 0, 1 })
    {
        const auto responses = spectraOfNoise (count, bins, 1);
        const auto inputs = spectraOfNoise (count, bins, 500);
        PartitionedSpectra responseStore, inputStore;
        responseStore.resize (count, bins);
        inputStore.resize (count, bins, PartitionedSpectra::Layout::slots);
        ASSERT_TRUE (SlotRingSum::serves (inputStore));
        for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
        {
            responseStore.store (static_cast<int> (i), responses[2 * i].data(), responses[2 * i + 1].data());
            inputStore.store (static_cast<int> (i), inputs[2 * i].data(), inputs[2 * i + 1].data());
        }

        // Values of newest past count - 1 are skipped, such as 1 when count is 1; repeats such as
        // 1, 1 for count 2 just run a check again.
        for (int newest : { 0, 1, count / 2, count - 1 })
        {
            if (newest >= count)
                continue;

            SCOPED_TRACE (testing::Message() << "bins " << bins << " count " << count << " first " << first << " newest " << newest);
            SplitComplexBuffer sum;
            sum.resize (bins + 1);
            for (int k = 0; k < bins; ++k)
                sum.real()[k] = sum.imaginary()[k] = 1.0e3f;   // stale content must not survive
            SlotRingSum::sum (sum, responseStore, inputStore, newest, first);

            for (int k = 0; k < bins; ++k)
            {
                std::complex<double> expected;
                for (int i = first; i < count; ++i)
                    expected += packedProduct (responses, i, inputs, (newest + i) % count, k);

                ASSERT_NEAR (sum.real()[k], expected.real(), 1e-5) << k;
                ASSERT_NEAR (sum.imaginary()[k], expected.imag(), 1e-5) << k;
            }
        }
    }
}
