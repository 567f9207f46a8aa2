/*
 * Tests the custom widgets: how OptionMenu maps values to entries, which strip picture
 * FilmstripKnob and OnOffSwitch show, where VectorSimpleKnob points, FolderButton's icon geometry
 * and colours, and TextButton's defaults and gradient reference counts, ending with a render
 * compared to a stored reference. Resources writes test strips as PNGs into a temporary folder and
 * makes it the bitmap resource folder while it lives. shownPicture renders a lone view offscreen
 * and reads back which picture shows from the colour of its centre pixel.
 */
#include "editors/widgets/FilmstripKnob.h"
#include "editors/widgets/FolderButton.h"
#include "editors/widgets/OnOffSwitch.h"
#include "editors/widgets/OptionMenu.h"
#include "editors/widgets/TextButton.h"
#include "editors/widgets/VectorSimpleKnob.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TemporaryFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace VSTGUI;

namespace
{
// Checks that a value which is not a number falls back to the first entry or picture.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr double pi = 3.14159265358979323846;

// A vertical strip of solid pictures at scale factor 2; picture i has red i, green 255 − i.
void writeStrip (const std::string& path, int pictures, int pointHeight, int pointWidth)
{
    // The image is twice the point size in pixels, so loading at scale factor 2 gives the intended
    // point size.
    cairo_surface_t* image = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 2 * pointWidth, 2 * pictures * pointHeight);
    cairo_t* cr = cairo_create (image);
    for (int i = 0; i < pictures; ++i)
    {
        // The colour encodes the picture index for shownPicture; picture 49 is red 49, green 206,
        // blue 7, which needs at most 256 pictures.
        cairo_set_source_rgb (cr, i / 255.0, (255 - i) / 255.0, 7 / 255.0);
        cairo_rectangle (cr, 0, 2 * i * pointHeight, 2 * pointWidth, 2 * pointHeight);
        cairo_fill (cr);
    }
    cairo_destroy (cr);
    cairo_surface_write_to_png (image, path.c_str());
    cairo_surface_destroy (image);
}

// Bitmaps of the test's own, read as bundle resources are.
struct Resources
{
    Resources()
    {
        // 99 pictures of 2 by 60 points for the knob, and two of 10 by 10 for the switch's off and
        // on states.
        writeStrip (folder / "Strip.png", 99, 60, 2);
        writeStrip (folder / "Switch.png", 2, 10, 10);
        CBitmap::setResourceFolder (folder.path());
    }
    ~Resources()    { CBitmap::setResourceFolder (""); }

    static SharedPointer<CBitmap> load (const char* name)
    {
        SharedPointer<CBitmap> bitmap;
        bitmap.adopt (new CBitmap (name));
        if (bitmap->isLoaded())
            bitmap->getPlatformBitmap()->setScaleFactor (2);
        return bitmap;
    }

    TemporaryFolder folder;
};

// The picture a view shows: the red channel of its centre pixel (strip pictures are solid).
int shownPicture (CView* view)
{
    // The frame is exactly the view's size on black, so a view that draws nothing decodes to −1.
    ScopedFrame frame (CRect (0, 0, view->getWidth(), view->getHeight()));
    frame->setBackgroundColor (kBlackCColor);
    // The extra reference keeps the view alive after the frame drops it without forgetting, so the
    // caller still owns it.
    view->remember();
    frame->addView (view);
    auto image = renderOffscreen (frame.get(), 2);
    // Rendered at scale 2, the pixel at (width, height) is the view's centre: for a 2 by 60 knob,
    // pixel (2, 60) of a 4 by 120 image.
    const Pixel p = pixelAt (image->getSurface(), int (view->getWidth()), int (view->getHeight()));
    frame->removeView (view, false);
    view->forget();
    return p.green == 255 - p.red && p.blue == 7 ? p.red : -1;
}

// The tolerance absorbs antialiasing at the edges of strokes.
void expectNear (const Pixel& actual, const CColor& expected, int tolerance = 12)
{
    EXPECT_NEAR (actual.red, expected.red, tolerance) << actual;
    EXPECT_NEAR (actual.green, expected.green, tolerance) << actual;
    EXPECT_NEAR (actual.blue, expected.blue, tolerance) << actual;
}
}

