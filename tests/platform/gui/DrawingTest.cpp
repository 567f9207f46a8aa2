/*
 * Builds one frame of nested, overlapping, translucent, hidden, stroked and faded containers plus
 * a label, renders it offscreen, and checks the image against a stored reference and at chosen
 * pixels. The other tests drive an offscreen context, bitmaps, font widths and label truncation
 * directly. The pixel coordinates follow the rectangles set in Scene, so moving a box there means
 * moving its checks.
 */
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextLabel.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TemporaryFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <limits>

using namespace VSTGUI;

namespace
{
constexpr CColor red (255, 0, 0, 255), green (0, 255, 0, 255), blue (0, 0, 255, 255), yellow (255, 255, 0, 255);
// Every blended value below starts from this grey of 20 per channel.
constexpr CColor frameBack (20, 20, 20, 255);

CViewContainer* box (const CRect& rect, const CColor& color, CDrawStyle style = kDrawFilledAndStroked)
{
    auto* view = new CViewContainer (rect);
    view->setBackgroundColor (color);
    view->setBackgroundColorDrawStyle (style);
    return view;
}

// Every kind of container drawing on one frame: nested, overlapping, translucent, hidden,
// stroked only, faded by the view's alpha, and a line of text.
struct Scene
{
    Scene() : frame (CRect (0, 0, 160, 90))
    {
        frame->setBackgroundColor (frameBack);
        outer = box (CRect (10, 10, 60, 50), red);
        outer->addView (box (CRect (5, 5, 25, 25), blue));
        frame->addView (outer);
        frame->addView (box (CRect (70, 10, 110, 50), green));
        // Alpha 128 of 255 is about half: over the frame each channel becomes 20 + 235 × 128 / 255
        // ≈ 138, and over green the red and blue rise to about 128.
        frame->addView (box (CRect (90, 30, 130, 70), CColor (255, 255, 255, 128)));
        hidden = box (CRect (135, 5, 155, 25), yellow);
        hidden->setVisible (false);
        frame->addView (hidden);
        frame->addView (box (CRect (135, 30, 155, 50), kWhiteCColor, kDrawStroked));
        faded = box (CRect (135, 55, 155, 75), kWhiteCColor, kDrawFilled);
        // The view's alpha scales its fill: white at 0.5 over 20 gives 20 + 235 × 0.5 = 137.5,
        // within the tolerance of 138.
        faded->setAlphaValue (0.5f);
        frame->addView (faded);
        auto* label = new CTextLabel (CRect (10, 60, 80, 80), "Velto ÄÖ");
        label->setFont (kNormalFont);
        frame->addView (label);
    }

    ScopedFrame frame;
    CViewContainer* outer;
    CViewContainer* hidden;
    CViewContainer* faded;
};

// Each channel may differ by the tolerance, default 2, which absorbs rounding of blends such as
// 137.5; streaming the actual pixel shows it in every failure.
void expectNear (const Pixel& actual, const Pixel& expected, int tolerance = 2)
{
    EXPECT_NEAR (actual.red, expected.red, tolerance) << actual;
    EXPECT_NEAR (actual.green, expected.green, tolerance) << actual;
    EXPECT_NEAR (actual.blue, expected.blue, tolerance) << actual;
    EXPECT_NEAR (actual.alpha, expected.alpha, tolerance) << actual;
}
}

TEST (Drawing, SceneMatchesItsReviewedReference)
{
    Scene scene;
    auto image = renderOffscreen (scene.frame.get());
    ASSERT_TRUE (image);
    const ImageComparison comparison = compareWithReference (image->getSurface(), "containers");
    EXPECT_TRUE (comparison.matches) << comparison.message;
}

TEST (Drawing, PixelsFollowTheViewsGeometry)
{
    Scene scene;
    auto image = renderOffscreen (scene.frame.get());
    cairo_surface_t* pixels = image->getSurface();
    // Children are placed in their container's coordinates: the blue box covers 15 … 35.
    expectNear (pixelAt (pixels, 12, 12), { 255, 0, 0, 255 });
    expectNear (pixelAt (pixels, 15, 15), { 0, 0, 255, 255 });
    expectNear (pixelAt (pixels, 34, 34), { 0, 0, 255, 255 });
    // Right and bottom edges are exclusive: the blue box ends at 34, and 35 is outer's red again.
    expectNear (pixelAt (pixels, 35, 35), { 255, 0, 0, 255 });
    // Later views draw over earlier ones; half-transparent white over green and over the frame.
    expectNear (pixelAt (pixels, 80, 20), { 0, 255, 0, 255 });
    expectNear (pixelAt (pixels, 100, 40), { 128, 255, 128, 255 });
    expectNear (pixelAt (pixels, 120, 60), { 138, 138, 138, 255 });
    // Hidden views draw nothing; a stroked container draws only its one-pixel edge.
    expectNear (pixelAt (pixels, 145, 15), { 20, 20, 20, 255 });
    // The edge lies on the box's outermost pixels, 135 and 154 across and 30 down; the centre and
    // y 50, one past the bottom, keep the frame grey.
    expectNear (pixelAt (pixels, 135, 40), { 255, 255, 255, 255 });
    expectNear (pixelAt (pixels, 154, 40), { 255, 255, 255, 255 });
    expectNear (pixelAt (pixels, 145, 30), { 255, 255, 255, 255 });
    expectNear (pixelAt (pixels, 145, 40), { 20, 20, 20, 255 });
    expectNear (pixelAt (pixels, 145, 50), { 20, 20, 20, 255 });
    // The view's alpha halves its fill.
    expectNear (pixelAt (pixels, 145, 65), { 138, 138, 138, 255 });
}

