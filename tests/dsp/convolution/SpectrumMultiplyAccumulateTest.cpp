/*
 * Tests SpectrumMultiplyAccumulate's routines on every path the processor supports against sums of
 * packed products in double precision. Spectra are split complex buffers of bins + 1 values whose
 * bin 0 carries two real values, multiplied apart. The stores are rings of partitions in
 * chunk-major or slots layout, read in chunks of 16 bins. Each result buffer starts full of noise,
 * so a routine that adds to stale content or writes outside its chunks fails. The last two tests
 * cover packing the Nyquist bin into bin 0 and SplitComplexBuffer resizing.
 */
#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <vector>

namespace
{
    using Path = SpectrumMultiplyAccumulate::Path;

    // Resizes to size and fills both halves with noise, the imaginary seed 1000 past the real one
    // so the halves differ.
    void fillWithNoise (SplitComplexBuffer& buffer, int size, std::uint32_t seed)
    {
        buffer.resize (size);
        const auto real = makeNoise (size, seed);
        const auto imaginary = makeNoise (size, seed + 1000);
        std::copy (real.begin(), real.end(), buffer.real());
        std::copy (imaginary.begin(), imaginary.end(), buffer.imaginary());
    }

    std::complex<double> binOf (const SplitComplexBuffer& buffer, int bin)
    {
        return { buffer.real()[bin], buffer.imaginary()[bin] };
    }

    std::vector<Path> supportedPaths()
    {
        // Baseline is always tested; AVX2 and AVX-512 only where isSupported reports them.
        std::vector<Path> paths { Path::baseline };
        for (Path path : { Path::avx2, Path::avx512 })
            if (SpectrumMultiplyAccumulate::isSupported (path))
                paths.push_back (path);
        return paths;
    }

    /** count response and input spectra of noise, and the same stored for the sums. */
    struct RingOfSpectra
    {
        // Plain buffers of the same spectra, read when building expected values, beside the stores
        // the routines read.
        std::unique_ptr<SplitComplexBuffer[]> responses, inputs;
        PartitionedSpectra responseStore, inputStore;

        RingOfSpectra (int count, int bins, PartitionedSpectra::Layout layout, std::uint32_t seed)
            : responses (std::make_unique<SplitComplexBuffer[]> (static_cast<std::size_t> (count))),
              inputs (std::make_unique<SplitComplexBuffer[]> (static_cast<std::size_t> (count)))
        {
            responseStore.resize (count, bins);
            inputStore.resize (count, bins, layout);
            for (int i = 0; i < count; ++i)
            {
                // Seeds step by 10 per partition, with inputs one past responses, so no two
                // spectra share noise.
                fillWithNoise (responses[i], bins + 1, static_cast<std::uint32_t> (10 * i) + seed);
                fillWithNoise (inputs[i], bins + 1, static_cast<std::uint32_t> (10 * i) + seed + 1);
                responseStore.store (i, responses[i].real(), responses[i].imaginary());
                inputStore.store (i, inputs[i].real(), inputs[i].imaginary());
            }
        }
    };

