/*
 * Tests how ParameterRange maps normalized positions to plain values and back. The taper curves 1
 * to 6 are checked against the independent reference formulas below and against hand-worked
 * values. Every other curve number should behave as the identity. The ranges are built as { min,
 * max, curve, flag, flag }. Further tests cover round trips over assorted spans, clamped and
 * unclamped normalizing, a range whose bounds are equal, positions outside [0, 1], and how
 * contains treats the two bound flags.
 */
#include "framework/parameters/ParameterRange.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace
{
// The taper curves written out once more, independently, as their formulas read: single
// precision, single-precision constants, left to right.
float forwardReference (int curve, float x)
{
    // The S-shaped curves 3 and 4 need each half of [0, 1] rescaled to a full unit: a maps [0,
    // 0.5) onto [0, 1), and b maps [0.5, 1] onto [0, 1].
    const float a = 2.0f * x;
    const float b = 2.0f * x - 1.0f;
    switch (curve)
    {
        // At 0.5 this gives 0.5 / (9 - 4) = 0.1, the known value listed for curve 1.
        case 1: return x / (9.0f - 8.0f * x);
        // Curve 2 is the inverse of curve 1, so 0.5 goes to 4.5 / 5 = 0.9.
        case 2: return 9.0f * x / (8.0f * x + 1.0f);
        // Curve 1 runs on the lower half and curve 2 on the upper half, each squeezed into half
        // the output. At 0.25, a = 0.5, which gives 0.5 * 0.5 / 5 = 0.05.
        case 3: return x < 0.5f ? 0.5f * a / (9.0f - 8.0f * a) : 0.5f * (9.0f * b / (8.0f * b + 1.0f) + 1.0f);
        // This is the reverse pairing. At 0.25, 0.5 * 9 * 0.5 / (4 + 1) = 0.45.
        case 4: return x < 0.5f ? 0.5f * 9.0f * a / (8.0f * a + 1.0f) : 0.5f * (b / (9.0f - 8.0f * b) + 1.0f);
        // Two line segments meet at (0.5, 0.1). At 0.75, 0.25 * 1.8 + 0.1 = 0.55.
        case 5: return x <= 0.5f ? 2.0f * x * 0.1f : (x - 0.5f) * 1.8f + 0.1f;
        // The segments meet at (0.1, 0.5). At 0.55, (0.1 - 0.275 - 0.5) / -0.9 = 0.75.
        case 6: return x <= 0.1f ? (0.5f * x) / 0.1f : (0.1f - 0.5f * x - 0.5f) / (-0.9f);
        default: return x;
    }
}

// Each case undoes the forward curve of the same number. Curve 1's inverse is curve 2's formula, 3
// and 4 swap the same way, and 5 and 6 swap their segments.
float inverseReference (int curve, float e)
{
    const float g = 2.0f * e;
    const float h = 2.0f * e - 1.0f;
    switch (curve)
    {
        case 1: return 9.0f * e / (8.0f * e + 1.0f);
        case 2: return e / (9.0f - 8.0f * e);
        case 3: return e < 0.5f ? 0.5f * 9.0f * g / (8.0f * g + 1.0f) : 0.5f * (h / (9.0f - 8.0f * h) + 1.0f);
        case 4: return e < 0.5f ? 0.5f * g / (9.0f - 8.0f * g) : 0.5f * (9.0f * h / (8.0f * h + 1.0f) + 1.0f);
        case 5: return e <= 0.1f ? (0.5f * e) / 0.1f : (0.1f - 0.5f * e - 0.5f) / (-0.9f);
        case 6: return e <= 0.5f ? 2.0f * e * 0.1f : (e - 0.5f) * 1.8f + 0.1f;
        default: return e;
    }
}

// Distance in representable floats; both values are non-negative here.
int64_t ulps (float a, float b)
{
    // For non-negative floats the bit patterns, read as integers, keep the order of the values, so
    // their difference counts the representable floats between them. Widening to 64 bits keeps the
    // subtraction from overflowing.
    return std::abs (static_cast<int64_t> (std::bit_cast<int32_t> (a)) - static_cast<int64_t> (std::bit_cast<int32_t> (b)));
}

ParameterRange unitRange (int curve)
{
    // On a 0 to 1 range, toPlain returns the curve's own value, so it can be compared with the
    // reference directly.
    return { 0.0f, 1.0f, curve, true, true };
}
}