TEST (OptionMenu, NormalisedValueToEntry)
{
    OptionMenu menu (CRect (0, 0, 80, 18), nullptr, 1, nullptr, nullptr, COptionMenu::kCheckStyle);
    for (const char* title : { "Mono", "Dual Mono", "Stereo" })
        menu.addEntry (title);
    // The cases fit splitting 0 … 1 into three equal parts: 0.34 × 3 = 1.02 gives entry 1, 0.67 ×
    // 3 = 2.01 gives entry 2, and out-of-range values clamp.
    const std::vector<std::pair<float, int32>> cases {
        { 0.0f, 0 }, { 0.34f, 1 }, { 0.67f, 2 }, { 1.0f, 2 }, { 1.5f, 2 }, { -1.0f, 0 }, { notANumber, 0 } };
    for (const auto& [value, entry] : cases)
    {
        menu.setValueNormalized (value);
        EXPECT_EQ (menu.getCurrentIndex(), entry) << value;
        // The plain value is the entry index itself.
        EXPECT_EQ (menu.getValue(), float (entry)) << value;
    }
}

TEST (OptionMenu, NoEntryOrOneEntry)
{
    OptionMenu empty (CRect (0, 0, 80, 18), nullptr, 1);
    for (float value : { 0.0f, 0.5f, 1.0f })
    {
        empty.setValueNormalized (value);
        // With no entries the index is −1 while both values stay 0.
        EXPECT_EQ (empty.getCurrentIndex(), -1);
        EXPECT_EQ (empty.getValue(), 0);
        EXPECT_EQ (empty.getValueNormalized(), 0);
    }
    OptionMenu single (CRect (0, 0, 80, 18), nullptr, 1);
    single.addEntry ("Only");
    for (float value : { 0.0f, 0.5f, 1.0f })
    {
        single.setValueNormalized (value);
        EXPECT_EQ (single.getCurrentIndex(), 0);
        EXPECT_EQ (single.getValueNormalized(), 0);
    }
    // Selecting past the last entry fails and keeps the current index.
    EXPECT_FALSE (single.setCurrent (1));
    EXPECT_EQ (single.getCurrentIndex(), 0);
}

TEST (FilmstripKnob, ValueToPicture)
{
    Resources resources;
    auto strip = Resources::load ("Strip.png");
    ASSERT_TRUE (strip->isLoaded());
    struct Case
    {
        float value;
        bool inverse;
        int picture;
    };
    // 1.5 is set as a plain value: the knob's range is 0 … 1, so its normalised value is above 1.
    const Case cases[] = { { 0, false, 0 },  { 0.5f, false, 49 }, { 1, false, 98 }, { 1, true, 0 },
                           { 0, true, 98 },  { notANumber, false, 0 },   { 1.5f, false, 98 }, { -0.5f, false, 0 } };
    // Picture = value × 98 clamped to 0 … 98, so 0.5 gives 49; the inverse setting counts from the
    // other end.
    for (const Case& c : cases)
    {
        // A fresh knob per case, exactly one picture (2 by 60) in size, released by the forget
        // below.
        auto* knob = new FilmstripKnob (CRect (0, 0, 2, 60), nullptr, 16, strip.get());
        EXPECT_EQ (knob->getNumSubPixmaps(), 99);
        knob->setInverseBitmap (c.inverse);
        knob->setValue (c.value);
        // The offset into the strip is the picture index times the 60 point picture height.
        EXPECT_EQ (knob->pictureOffset(), c.picture * 60) << c.value;
        EXPECT_EQ (shownPicture (knob), c.picture) << c.value;
        knob->forget();
    }
}

TEST (FilmstripKnob, MissingBitmapDrawsNothing)
{
    Resources resources;
    auto missing = Resources::load ("Missing.png");
    auto* knob = new FilmstripKnob (CRect (0, 0, 2, 60), nullptr, 16, missing.get());
    knob->setValue (0.5f);
    // With no bitmap there are no pictures, the offset stays 0 and only the black background
    // shows.
    EXPECT_EQ (knob->getNumSubPixmaps(), 0);
    EXPECT_EQ (knob->pictureOffset(), 0);
    EXPECT_EQ (shownPicture (knob), -1);
    knob->forget();
}

TEST (OnOffSwitch, UpperPictureBelowHalfLowerFromHalf)
{
    Resources resources;
    auto pictures = Resources::load ("Switch.png");
    // The lower picture shows from 0.5 inclusive; below it, and for NaN, the upper one.
    const std::vector<std::pair<float, int>> cases { { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.0f, 1 }, { notANumber, 0 } };
    for (const auto& [value, picture] : cases)
    {
        auto* toggle = new OnOffSwitch (CRect (0, 0, 10, 10), nullptr, 7, pictures.get());
        toggle->setValue (value);
        EXPECT_EQ (shownPicture (toggle), picture) << value;
        toggle->forget();
    }
}

