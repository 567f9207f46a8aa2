#include "platform/fft/RealDFT.h"
#include "platform/fft/SlicedRealDFT.h"

#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (SlicedRealDFT, AllSlicesInOrderGiveTheWholeTransformBothWays)
{
    for (std::size_t n : { 16u, 32u, 128u, 1024u, 8192u })
    {
        for (int slicesPerStep : { 1, 2, 8, 64 })
        {
            SCOPED_TRACE (testing::Message() << "n " << n << " slices per step " << slicesPerStep);
            SlicedRealDFT sliced;
            ASSERT_TRUE (sliced.setSize (n, slicesPerStep));
            RealDFT<float> whole;
            ASSERT_TRUE (whole.setSize (n));

            const auto input = makeNoise (static_cast<int> (n), 7);
            std::vector<float> real (n / 2 + 1, 9.0f), imaginary (n / 2 + 1, 9.0f), expectedReal (n / 2 + 1), expectedImaginary (n / 2 + 1);
            for (int s = 0; s < sliced.getSliceCount(); ++s)
                sliced.forwardSlice (s, input.data(), real.data(), imaginary.data());
            whole.forward (input.data(), expectedReal.data(), expectedImaginary.data());

            const double tolerance = 1.0e-5 * std::sqrt (static_cast<double> (n));
            for (std::size_t k = 0; k <= n / 2; ++k)
            {
                ASSERT_NEAR (real[k], expectedReal[k], tolerance) << k;
                ASSERT_NEAR (imaginary[k], expectedImaginary[k], tolerance) << k;
            }
            EXPECT_EQ (imaginary[0], 0.0f);
            EXPECT_EQ (imaginary[n / 2], 0.0f);

            std::vector<float> output (n, 9.0f);
            for (int s = 0; s < sliced.getSliceCount(); ++s)
                sliced.inverseSlice (s, real.data(), imaginary.data(), output.data(), 1.0f / static_cast<float> (n));
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_NEAR (output[i], input[i], 1.0e-5) << i;

            for (int s = 0; s < sliced.getSliceCount(); ++s)
                EXPECT_GT (sliced.getSliceCost (s), 0.0) << s;
        }
    }
}

TEST (SlicedRealDFT, RefusesSizesItCannotSlice)
{
    SlicedRealDFT dft;
    for (std::size_t n : { 0u, 8u, 100u })
    {
        EXPECT_FALSE (dft.setSize (n, 4)) << n;
        EXPECT_EQ (dft.getSliceCount(), 0);
    }
}