TEST (ParameterRangeTest, CurvesMatchTheirFormulasWithinOneUlp)
{
    // Curves -1 and 7 lie outside the numbered ones and are expected to match the identity
    // default.
    for (int curve = -1; curve <= 7; ++curve)
    {
        for (int i = 0; i <= 100; ++i)
        {
            const float x = static_cast<float> (i) / 100.0f;
            EXPECT_LE (ulps (forwardReference (curve, x), ParameterRange::toPlain (unitRange (curve), x)), 1)
                << "curve " << curve << " at " << x;
            // The unclamped toNormalized is compared with the inverse formula on the same
            // 101-point grid, with x read as a plain value.
            EXPECT_LE (ulps (inverseReference (curve, x), ParameterRange::toNormalized (unitRange (curve), false, x)), 1)
                << "inverse curve " << curve << " at " << x;
        }
    }
}

TEST (ParameterRangeTest, KnownCurveValues)
{
    struct Case
    {
        int curve;
        float position;
        float value;
    };
    // Each entry gives a curve, a position and the plain value expected on the unit range. The
    // midpoints of curves 3 and 4 land on exactly 0.5.
    const Case cases[] = {
        { 1, 0.5f, 0.1f }, { 2, 0.5f, 0.9f }, { 3, 0.25f, 0.05f }, { 3, 0.75f, 0.95f }, { 4, 0.25f, 0.45f },
        { 4, 0.75f, 0.55f }, { 5, 0.25f, 0.05f }, { 5, 0.75f, 0.55f }, { 6, 0.05f, 0.25f }, { 6, 0.55f, 0.75f },
        { 3, 0.5f, 0.5f }, { 4, 0.5f, 0.5f }, { 7, 0.3f, 0.3f }, { -1, 0.3f, 0.3f },
    };
    for (const Case& c : cases)
        EXPECT_LE (ulps (c.value, ParameterRange::toPlain (unitRange (c.curve), c.position)), 1)
            << "curve " << c.curve << " at " << c.position;

    // Every curve must start at exactly 0. At the top end, rounding in the constants may leave the
    // result one float away from 1.
    for (int curve = 0; curve <= 6; ++curve)
    {
        EXPECT_EQ (0.0f, ParameterRange::toPlain (unitRange (curve), 0.0f)) << curve;
        EXPECT_LE (ulps (1.0f, ParameterRange::toPlain (unitRange (curve), 1.0f)), 1) << curve;
    }
}

TEST (ParameterRangeTest, PlainToNormalizedToPlainRoundTrips)
{
    // The spans vary widely, one range is reversed (10 down to 0), and curves 7 and -1 take the
    // identity path.
    const ParameterRange ranges[] = {
        { -18.0f, 18.0f, 0, true, true }, { 20.0f, 20000.0f, 1, true, true }, { 0.0f, 100.0f, 2, true, true },
        { -1.0f, 1.0f, 3, true, true },   { 0.0f, 1.0f, 4, true, true },      { 0.0f, 50.0f, 5, true, true },
        { 10.0f, 0.0f, 6, true, true },   { 0.0f, 1.0f, 7, true, true },      { 0.0f, 1.0f, -1, true, true },
    };
    for (const ParameterRange& range : ranges)
    {
        // fabs keeps the tolerance positive for the reversed range.
        const float span = std::fabs (range.max - range.min);
        for (int i = 0; i <= 100; ++i)
        {
            const float x = static_cast<float> (i) / 100.0f;
            const float plain = ParameterRange::toPlain (range, x);
            EXPECT_NEAR (x, ParameterRange::toNormalized (range, false, plain), 2e-6f) << "curve " << range.curve << " at " << x;
            // The plain tolerance grows with the span. For 20 to 20000 it is 19980 * 2e-6, about
            // 0.04.
            EXPECT_NEAR (plain, ParameterRange::toPlain (range, ParameterRange::toNormalized (range, false, plain)), span * 2e-6f)
                << "curve " << range.curve << " at " << x;
        }
    }
}

