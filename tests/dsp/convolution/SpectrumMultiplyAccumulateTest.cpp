#include "dsp/convolution/SpectrumMultiplyAccumulate.h"

#include "dsp/convolution/ConvolutionSupport.h"

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <vector>

namespace
{
    using Path = SpectrumMultiplyAccumulate::Path;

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
        std::vector<Path> paths { Path::baseline };
        if (SpectrumMultiplyAccumulate::isSupported (Path::avx2))
            paths.push_back (Path::avx2);
        return paths;
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathSumsTheOlderPartitionsOfTheRing)
{
    for (int bins : { 2, 3, 33, 65, 1025 })
    {
        for (int count : { 1, 2, 5 })
        {
            auto responses = std::make_unique<SplitComplexBuffer[]> (static_cast<std::size_t> (count));
            auto inputs = std::make_unique<SplitComplexBuffer[]> (static_cast<std::size_t> (count));
            for (int i = 0; i < count; ++i)
            {
                fillWithNoise (responses[i], bins, static_cast<std::uint32_t> (10 * i + 1));
                fillWithNoise (inputs[i], bins, static_cast<std::uint32_t> (10 * i + 2));
            }

            for (int newest = 0; newest < count; ++newest)
            {
                for (Path path : supportedPaths())
                {
                    SCOPED_TRACE (testing::Message() << "bins " << bins << " count " << count << " newest " << newest
                                                     << " path " << static_cast<int> (path));
                    SplitComplexBuffer sum;
                    fillWithNoise (sum, bins, 77);   // stale content must not survive
                    SpectrumMultiplyAccumulate::sumOlderPartitions (sum, responses.get(), inputs.get(), count, newest, path);

                    for (int bin = 0; bin < bins; ++bin)
                    {
                        std::complex<double> expected;
                        for (int i = 1; i < count; ++i)
                            expected += binOf (responses[i], bin) * binOf (inputs[(newest + i) % count], bin);

                        ASSERT_NEAR (sum.real()[bin], expected.real(), 1e-5) << bin;
                        ASSERT_NEAR (sum.imaginary()[bin], expected.imag(), 1e-5) << bin;
                    }

                    for (int bin = bins; bin < sum.getPaddedSize(); ++bin)
                        ASSERT_EQ (sum.real()[bin], 0.0f) << "padding stays zero";
                }
            }
        }
    }
}

TEST (SpectrumMultiplyAccumulate, EveryPathAddsOneProduct)
{
    for (int bins : { 2, 17, 129 })
    {
        SplitComplexBuffer sum, a, b;
        fillWithNoise (sum, bins, 1);
        fillWithNoise (a, bins, 2);
        fillWithNoise (b, bins, 3);

        for (Path path : supportedPaths())
        {
            SplitComplexBuffer output;
            output.resize (bins);
            SpectrumMultiplyAccumulate::addProduct (output, sum, a, b, path);

            for (int bin = 0; bin < bins; ++bin)
            {
                const auto expected = binOf (sum, bin) + binOf (a, bin) * binOf (b, bin);
                ASSERT_NEAR (output.real()[bin], expected.real(), 1e-6) << bin;
                ASSERT_NEAR (output.imaginary()[bin], expected.imag(), 1e-6) << bin;
            }
        }
    }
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

    buffer.resize (2);
    buffer.resize (6);
    const float expectedReal[] = { 1, 2, 0, 0, 0, 0 };
    const float expectedImaginary[] = { -1, -2, 0, 0, 0, 0 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (buffer.real()[i], expectedReal[i]);
        EXPECT_EQ (buffer.imaginary()[i], expectedImaginary[i]);
    }

    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.real()) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.imaginary()) % 16, 0u);

    buffer.resize (0);
    EXPECT_EQ (buffer.real(), nullptr);
    EXPECT_EQ (buffer.getSize(), 0);
}
