/*
 * Tests TailProducts::nearSum and farPair on every supported path against double-precision sums
 * built from Ring, which keeps each noise spectrum both in a PartitionedSpectra store and as
 * complex doubles. Each Case names a ring size, the newest slot, a range of partitions and a range
 * of chunks. Only bins in those chunks are compared, to within 1e-5. nearSum may start from a
 * given spectrum, and farPair fills the sums of two consecutive input blocks in one walk, which a
 * second range can add to.
 */
#include "dsp/convolution/TailProducts.h"

#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
    using Path = SpectrumMultiplyAccumulate::Path;
    using Complex = std::complex<double>;

    /** A ring of noise spectra, each kept as bins of double complex values beside its packed store. */
    struct Ring
    {
        PartitionedSpectra store;
        std::vector<std::vector<Complex>> bins;

        // Partition p draws its real and imaginary noise from seeds 2p and 2p + 1 past seed; one
        // spectrum buffer stages every partition for store.
        Ring (int partitions, int binCount, std::uint32_t seed)
        {
            store.resize (partitions, binCount);
            SplitComplexBuffer spectrum;
            spectrum.resize (binCount);
            for (int p = 0; p < partitions; ++p)
            {
                const auto real = makeNoise (binCount, seed + static_cast<std::uint32_t> (2 * p));
                const auto imaginary = makeNoise (binCount, seed + static_cast<std::uint32_t> (2 * p + 1));
                std::copy (real.begin(), real.end(), spectrum.real());
                std::copy (imaginary.begin(), imaginary.end(), spectrum.imaginary());
                store.store (p, spectrum.real(), spectrum.imaginary());
                bins.emplace_back();
                for (int b = 0; b < binCount; ++b)
                    bins.back().emplace_back (real[static_cast<std::size_t> (b)], imaginary[static_cast<std::size_t> (b)]);
            }
        }
    };

    /** The product of two packed bins: bin 0 multiplies its two real bins apart. */
    Complex packedProduct (Complex a, Complex b, int bin)
    {
        // Bin 0 holds two real values, multiplied apart: (2, 3) by (4, 5) gives (8, 15).
        return bin == 0 ? Complex (a.real() * b.real(), a.imag() * b.imag()) : a * b;
    }

    /** The largest difference over chunks firstChunk .. endChunk - 1 of a sum from expected. */
    double largestError (const SplitComplexBuffer& sum, const std::vector<Complex>& expected, int firstChunk, int endChunk)
    {
        double error = 0;
        // Only bins inside the chunk range count; the error is the largest complex distance among
        // them.
        for (int b = firstChunk * PartitionedSpectra::chunkBins; b < endChunk * PartitionedSpectra::chunkBins; ++b)
            error = std::max (error, std::abs (Complex (sum.real()[b], sum.imaginary()[b]) - expected[static_cast<std::size_t> (b)]));
        return error;
    }

    std::vector<Path> paths()
    {
        std::vector<Path> result;
        // Baseline also goes through isSupported here.
        for (Path path : { Path::baseline, Path::avx2, Path::avx512 })
            if (SpectrumMultiplyAccumulate::isSupported (path))
                result.push_back (path);
        return result;
    }

    struct Case
    {
        // first and end bound the partitions summed; firstChunk and endChunk bound the chunks
        // checked.
        int partitions, newest, first, end, firstChunk, endChunk;
    };

    // Rings that wrap or not, sums that start late, ranges of chunks with and without bin 0.
    const Case cases[] = {
        { 4, 0, 0, 4, 0, 4 },
        { 6, 5, 2, 4, 1, 3 },
        { 9, 3, 4, 9, 0, 2 },
        { 13, 12, 5, 9, 2, 4 },
    };
    constexpr int binCount = 64;
}

