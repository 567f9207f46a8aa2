/*
 * Checks NonFiniteOutputGuard::clean for float and double samples. It must report whether a block
 * failed and set each NaN or infinite sample to zero in place, leaving finite samples and
 * unaffected channels as they were. Blocks of 1 to 67 frames are checked at every position. A
 * channel of large finite samples whose running sum overflows counts as failing, yet its samples
 * are kept.
 */
#include "engine/NonFiniteOutputGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
template <typename Sample>
struct Block
{
    std::vector<Sample> left { 1, 2, 3, 4 };
    std::vector<Sample> right { 5, 6, 7, 8 };
    // The channel pointers point into this Block's own vectors, so a copied Block would still
    // point at the original's samples.
    Sample* channels[2] { left.data(), right.data() };
};

template <typename Sample>
class NonFiniteOutputGuardTest : public ::testing::Test {};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (NonFiniteOutputGuardTest, SampleTypes);
}

TYPED_TEST (NonFiniteOutputGuardTest, CleansEveryFailingChannel)
{
    using S = TypeParam;
    const S nan = std::numeric_limits<S>::quiet_NaN();
    const S inf = std::numeric_limits<S>::infinity();

    Block<S> finite;
    // All samples finite: the result is false and nothing changes.
    EXPECT_FALSE (NonFiniteOutputGuard::clean (finite.channels, 2, 4));
    EXPECT_EQ (finite.left, (std::vector<S> { 1, 2, 3, 4 }));

    Block<S> leftOnly;
    leftOnly.left[1] = nan;
    EXPECT_TRUE (NonFiniteOutputGuard::clean (leftOnly.channels, 2, 4));
    // Only the NaN becomes 0; the right channel is left exactly as it was.
    EXPECT_EQ (leftOnly.left, (std::vector<S> { 1, 0, 3, 4 }));
    EXPECT_EQ (leftOnly.right, (std::vector<S> { 5, 6, 7, 8 }));

    Block<S> both;
    both.left[0] = inf;
    both.right[3] = nan;
    both.right[2] = -inf;
    EXPECT_TRUE (NonFiniteOutputGuard::clean (both.channels, 2, 4));
    EXPECT_EQ (both.left, (std::vector<S> { 0, 2, 3, 4 }));
    EXPECT_EQ (both.right, (std::vector<S> { 5, 6, 0, 0 }));

    Block<S> overflowing;
    const S big = std::numeric_limits<S>::max();
    overflowing.right = { big, big, 1, 2 };
    // Two maximum values in one channel overflow their sum, so the result is true, yet no sample
    // is changed because none is itself non-finite.
    EXPECT_TRUE (NonFiniteOutputGuard::clean (overflowing.channels, 2, 4));
    EXPECT_EQ (overflowing.right, (std::vector<S> { big, big, 1, 2 }));

    Block<S> empty;
    empty.left[0] = nan;
    // Zero frames: the result is false and the NaN is not touched.
    EXPECT_FALSE (NonFiniteOutputGuard::clean (empty.channels, 2, 0));
    EXPECT_TRUE (std::isnan (empty.left[0]));
}

TYPED_TEST (NonFiniteOutputGuardTest, LongBlocksAreCheckedToTheirLastSample)
{
    using S = TypeParam;
    const S nan = std::numeric_limits<S>::quiet_NaN();
    const S inf = std::numeric_limits<S>::infinity();
    // Lengths 1, 7, 16 and 67 with the bad sample at every position, so the last sample of each
    // length is checked too.
    for (int frames : { 1, 7, 16, 67 })
        for (int at = 0; at < frames; ++at)
            for (S bad : { nan, inf, -inf })
            {
                std::vector<S> samples (size_t (frames), S (0.25));
                samples[size_t (at)] = bad;
                S* channels[] = { samples.data() };
                ASSERT_TRUE (NonFiniteOutputGuard::clean (channels, 1, frames)) << frames << " frames, at " << at;
                std::vector<S> expected (size_t (frames), S (0.25));
                expected[size_t (at)] = 0;
                ASSERT_EQ (samples, expected) << frames << " frames, at " << at;
            }
}

TYPED_TEST (NonFiniteOutputGuardTest, LargeFiniteSamplesFailOnlyWhenTheirSumOverflows)
{
    using S = TypeParam;
    // Half the maximum, so two such samples already reach about the largest finite value.
    const S big = std::numeric_limits<S>::max() / 2;

    // Every partial sum stays finite: no reset, even though the magnitudes are close to the limit.
    std::vector<S> cancelling { big, -big, big, -big, big };
    S* channels[] = { cancelling.data() };
    EXPECT_FALSE (NonFiniteOutputGuard::clean (channels, 1, 5));

    // The third partial sum overflows: a reset, the samples kept.
    std::vector<S> growing { big, big / 2, big, -big, -big };
    channels[0] = growing.data();
    // The partial sums run big, 1.5·big, then 2.5·big, which is about 1.25 times the maximum and
    // overflows.
    EXPECT_TRUE (NonFiniteOutputGuard::clean (channels, 1, 5));
    EXPECT_EQ (growing, (std::vector<S> { big, big / 2, big, -big, -big }));
}