TEST (VectorSimpleKnob, PointerDirections)
{
    // A 40 by 40 knob: centre (20, 20), half size 20; the pointer runs from 2 to 19 points out.
    struct Case
    {
        float value;
        double angle;
    };
    // Angles in y-down coordinates: 0 points down-left, 0.5 straight up, 1 down-right, a sweep of
    // three quarters of a turn through the top.
    const Case cases[] = { { 0.0f, 3 * pi / 4 }, { 0.5f, 3 * pi / 2 }, { 1.0f, pi / 4 } };
    for (const Case& c : cases)
    {
        ScopedFrame frame (CRect (0, 0, 40, 40));
        frame->setBackgroundColor (kBlackCColor);
        auto* knob = new VectorSimpleKnob (CRect (0, 0, 40, 40), nullptr, 0);
        knob->lineWidth = 2.0;
        knob->color = kWhiteCColor;
        knob->setValue (c.value);
        frame->addView (knob);
        auto image = renderOffscreen (frame.get());
        auto probe = [&] (double angle) {
            // The probe sits 11 points out, inside the 2 to 19 point pointer, and the 0.5 shift
            // centres the pixel; for 0.5 it reads pixel (19, 8).
            const double x = 20 + 11 * std::cos (angle) - 0.5, y = 20 + 11 * std::sin (angle) - 0.5;
            return pixelAt (image->getSurface(), int (std::floor (x)), int (std::floor (y)));
        };
        expectNear (probe (c.angle), kWhiteCColor, 40);
        // Nothing drawn on the opposite side at that distance.
        expectNear (probe (c.angle + pi), kBlackCColor, 40);
    }
}

TEST (VectorSimpleKnob, EqualMinimumAndMaximumStillDraws)
{
    ScopedFrame frame (CRect (0, 0, 40, 40));
    frame->setBackgroundColor (kBlackCColor);
    auto* knob = new VectorSimpleKnob (CRect (0, 0, 40, 40), nullptr, 0);
    knob->lineWidth = 2.0;
    knob->setMin (0.5f);
    knob->setMax (0.5f);
    knob->setValue (0.5f);
    frame->addView (knob);
    auto image = renderOffscreen (frame.get());
    // Equal bounds must leave the cairo context error-free, so the drawing has not gone wrong.
    EXPECT_EQ (cairo_status (image->getCairo()), CAIRO_STATUS_SUCCESS);
    // The pointer rests at the minimum, and the circle is there.
    expectNear (pixelAt (image->getSurface(), int (20 - 11 * std::sqrt (0.5) - 0.5), int (20 + 11 * std::sqrt (0.5) - 0.5)),
                kWhiteCColor, 40);
    // Pixel (19, 0) lies on the outline at the top, showing the circle still draws.
    expectNear (pixelAt (image->getSurface(), 19, 0), kWhiteCColor, 40);
}

TEST (FolderButton, IconGeometryAndPressedColours)
{
    const CColor icon (200, 200, 0, 255), iconPressed (0, 200, 200, 255);
    const CColor fill (20, 20, 90, 255), fillPressed (90, 20, 20, 255);
    const CColor frameColour (0, 160, 0, 255), framePressed (160, 0, 160, 255);
    for (bool pressed : { false, true })
    {
        ScopedFrame frame (CRect (0, 0, 50, 50));
        frame->setBackgroundColor (kBlackCColor);
        // L = 10, T = 20: the icon box runs from (14, 26) to (28, 38).
        auto* button = new FolderButton (CRect (10, 20, 34, 44), nullptr, 2, nullptr);
        // Each colour differs in its channels, so every probe can tell icon, fill and frame apart
        // in either state.
        button->lineWidth = 1;
        button->iconColor = icon;
        button->iconColorPressed = iconPressed;
        button->fillColor = fill;
        button->fillColorPressed = fillPressed;
        button->frameColor = frameColour;
        button->frameColorPressed = framePressed;
        // A value of 1 selects the pressed colours.
        button->setValue (pressed ? 1 : 0);
        frame->addView (button);
        auto image = renderOffscreen (frame.get());
        cairo_surface_t* pixels = image->getSurface();
        const CColor& iconShown = pressed ? iconPressed : icon;
        const CColor& fillShown = pressed ? fillPressed : fill;
        expectNear (pixelAt (pixels, 14, 32), iconShown);          // left side
        expectNear (pixelAt (pixels, 28, 32), iconShown);          // right side
        expectNear (pixelAt (pixels, 21, 38), iconShown);          // bottom
        expectNear (pixelAt (pixels, 21, 30), iconShown);          // flap, 4 below the top
        expectNear (pixelAt (pixels, 24, 27), iconShown);          // top of the body, 1 below the top
        expectNear (pixelAt (pixels, 17, 26), iconShown);          // top of the tab
        expectNear (pixelAt (pixels, 21, 34), fillShown);          // inside the body
        expectNear (pixelAt (pixels, 12, 32), fillShown);          // left of the icon
        expectNear (pixelAt (pixels, 24, 25), fillShown);          // above the body, right of the tab
        // The frame's left and right edges fall at x 10 and 33, the button's first and last
        // columns.
        expectNear (pixelAt (pixels, 10, 32), pressed ? framePressed : frameColour);
        expectNear (pixelAt (pixels, 33, 32), pressed ? framePressed : frameColour);
    }
}