TEST (TailProducts, NearSumAddsTheNearestPartitionsToTheFarSumOnEveryPath)
{
    for (const auto& c : cases)
    for (bool started : { false, true })
    for (Path path : paths())
    {
        SCOPED_TRACE (testing::Message() << c.partitions << " partitions from " << c.first << ", started " << started << ", path " << static_cast<int> (path));
        const Ring responses (c.partitions, binCount, 1), inputs (c.partitions, binCount, 500);
        SplitComplexBuffer start, sum;
        // binCount + 1 values each, one more than the bins compared.
        start.resize (binCount + 1);
        sum.resize (binCount + 1);
        const auto startReal = makeNoise (binCount, 900), startImaginary = makeNoise (binCount, 901);
        std::copy (startReal.begin(), startReal.end(), start.real());
        std::copy (startImaginary.begin(), startImaginary.end(), start.imaginary());

        std::vector<Complex> expected (binCount);
        for (int b = 0; b < binCount; ++b)
        {
            auto& value = expected[static_cast<std::size_t> (b)];
            // Without a start, expected begins at zero, so nearSum must replace sum's content;
            // with one, it begins from start.
            value = started ? Complex (startReal[static_cast<std::size_t> (b)], startImaginary[static_cast<std::size_t> (b)]) : Complex();
            // Partition p pairs with input slot (newest + p) % partitions: the case of 6
            // partitions, newest 5, pairs partitions 2 and 3 with slots 1 and 2.
            for (int p = c.first; p < c.end; ++p)
                value += packedProduct (responses.bins[static_cast<std::size_t> (p)][static_cast<std::size_t> (b)],
                                        inputs.bins[static_cast<std::size_t> ((c.newest + p) % c.partitions)][static_cast<std::size_t> (b)], b);
        }

        // Passes null for start when not started.
        TailProducts::nearSum (sum, started ? &start : nullptr, responses.store, inputs.store, c.newest, c.first, c.end, c.firstChunk, c.endChunk, path);
        EXPECT_LE (largestError (sum, expected, c.firstChunk, c.endChunk), 1.0e-5);
    }
}

TEST (TailProducts, FarPairSumsTwoConsecutiveInputBlocksInRangesOfPartitionsOnEveryPath)
{
    for (const auto& c : cases)
    for (Path path : paths())
    {
        SCOPED_TRACE (testing::Message() << c.partitions << " partitions from " << c.first << ", path " << static_cast<int> (path));
        const Ring responses (c.partitions, binCount, 1), inputs (c.partitions, binCount, 500);
        SplitComplexBuffer sums[2];
        for (auto& sum : sums)
            sum.resize (binCount);

        for (int which = 0; which < 2; ++which)
        {
            // The second sum is that of the input block after: every input one slot earlier.
            std::vector<Complex> expected (binCount);
            // With which 1, every input moves one slot back; partitions is added so that newest 0
            // stays non-negative: 4 partitions, newest 0, p 0 gives slot 3.
            for (int b = 0; b < binCount; ++b)
                for (int p = c.first; p < c.partitions; ++p)
                    expected[static_cast<std::size_t> (b)] += packedProduct (responses.bins[static_cast<std::size_t> (p)][static_cast<std::size_t> (b)],
                                                                             inputs.bins[static_cast<std::size_t> ((c.newest + p + c.partitions - which) % c.partitions)][static_cast<std::size_t> (b)], b);

            // In two ranges of partitions, the second on top of the first.
            const int middle = (c.first + c.partitions + 1) / 2;
            // middle rounds up: 9 partitions from 4 give middle 7, so the ranges are 4 .. 6 and 7
            // .. 8.
            if (which == 0)
            {
                // Both calls run only in the which 0 pass: the first, with false, starts the two
                // sums, and the second, with true, adds its range to them.
                TailProducts::farPair (sums[0], sums[1], responses.store, inputs.store, c.newest, c.first, middle, false, c.firstChunk, c.endChunk, path);
                TailProducts::farPair (sums[0], sums[1], responses.store, inputs.store, c.newest, middle, c.partitions, true, c.firstChunk, c.endChunk, path);
            }
            // The which 1 pass only checks sums[1], filled in the pass before.
            EXPECT_LE (largestError (sums[which], expected, c.firstChunk, c.endChunk), 1.0e-5) << which;
        }
    }
}
