#include "support/BundleBitmaps.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{
struct BitmapSize
{
    const char* name;
    CCoord width, height;   // points, at scale factor 2
};

// The backgrounds cover the 888 by 439 point content area; the knob strip holds 99 frames of
// 48 by 48; the switches stack their off and on states.
constexpr BitmapSize expectedSizes[] = {
    { "ContainerBackground.png", 888, 439 },
    { "VeltoBackground.png", 888, 439 },
    { "DottedPlasticKnob.png", 48, 48 * 99 },
    { "FaderHead.png", 28, 40 },
    { "SoloButton.png", 24, 2 * 24 },
    { "PhaseButton.png", 24, 2 * 24 },
};
}

TEST (BundleBitmaps, EveryBitmapLoadsAtItsSizeInPointsFromTwicePixels)
{
    BundleBitmaps bitmaps;
    for (const auto& expected : expectedSizes)
    {
        SCOPED_TRACE (expected.name);
        SharedPointer<CBitmap> bitmap;
        bitmap.adopt (new CBitmap (expected.name));
        ASSERT_TRUE (bitmap->isLoaded());
        EXPECT_EQ (bitmap->getPlatformBitmap()->getPixelSize(), CPoint (2 * expected.width, 2 * expected.height));
        bitmap->getPlatformBitmap()->setScaleFactor (2);
        EXPECT_EQ (bitmap->getWidth(), expected.width);
        EXPECT_EQ (bitmap->getHeight(), expected.height);
    }
}
