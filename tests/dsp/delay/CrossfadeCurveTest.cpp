/*
 * Checks CrossfadeCurve::valueAt against known values, and that each of its count curves starts at
 * 0, ends at 1 and never falls over a hundred steps.
 */
#include "dsp/delay/CrossfadeCurve.h"

#include <gtest/gtest.h>

TEST(CrossfadeCurveTest, KnownValues)
{
    struct Case
    {
        int curve;
        float position;
        float value;
    };
    // Curves 3 and 4 give values symmetric about 0.5 at 0.25 and 0.75; curves -1 and 7 give the
    // position itself, as curve 0 does.
    const Case cases[] = {
        {0, 0.3f, 0.3f}, {1, 0.5f, 0.1f}, {2, 0.5f, 0.9f}, {3, 0.25f, 0.05f}, {3, 0.75f, 0.95f},
        {4, 0.25f, 0.45f}, {4, 0.75f, 0.55f}, {5, 0.5f, 0.1f}, {5, 0.75f, 0.55f}, {6, 0.1f, 0.5f},
        {6, 0.05f, 0.25f}, {-1, 0.3f, 0.3f}, {7, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, CrossfadeCurve::valueAt(c.curve, c.position), 1e-6f)
            << "curve " << c.curve << " at " << c.position;
}

TEST(CrossfadeCurveTest, EveryCurveRisesFromZeroToOne)
{
    for (int curve = 0; curve < CrossfadeCurve::count; ++curve)
    {
        EXPECT_EQ(0.0f, CrossfadeCurve::valueAt(curve, 0.0f)) << curve;
        EXPECT_NEAR(1.0f, CrossfadeCurve::valueAt(curve, 1.0f), 1e-6f) << curve;
        float previous = 0.0f;
        for (int i = 1; i <= 100; ++i)
        {
            const float value = CrossfadeCurve::valueAt(curve, static_cast<float>(i) / 100.0f);
            EXPECT_GE(value, previous) << "curve " << curve << " step " << i;
            previous = value;
        }
    }
}