TEST (ParameterRangeTest, ClampedAndUnclampedNormalizing)
{
    // Linear curve on -18..18: 9 normalizes to (9 + 18) / 36 = 0.75.
    const ParameterRange gain { -18.0f, 18.0f, 0, true, true };
    EXPECT_EQ (0.75f, ParameterRange::toNormalized (gain, true, 9.0f));
    EXPECT_EQ (0.0f, ParameterRange::toNormalized (gain, true, -18.0f));
    // Clamping pins values beyond either bound to 0 or 1, and NaN becomes 0.
    EXPECT_EQ (0.0f, ParameterRange::toNormalized (gain, true, -30.0f));
    EXPECT_EQ (1.0f, ParameterRange::toNormalized (gain, true, 18.0f));
    EXPECT_EQ (1.0f, ParameterRange::toNormalized (gain, true, 40.0f));
    EXPECT_EQ (0.0f, ParameterRange::toNormalized (gain, true, std::numeric_limits<float>::quiet_NaN()));
    // Unclamped, -30 gives (-30 + 18) / 36, about -0.33.
    EXPECT_LT (ParameterRange::toNormalized (gain, false, -30.0f), 0.0f);
    EXPECT_GT (ParameterRange::toNormalized (gain, false, 40.0f), 1.0f);
}

TEST (ParameterRangeTest, EmptyRangeDividesByNothing)
{
    // With min equal to max, unclamped normalizing is expected to give 0 whatever the value,
    // clamped gives 1 at the bound, and toPlain gives 3 at any position.
    const ParameterRange empty { 3.0f, 3.0f, 1, true, true };
    EXPECT_EQ (0.0f, ParameterRange::toNormalized (empty, false, 3.0f));
    EXPECT_EQ (0.0f, ParameterRange::toNormalized (empty, false, 5.0f));
    EXPECT_EQ (1.0f, ParameterRange::toNormalized (empty, true, 3.0f));
    EXPECT_EQ (3.0f, ParameterRange::toPlain (empty, 0.5f));
}

TEST (ParameterRangeTest, PositionsOutsideTheUnitIntervalAreClampedBeforeTheCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int curve = 0; curve <= 6; ++curve)
    {
        // Positions are expected to be clamped into [0, 1] before the curve runs, so 1.125 and 2
        // act as 1, while -0.5 and NaN act as 0 and give min.
        const ParameterRange range { -18.0f, 18.0f, curve, true, true };
        // Curve 1 would divide by zero at 1.125 and turn negative beyond it.
        EXPECT_EQ (ParameterRange::toPlain (range, 1.0f), ParameterRange::toPlain (range, 1.125f)) << curve;
        EXPECT_EQ (ParameterRange::toPlain (range, 1.0f), ParameterRange::toPlain (range, 2.0f)) << curve;
        EXPECT_EQ (-18.0f, ParameterRange::toPlain (range, -0.5f)) << curve;
        EXPECT_EQ (-18.0f, ParameterRange::toPlain (range, nan)) << curve;
    }

    // A NaN position falls back to the second argument, itself clamped into [0, 1]: 3 becomes 1
    // and NaN becomes 0. Minus infinity clamps to 0, and an in-range 0.6 passes unchanged
    // regardless of the fallback.
    EXPECT_EQ (0.25f, ParameterRange::clampPosition (nan, 0.25f));
    EXPECT_EQ (1.0f, ParameterRange::clampPosition (nan, 3.0f));
    EXPECT_EQ (0.0f, ParameterRange::clampPosition (nan, nan));
    EXPECT_EQ (0.0f, ParameterRange::clampPosition (-std::numeric_limits<float>::infinity(), 0.5f));
    EXPECT_EQ (0.6f, ParameterRange::clampPosition (0.6f, 0.5f));
}

TEST (ParameterRangeTest, ContainsHonoursTheBoundFlags)
{
    // The two flags decide whether min and max themselves count as inside. NaN is never contained.
    const ParameterRange both { 0.0f, 1.0f, 0, true, true };
    const ParameterRange neither { 0.0f, 1.0f, 0, false, false };
    EXPECT_TRUE (both.contains (0.0f));
    EXPECT_TRUE (both.contains (1.0f));
    EXPECT_TRUE (both.contains (0.5f));
    EXPECT_FALSE (both.contains (1.5f));
    EXPECT_FALSE (both.contains (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE (neither.contains (0.0f));
    EXPECT_FALSE (neither.contains (1.0f));
    EXPECT_TRUE (neither.contains (0.5f));
}
