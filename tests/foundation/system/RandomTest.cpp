/*
 * Pins Random to std::mt19937_64 seeded the same way, draw by draw. The tests show how each typed
 * draw takes one 64-bit output. A range draw masks to the bits of its size and redraws values past
 * the range. Equal bounds consume nothing, and a clock-seeded generator still draws.
 */
#include "foundation/system/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

TEST (Random, Seed5489GivesTheReferenceSequence)
{
    Random random (5489);
    std::mt19937_64 reference (5489);

    // The reference is advanced once by hand so that both generators stay in step for the loop.
    EXPECT_EQ (static_cast<uint64_t> (random.nextLong()), 14514284786278117030ull);
    reference();

    // Past the first renewal of the whole state table.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (static_cast<uint64_t> (random.nextLong()), reference()) << "draw " << i;
}

TEST (Random, EqualSeedsGiveEqualSequencesOfEveryKind)
{
    Random a (1234);
    Random b (1234);

    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ (a.nextChar(), b.nextChar());
        // Ranged and unranged draws of every width are mixed so that the two sequences would drift
        // apart if any call used a different number of outputs.
        EXPECT_EQ (a.nextChar (-3, 9), b.nextChar (-3, 9));
        EXPECT_EQ (a.nextShort(), b.nextShort());
        EXPECT_EQ (a.nextShort (100, 1000), b.nextShort (100, 1000));
        EXPECT_EQ (a.nextInt(), b.nextInt());
        EXPECT_EQ (a.nextInt (-50, 50), b.nextInt (-50, 50));
        EXPECT_EQ (a.nextLong(), b.nextLong());
        EXPECT_EQ (a.nextLong (-7, 1LL << 40), b.nextLong (-7, 1LL << 40));
        EXPECT_EQ (a.nextBool(), b.nextBool());
        EXPECT_EQ (a.nextFloat(), b.nextFloat());
        EXPECT_EQ (a.nextDouble(), b.nextDouble());
    }
}

TEST (Random, DrawsWithoutRangeUseOneOutputEach)
{
    Random random (77);
    std::mt19937_64 reference (77);

    for (int i = 0; i < 200; ++i)
    {
        // The low 8 bits are offset by -128: a low byte of 0x05 gives -123, and 0xFF gives 127.
        EXPECT_EQ (random.nextChar(), static_cast<int8_t> (-128 + static_cast<int> (reference() & 0xFF)));
        EXPECT_EQ (random.nextShort(), static_cast<int16_t> (-32768 + static_cast<int> (reference() & 0xFFFF)));
        EXPECT_EQ (random.nextInt(), static_cast<int32_t> (static_cast<uint32_t> (reference())));
        EXPECT_EQ (random.nextLong(), static_cast<int64_t> (reference()));
        EXPECT_EQ (random.nextBool(), (reference() & 1) == 1);
        // The low 31 bits are scaled by 2^-31. Converting them to float can round up to 2^31, so
        // exactly 1.0 is possible, which is why the fraction test allows it.
        EXPECT_EQ (random.nextFloat(), static_cast<float> (reference() & 0x7FFFFFFF) * 0x1p-31f);
        EXPECT_EQ (random.nextDouble(), static_cast<double> (reference() & 0x7FFFFFFFFFFFFFFF) * 0x1p-63);
    }
}

TEST (Random, EqualBoundsReturnTheBoundWithoutDrawing)
{
    Random random (9);
    Random untouched (9);

    // Each equal-bounds call returns at once, which the comparison below proves by finding the
    // generators still level.
    EXPECT_EQ (random.nextInt (7, 7), 7);
    EXPECT_EQ (random.nextLong (-3, -3), -3);
    EXPECT_EQ (random.nextChar (5, 5), 5);
    EXPECT_EQ (random.nextLong(), untouched.nextLong());
}

TEST (Random, RangesKeepTheLowBitsAndRejectValuesBeyondTheRange)
{
    // The mask is the smallest all-ones value covering range − 1. For 10..20 the range is 11 and
    // the mask 0xF, so 11..15 are redrawn. For ±1000000 the range is 2000001 and the mask 0x1FFFFF
    // (2097151).
    struct Case { long long min, max; uint64_t mask; };
    const Case cases[] = {
        { 0, 2, 0x3 },                  // 3 is drawn again
        { -5, 10, 0xF },                // a power-of-two range keeps exactly its bits
        { 10, 20, 0xF },
        { -1000000, 1000000, 0x1FFFFF },
        { 0, 1, 0x1 },
    };

    for (const auto& c : cases)
    {
        Random random (2024);
        std::mt19937_64 reference (2024);
        const uint64_t range = static_cast<uint64_t> (c.max - c.min + 1);

        for (int i = 0; i < 100; ++i)
        {
            // This mirrors the rejection loop: mask one output, and draw again while the value
            // falls past the range.
            uint64_t value = reference() & c.mask;
            while (value >= range)
                value = reference() & c.mask;

            ASSERT_EQ (random.nextInt (static_cast<int> (c.min), static_cast<int> (c.max)),
                       static_cast<int64_t> (c.min + static_cast<long long> (value))) << c.min << ".." << c.max;
        }
    }
}

TEST (Random, SixtyFourBitRangesUseWholeOutputs)
{
    Random random (31);
    std::mt19937_64 reference (31);

    // A range covering all 2^64 values wraps to zero when computed in 64 bits, so the whole output
    // is used unmasked.
    EXPECT_EQ (random.nextLong (INT64_MIN, INT64_MAX), static_cast<int64_t> (reference()));
    EXPECT_EQ (random.nextInt (INT32_MIN, INT32_MAX), static_cast<int32_t> (static_cast<uint32_t> (reference())));

    const long long min = -(1LL << 40);
    const long long max = (1LL << 40) - 1;   // 2^41 values: 41 bits, never rejected
    EXPECT_EQ (random.nextLong (min, max), min + static_cast<long long> (reference() & ((1ull << 41) - 1)));
}

TEST (Random, NarrowRangesAreTruncatedToTheirWidth)
{
    Random random (3);
    std::mt19937_64 reference (3);

    // 0..255 is a uniform int; stored in 8 bits it wraps to a signed value.
    const auto expected = static_cast<int8_t> (static_cast<int> (reference() & 0xFF));
    // 0..255 is drawn as an int and then narrowed: a draw of 200 comes back as -56.
    EXPECT_EQ (random.nextChar (0, 255), expected);
}

TEST (Random, FractionsStayWithinZeroAndOne)
{
    Random random (555);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = random.nextFloat();
        const double d = random.nextDouble();
        ASSERT_GE (f, 0.0f);
        ASSERT_LE (f, 1.0f);
        ASSERT_GE (d, 0.0);
        ASSERT_LE (d, 1.0);
    }
}

TEST (Random, ClockSeededGeneratorsDraw)
{
    Random random;
    int trues = 0;
    for (int i = 0; i < 1000; ++i)
        trues += random.nextBool() ? 1 : 0;
    // A fair coin lands far inside 350..650 true results in 1000 draws, so only a generator stuck
    // on one value fails this.
    EXPECT_GT (trues, 350);
    EXPECT_LT (trues, 650);
}