TEST (Drawing, NonFiniteCoordinatesNeverBreakTheContext)
{
    // Each call below gets NaN or infinity in a different argument; afterwards the cairo context
    // must still report success and still draw.
    auto context = std::unique_ptr<COffscreenContext> (COffscreenContext::create (CPoint (20, 20)));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    context->setFrameColor (red);
    context->setFillColor (red);
    context->drawLine (CPoint (nan, 0), CPoint (10, 10));
    context->drawRect (CRect (0, 0, inf, 10), kDrawFilled);
    context->drawEllipse (CRect (nan, nan, 5, 5), kDrawFilledAndStroked);
    context->setLineWidth (nan);
    context->translate (inf, 0);
    context->drawString ("x", CRect (0, nan, 10, 10));
    // Still drawing afterwards.
    context->setFillColor (blue);
    context->drawRect (CRect (0, 0, 20, 20), kDrawFilled);
    EXPECT_EQ (cairo_status (context->getCairo()), CAIRO_STATUS_SUCCESS);
    // Blue at the centre means neither the infinite translate nor the NaN line width stayed in
    // effect.
    expectNear (pixelAt (context->getSurface(), 10, 10), { 0, 0, 255, 255 });
}

TEST (Drawing, BitmapsAtScaleFactorTwoAndMissingOnes)
{
    TemporaryFolder folder;
    // A 4 by 4 pixel picture: left half red, right half blue.
    cairo_surface_t* picture = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create (picture);
    cairo_set_source_rgb (cr, 1, 0, 0);
    cairo_rectangle (cr, 0, 0, 2, 4);
    cairo_fill (cr);
    cairo_set_source_rgb (cr, 0, 0, 1);
    cairo_rectangle (cr, 2, 0, 2, 4);
    cairo_fill (cr);
    cairo_destroy (cr);
    // Four pixels wide: columns 0 and 1 red, 2 and 3 blue.
    cairo_surface_write_to_png (picture, (folder / "Pair.png").c_str());
    cairo_surface_destroy (picture);
    {
        std::FILE* broken = std::fopen ((folder / "Broken.png").c_str(), "wb");
        std::fputs ("\x89PNG not really", broken);
        std::fclose (broken);
    }
    CBitmap::setResourceFolder (folder.path());

    auto* pair = new CBitmap ("Pair.png");
    ASSERT_TRUE (pair->isLoaded());
    // At scale 2 the bitmap reports points: 4 pixels / 2 = 2 wide and 2 high.
    pair->getPlatformBitmap()->setScaleFactor (2);
    EXPECT_EQ (pair->getWidth(), 2);
    EXPECT_EQ (pair->getHeight(), 2);
    // Each name must fail and report width 0: an absent file, one whose bytes do not decode, a
    // path out of the resource folder, and an empty name.
    for (const char* name : { "Missing.png", "Broken.png", "../Pair.png", "" })
    {
        CBitmap bad (name);
        EXPECT_FALSE (bad.isLoaded()) << name;
        EXPECT_EQ (bad.getWidth(), 0) << name;
    }

    auto context = std::unique_ptr<COffscreenContext> (COffscreenContext::create (CPoint (4, 4), 2));
    context->drawBitmap (pair, CRect (1, 1, 3, 3));
    CBitmap missing ("Missing.png");
    // A bitmap that never loaded draws nothing: pixel (0, 0), outside the pair's area, stays fully
    // transparent.
    context->drawBitmap (&missing, CRect (0, 0, 4, 4));
    // Point (1, 1) is pixel (2, 2) at scale 2: the 4-pixel picture covers pixels 2 … 5.
    expectNear (pixelAt (context->getSurface(), 2, 3), { 255, 0, 0, 255 }, 40);
    expectNear (pixelAt (context->getSurface(), 5, 3), { 0, 0, 255, 255 }, 40);
    expectNear (pixelAt (context->getSurface(), 0, 0), { 0, 0, 0, 0 });
    pair->forget();
    // Reset so later tests do not resolve names in this test's folder.
    CBitmap::setResourceFolder ("");
}

TEST (Drawing, ArialIsLiberationSansWithFixedMetrics)
{
    // Liberation Sans has Arial's advance widths (per 1000 em: V 667, e 556, l 222, t 278, o 556),
    // unhinted: "Velto" at 12 points is 2279 × 12 / 1000 points wide.
    EXPECT_NEAR (kNormalFont->getStringWidth ("Velto"), 27.348, 0.01);
    EXPECT_EQ (kNormalFont->getStringWidth (""), 0);
    EXPECT_GT (kNormalFontVeryBig->getStringWidth ("Velto"), kNormalFont->getStringWidth ("Velto"));
}

TEST (Drawing, TruncatedTextIsCutBetweenCharacters)
{
    const std::string text = "ÄÖÜäöüßéèê";
    for (auto mode : { CTextLabel::kTruncateTail, CTextLabel::kTruncateHead })
        for (CCoord width = 0; width < 80; width += 3)
        {
            const std::string cut = CTextLabel::truncate (text, kNormalFont, width, mode);
            // Every two-byte character is whole: the bytes outside ".." form pairs of lead and continuation.
            std::string rest = cut;
            // Strips the two-byte ".." from the end in tail mode or the start in head mode, unless
            // the text came back whole; std::min keeps the position from wrapping on results
            // shorter than two bytes.
            rest.erase (mode == CTextLabel::kTruncateTail ? rest.size() - std::min<size_t> (2, rest.size()) : 0,
                        cut == text ? 0 : 2);
            ASSERT_EQ (rest.size() % 2, 0u) << cut;
            for (size_t i = 0; i < rest.size(); i += 2)
                EXPECT_EQ (static_cast<unsigned char> (rest[i]) & 0xE0, 0xC0) << cut;
        }
}