    /** The product of two packed bins: bin 0 multiplies its two real bins apart. */
    std::complex<double> packedProduct (const SplitComplexBuffer& a, const SplitComplexBuffer& b, int bin)
    {
        // Bin 0 holds two real values in its two halves, each multiplied on its own rather than as
        // one complex number.
        if (bin == 0)
            return { double (a.real()[0]) * b.real()[0], double (a.imaginary()[0]) * b.imaginary()[0] };
        return binOf (a, bin) * binOf (b, bin);
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathSumsThePartitionsOfTheRing)
{
    // 1 and 2 bins fill less than a chunk, 48 is three chunks, and 1024 is a long spectrum.
    for (int bins : { 1, 2, 8, 16, 32, 48, 1024 })
    {
        for (int count : { 1, 2, 5, 6, 9 })
        for (int first : { 0, 1 })
        for (auto layout : { PartitionedSpectra::Layout::chunkMajor, PartitionedSpectra::Layout::slots })
        {
            const RingOfSpectra ring (count, bins, layout, 1);
            const auto& [responses, inputs, responseStore, inputStore] = ring;

            // Every value of newest, so each rotation of the ring, the wrap included.
            for (int newest = 0; newest < count; ++newest)
            {
                for (Path path : supportedPaths())
                {
                    SCOPED_TRACE (testing::Message() << "bins " << bins << " count " << count << " first " << first << " newest " << newest
                                                     << " path " << static_cast<int> (path) << " layout " << static_cast<int> (layout));
                    SplitComplexBuffer sum;
                    fillWithNoise (sum, bins + 1, 77);   // stale content must not survive
                    SpectrumMultiplyAccumulate::sumPartitions (sum, responseStore, inputStore, newest, first, path);

                    for (int bin = 0; bin < bins; ++bin)
                    {
                        // The expected value starts from zero, so sumPartitions must replace sum,
                        // not add to it.
                        std::complex<double> expected;
                        // Response i meets input slot (newest + i) % count: count 5, newest 3,
                        // first 1 pairs responses 1 to 4 with slots 4, 0, 1, 2.
                        for (int i = first; i < count; ++i)
                            expected += packedProduct (responses[i], inputs[(newest + i) % count], bin);

                        ASSERT_NEAR (sum.real()[bin], expected.real(), 1e-5) << bin;
                        ASSERT_NEAR (sum.imaginary()[bin], expected.imag(), 1e-5) << bin;
                    }
                }
            }
        }
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathSumsTheNextBlocksOlderPartitionsAhead)
{
    // Blocks ahead run from two up to mostBlocksAhead, kept below count so that every block ahead
    // still has a partition past it to sum.
    for (int bins : { 16, 48 })
    for (int count : { 3, 4, 5, 6, 7, 8, 9, 10, 11, 17 })   // every count of partitions left at the walk's end
    for (int blocks = 2; blocks <= SpectrumMultiplyAccumulate::mostBlocksAhead && blocks < count; ++blocks)
    for (auto layout : { PartitionedSpectra::Layout::chunkMajor, PartitionedSpectra::Layout::slots })
    {
        const RingOfSpectra ring (count, bins, layout, 3);
        const auto& [responses, inputs, responseStore, inputStore] = ring;

        // 48 bins give three chunks, so chunks / 2 is 1 and the call covers chunks 1 and 2; 16
        // bins give one chunk and the call covers it whole.
        const int chunks = bins / 16;
        for (int newest = 0; newest < count; ++newest)
        for (Path path : supportedPaths())
        {
            SCOPED_TRACE (testing::Message() << "bins " << bins << " count " << count << " blocks " << blocks << " newest " << newest
                                             << " path " << static_cast<int> (path) << " layout " << static_cast<int> (layout));
            // Fixed arrays of mostBlocksAhead entries; only the first blocks entries are filled
            // and pointed at.
            SplitComplexBuffer sums[SpectrumMultiplyAccumulate::mostBlocksAhead];
            SplitComplexBuffer* pointers[SpectrumMultiplyAccumulate::mostBlocksAhead];
            for (int s = 0; s < blocks; ++s)
            {
                fillWithNoise (sums[s], bins + 1, static_cast<std::uint32_t> (78 + s));
                pointers[s] = &sums[s];
            }
            // The real part of the first sum before the call, to show that the lower chunks keep
            // it.
            const std::vector<float> stale (sums[0].real(), sums[0].real() + bins);

            // The upper chunks alone: the lower ones keep what they held.
            SpectrumMultiplyAccumulate::sumAhead (pointers, blocks, responseStore, inputStore, newest, chunks / 2, chunks, path);

            for (int bin = 0; bin < bins; ++bin)
            {
                if (bin < chunks / 2 * 16)
                {
                    ASSERT_EQ (sums[0].real()[bin], stale[static_cast<std::size_t> (bin)]) << bin;
                    continue;
                }

                // The ring s + 1 blocks on holds this block's input s + 1 slots further from the newest.
                for (int s = 0; s < blocks; ++s)
                {
                    std::complex<double> expected;
                    // Sum s starts at partition s + 1 and from zero, so sumAhead overwrites its
                    // chunks. count is added before the modulo to keep the slot non-negative:
                    // count 5, newest 0, s 1, i 2 gives slot 0.
                    for (int i = s + 1; i < count; ++i)
                        expected += packedProduct (responses[i], inputs[(newest + i - s - 1 + count) % count], bin);

                    ASSERT_NEAR (sums[s].real()[bin], expected.real(), 1e-5) << bin << " ahead " << s;
                    ASSERT_NEAR (sums[s].imaginary()[bin], expected.imag(), 1e-5) << bin << " ahead " << s;
                }
            }
        }
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathAddsOneProduct)
{
    // 1, 2 and 4 bins fill less than a chunk, and 24 is a chunk and a half.
    for (int bins : { 1, 2, 4, 8, 16, 24, 128 })
    {
        SplitComplexBuffer sum, a, b;
        fillWithNoise (sum, bins + 1, 1);
        fillWithNoise (a, bins + 1, 2);
        fillWithNoise (b, bins + 1, 3);

        for (Path path : supportedPaths())
        {
            SCOPED_TRACE (testing::Message() << "bins " << bins << " path " << static_cast<int> (path));
            SplitComplexBuffer output;
            output.resize (bins + 1);
            // output is a separate buffer, zeroed by resize; each of its first bins must become
            // sum's bin plus the packed product of a and b.
            SpectrumMultiplyAccumulate::addProduct (output, sum, a, b, bins, path);

            for (int bin = 0; bin < bins; ++bin)
            {
                const auto expected = binOf (sum, bin) + packedProduct (a, b, bin);
                ASSERT_NEAR (output.real()[bin], expected.real(), 1e-6) << bin;
                ASSERT_NEAR (output.imaginary()[bin], expected.imag(), 1e-6) << bin;
            }
        }
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathAddsToEachRunOfChunksItsOwnCountOfProducts)
{
    using Runs = std::vector<SpectrumMultiplyAccumulate::ChunkProducts>;
    constexpr int most = SpectrumMultiplyAccumulate::mostBlocksAhead;
    constexpr int bins = 96;   // six chunks

    // Runs in any order, bin 0 with no product or with several, and chunks left out; the last
    // two cover every chunk, so they also store the first input into a ring on the way.
    const Runs cases[] = { { { 3, 6, 1 }, { 0, 3, 2 } },
                           { { 0, 1, 0 }, { 1, 4, 4 } },
                           { { 2, 3, 3 }, { 4, 6, 2 } },
                           { { 0, 2, 4 }, { 2, 4, 3 }, { 4, 5, 2 }, { 5, 6, 1 } },
                           { { 4, 6, 3 }, { 0, 4, 1 } } };

    // The responses as arrays, or where they lie in chunk-major spectra, chunks apart; the inputs
    // but the first likewise, as a block's older inputs lie in its ring.
    SplitComplexBuffer sum, a[most], b[most];
    PartitionedSpectra aStore, bStore;
    aStore.resize (most, bins);
    bStore.resize (most, bins);
    // Split pairs of real and imaginary pointers: aSplit and bSplit point into the plain buffers,
    // aChunks and bChunks into the stores.
    SpectrumMultiplyAccumulate::Split aSplit[most], bSplit[most], aChunks[most], bChunks[most];
    fillWithNoise (sum, bins + 1, 12);
    for (int i = 0; i < most; ++i)
    {
        fillWithNoise (a[i], bins + 1, static_cast<std::uint32_t> (40 + i));
        fillWithNoise (b[i], bins + 1, static_cast<std::uint32_t> (50 + i));
        aSplit[i] = { a[i].real(), a[i].imaginary() };
        bSplit[i] = { b[i].real(), b[i].imaginary() };
        aStore.store (i, a[i].real(), a[i].imaginary());
        bStore.store (i, b[i].real(), b[i].imaginary());
        // Input 0 stays a pair of plain arrays even in aChunks; partitions 1 onward come from
        // aStore through partitionOf.
        aChunks[i] = i == 0 ? aSplit[i] : SpectrumMultiplyAccumulate::partitionOf (aStore, i);
        bChunks[i] = SpectrumMultiplyAccumulate::partitionOf (bStore, i);
    }

    for (std::size_t c = 0; c < std::size (cases); ++c)
    for (bool stores : { false, true })
    for (bool overSum : { false, true })
    for (bool inChunks : { false, true })
    for (bool inputsInChunks : { false, true })
    for (Path path : supportedPaths())
    {
        const auto& runs = cases[c];
        // Storing is tried only with cases 3 and 4, the two whose runs cover all six chunks.
        if (stores && c < 3)
            continue;

        SCOPED_TRACE (testing::Message() << "case " << c << " stores " << stores << " over the sum " << overSum << " responses in chunks " << inChunks
                                         << " inputs in chunks " << inputsInChunks << " path " << static_cast<int> (path));
        // Responses come from b and inputs from a, each either as plain arrays or as views into a
        // store.
        const auto* responses = inChunks ? bChunks : bSplit;
        const auto* inputs = inputsInChunks ? aChunks : aSplit;
        SplitComplexBuffer copy, output;
        fillWithNoise (copy, bins + 1, 12);
        fillWithNoise (output, bins + 1, 13);
        // Real parts only, of output and of sum, for the bins that no run covers.
        const std::vector<float> untouchedReal (output.real(), output.real() + bins), untouchedSum (sum.real(), sum.real() + bins);
        // With overSum the result is copy itself, which is also the sum read and holds sum's
        // seed-12 noise, so the routine works in place; otherwise it writes output and reads copy.
        auto& result = overSum ? copy : output;
        // A ring of as many partitions as the responses, as a convolver's, or of fewer.
        PartitionedSpectra ring;
        // most partitions when inputs come from chunks, else 3.
        ring.resize (inputsInChunks ? most : 3, bins);
        // The 1 passed when storing is the partition of the ring that receives the first input, as
        // the checks below expect.
        if (stores)
            SpectrumMultiplyAccumulate::addProductsToChunksAndStore (result, copy, inputs, responses, runs.data(), static_cast<int> (runs.size()), ring, 1, path);
        else
            SpectrumMultiplyAccumulate::addProductsToChunks (result, copy, inputs, responses, runs.data(), static_cast<int> (runs.size()), path);

        for (int bin = 0; bin < bins; ++bin)
        {
            // The run covering this bin gives its count of products; -1 means no run covers it,
            // and the bin must keep its old value.
            int count = -1;
            for (const auto& run : runs)
                if (bin >= 16 * run.firstChunk && bin < 16 * run.endChunk)
                    count = run.count;

            if (count < 0)
            {
                ASSERT_EQ (result.real()[bin], (overSum ? untouchedSum : untouchedReal)[static_cast<std::size_t> (bin)]) << bin;
                continue;
            }

            // The first count pairs of a[i] and b[i] are added to sum; a count of 0, as in case
            // 1's chunk 0, leaves sum's bin as it was.
            auto expected = binOf (sum, bin);
            for (int i = 0; i < count; ++i)
                expected += packedProduct (a[i], b[i], bin);
            ASSERT_NEAR (result.real()[bin], expected.real(), 1e-5) << bin;
            ASSERT_NEAR (result.imaginary()[bin], expected.imag(), 1e-5) << bin;
        }

        // The stored spectrum is exactly the first input, in partition 1 only.
        for (int chunk = 0; stores && chunk < bins / 16; ++chunk)
        for (int partition = 0; partition < ring.getPartitionCount(); ++partition)
        for (int k = 0; k < 16; ++k)
        {
            // chunk gives the 16 real values of one chunk of a partition; the imaginary ones lie
            // getImaginaryOffset floats further on.
            const float* values = ring.chunk (chunk, partition);
            const int bin = 16 * chunk + k;
            // Every partition but 1 must read zero, so the routine writes nowhere else in the
            // ring.
            ASSERT_EQ (values[k], partition == 1 ? a[0].real()[bin] : 0.0f) << bin;
            ASSERT_EQ (values[ring.getImaginaryOffset() + static_cast<std::size_t> (k)], partition == 1 ? a[0].imaginary()[bin] : 0.0f) << bin;
        }
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathFinishesABlocksOldestShareInTheWalkThatSumsAhead)
{
    constexpr int most = SpectrumMultiplyAccumulate::mostBlocksAhead;
    constexpr int bins = 48;   // three chunks
    for (int count : { 3, 4, 5, 6, 7, 8, 9, 10, 11, 17 })
    for (int blocks = 2; blocks <= most && blocks < count; ++blocks)
    for (auto layout : { PartitionedSpectra::Layout::chunkMajor, PartitionedSpectra::Layout::slots })
    for (int firstChunk : { 0, 1 })
    for (int newest : { 0, count - 1 })
    for (Path path : supportedPaths())
    {
        SCOPED_TRACE (testing::Message() << "count " << count << " blocks " << blocks << " layout " << static_cast<int> (layout) << " first chunk "
                                         << firstChunk << " newest " << newest << " path " << static_cast<int> (path));
        // Not const: finishAndSumAhead writes the newest input into inputStore.
        RingOfSpectra ring (count, bins, layout, 5);
        auto& [responses, inputs, responseStore, inputStore] = ring;

        // As in the convolver, the sum of this block takes the share of the block L on.
        SplitComplexBuffer newestInput, output, sums[most];
        SplitComplexBuffer* pointers[most];
        fillWithNoise (newestInput, bins + 1, 90);
        fillWithNoise (output, bins + 1, 91);
        for (int s = 0; s < blocks; ++s)
        {
            fillWithNoise (sums[s], bins + 1, static_cast<std::uint32_t> (92 + s));
            pointers[s] = &sums[s];
        }
        SplitComplexBuffer sum;
        // sum copies the noise of sums[blocks - 1] (seed 92 + blocks - 1), the buffer that output
        // is finished from; its old values stay readable here after the call overwrites that
        // buffer.
        fillWithNoise (sum, bins + 1, static_cast<std::uint32_t> (92 + blocks - 1));
        const std::vector<float> untouched (output.real(), output.real() + bins);

        // The same buffer is both the sum being finished and the last of the sums ahead, so the
        // checks below require its old content to reach output while it is replaced with its new
        // share.
        SpectrumMultiplyAccumulate::finishAndSumAhead (output, *pointers[blocks - 1], { newestInput.real(), newestInput.imaginary() }, pointers, blocks,
                                                       responseStore, inputStore, newest, firstChunk, bins / 16, path);

        // The newest slot reads from newestInput, which the call stores there, instead of the
        // ring's earlier content.
        const auto inputAt = [&] (int slot) -> const SplitComplexBuffer& { return slot == newest ? newestInput : inputs[slot]; };
        for (int bin = 0; bin < bins; ++bin)
        {
            if (bin < 16 * firstChunk)
            {
                ASSERT_EQ (output.real()[bin], untouched[static_cast<std::size_t> (bin)]) << bin;
                continue;
            }

            auto expected = binOf (sum, bin);
            // Output gains the first blocks partitions: response i with slot (newest + i) % count,
            // so response 0 meets the newest input.
            for (int i = 0; i < blocks; ++i)
                expected += packedProduct (responses[i], inputAt ((newest + i) % count), bin);
            ASSERT_NEAR (output.real()[bin], expected.real(), 1e-5) << bin;
            ASSERT_NEAR (output.imaginary()[bin], expected.imag(), 1e-5) << bin;

            for (int s = 0; s < blocks; ++s)
            {
                // Each sum ahead is built from zero, as in the sumAhead test, but with newestInput
                // in the newest slot.
                std::complex<double> ahead;
                for (int i = s + 1; i < count; ++i)
                    ahead += packedProduct (responses[i], inputAt ((newest + i - s - 1 + count) % count), bin);
                ASSERT_NEAR (sums[s].real()[bin], ahead.real(), 1e-5) << bin << " ahead " << s;
                ASSERT_NEAR (sums[s].imaginary()[bin], ahead.imag(), 1e-5) << bin << " ahead " << s;
            }

            // The newest input must now sit in slot newest of the input store, at chunk bin / 16
            // and offset bin % 16; bins below firstChunk are not checked.
            const float* stored = inputStore.chunk (bin / 16, newest) + bin % 16;
            ASSERT_EQ (stored[0], newestInput.real()[bin]) << bin;
            ASSERT_EQ (stored[inputStore.getImaginaryOffset()], newestInput.imaginary()[bin]) << bin;
        }
    }
}

TEST (SpectrumMultiplyAccumulate, PackingMovesTheNyquistBinIntoBinZeroAndBack)
{
    SplitComplexBuffer spectrum;
    // Five values for four bins: index 4 holds the Nyquist bin, which pack moves into
    // imaginary[0].
    spectrum.resize (5);
    const float real[] = { 1, 2, 3, 4, 5 };
    std::copy (std::begin (real), std::end (real), spectrum.real());

    SpectrumMultiplyAccumulate::pack (spectrum, 4);
    EXPECT_EQ (spectrum.imaginary()[0], 5.0f);

    spectrum.real()[4] = 99.0f;   // whatever the packed spectrum left there
    spectrum.imaginary()[4] = 7.0f;
    // unpack returns imaginary[0] to index 4 and clears both imaginary[0] and imaginary[4].
    SpectrumMultiplyAccumulate::unpack (spectrum, 4);
    EXPECT_EQ (spectrum.real()[4], 5.0f);
    EXPECT_EQ (spectrum.imaginary()[0], 0.0f);
    EXPECT_EQ (spectrum.imaginary()[4], 0.0f);
}

TEST (SplitComplexBuffer, ResizingKeepsTheFirstValuesAndZeroesTheRest)
{
    SplitComplexBuffer buffer;
    buffer.resize (4);
    for (int i = 0; i < 4; ++i)
    {
        buffer.real()[i] = static_cast<float> (i + 1);
        buffer.imaginary()[i] = static_cast<float> (-i - 1);
    }

    // Shrinking to 2 and growing to 6 keeps the first two values and reads zero past them, even
    // where values stood before the shrink.
    buffer.resize (2);
    buffer.resize (6);
    const float expectedReal[] = { 1, 2, 0, 0, 0, 0 };
    const float expectedImaginary[] = { -1, -2, 0, 0, 0, 0 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (buffer.real()[i], expectedReal[i]);
        EXPECT_EQ (buffer.imaginary()[i], expectedImaginary[i]);
    }

    // Both halves start on 16-byte boundaries.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.real()) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.imaginary()) % 16, 0u);

    // Size 0 leaves no storage: real() is null and the size is 0.
    buffer.resize (0);
    EXPECT_EQ (buffer.real(), nullptr);
    EXPECT_EQ (buffer.getSize(), 0);
}