TEST (TextButton, LooksOfTheSystem)
{
    TextButton button (CRect (0, 0, 60, 20), nullptr, 1, String ("OK"));
    EXPECT_EQ (button.getTitle(), "OK");
    EXPECT_EQ (button.getFont(), kNormalFontSmaller);
    EXPECT_EQ (button.getTextColor(), kWhiteCColor);
    EXPECT_EQ (button.getTextColorHighlighted(), kRedCColor);
    EXPECT_EQ (button.getFrameColor(), kGreyCColor);
    EXPECT_EQ (button.getFrameColorHighlighted(), kRedCColor);
    ASSERT_NE (button.getGradient(), nullptr);
    EXPECT_EQ (button.getGradient()->getStartColor(), CColor (40, 40, 40, 255));
    EXPECT_EQ (button.getGradient()->getEndColor(), kBlackCColor);
    // Normal and highlighted gradients are separate objects, so replacing one leaves the other.
    EXPECT_NE (button.getGradient(), button.getGradientHighlighted());
}

TEST (TextButton, EachGradientIsReleasedExactlyOnce)
{
    auto* button = new TextButton (CRect (0, 0, 60, 20), nullptr, 1, String ("Load"));
    SharedPointer<CGradient> original (button->getGradient());
    SharedPointer<CGradient> replacement;
    replacement.adopt (CGradient::create (0, 1, kRedCColor, kBlueCColor));
    // Ours, the button's kept one and the kit's.
    button->setGradient (replacement.get());
    // Setting it also drops the button's hold on the original, leaving only the test's reference.
    EXPECT_EQ (replacement->getNbReference(), 3);
    EXPECT_EQ (original->getNbReference(), 1);
    button->setGradientHighlighted (replacement.get());
    // Setting the same gradient as highlighted adds two more references, as the first setting did.
    EXPECT_EQ (replacement->getNbReference(), 5);
    button->forget();
    // Back to one reference: releasing the button let go of all four references it had taken.
    EXPECT_EQ (replacement->getNbReference(), 1);
}

TEST (Widgets, LooksMatchTheReviewedReference)
{
    Resources resources;
    auto strip = Resources::load ("Strip.png");
    auto pictures = Resources::load ("Switch.png");
    ScopedFrame frame (CRect (0, 0, 220, 70));
    frame->setBackgroundColor (CColor (50, 50, 50, 255));
    frame->addView (new TextButton (CRect (5, 5, 65, 25), nullptr, 1, String ("Load")));
    auto* pressedButton = new TextButton (CRect (5, 30, 65, 50), nullptr, 1, String ("Save"));
    pressedButton->setValue (1);
    frame->addView (pressedButton);
    auto* menu = new OptionMenu (CRect (70, 5, 140, 23), nullptr, 2, nullptr, nullptr, COptionMenu::kCheckStyle);
    menu->addEntry ("Stereo");
    menu->setFont (kNormalFontSmaller);
    frame->addView (menu);
    auto* knob = new VectorSimpleKnob (CRect (70, 28, 110, 68), nullptr, 3);
    knob->lineWidth = 2.0;
    knob->setValue (0.3f);
    frame->addView (knob);
    auto* filmstrip = new FilmstripKnob (CRect (150, 5, 152, 65), nullptr, 4, strip.get());
    filmstrip->setValue (0.5f);
    frame->addView (filmstrip);
    frame->addView (new FolderButton (CRect (160, 30, 184, 54), nullptr, 5, nullptr));
    auto* toggle = new OnOffSwitch (CRect (195, 30, 205, 40), nullptr, 6, pictures.get());
    toggle->setValue (1);
    frame->addView (toggle);
    // One of each widget in set states (pressed, 0.3, picture 49, on) is rendered at scale 2 and
    // compared with the stored reference named widgets; the message explains any mismatch.
    auto image = renderOffscreen (frame.get(), 2);
    const ImageComparison comparison = compareWithReference (image->getSurface(), "widgets");
    EXPECT_TRUE (comparison.matches) << comparison.message;
}
