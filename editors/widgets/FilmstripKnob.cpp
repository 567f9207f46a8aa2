/*
 * Draws the knob as one picture of a vertical filmstrip: pictureOffset turns the value into that
 * picture's top edge, and draw paints the strip shifted up by it.
 */
#include "editors/widgets/FilmstripKnob.h"

using namespace VSTGUI;

FilmstripKnob::FilmstripKnob (const CRect& rect, IControlListener* knobListener, int32 knobTag, CBitmap* bitmap,
                              const CPoint& bitmapOffset)
    : CAnimKnob (rect, knobListener, knobTag, bitmap, bitmapOffset)
{
}

CCoord FilmstripKnob::pictureOffset() const
{
    const float v = getValueNormalized();
    const CCoord h = getHeightOfOneImage();
    const int32 n = getNumSubPixmaps();
    // A negative or non-number value, a strip with no height, or one with no pictures gives the
    // top picture.
    if (! (v >= 0) || ! (h > 0) || n <= 0)
        return 0;
    const float t = getInverseBitmap() ? 1 - std::fmin (v, 1.0f) : std::fmin (v, 1.0f);
    CCoord y = std::floor (h * n * t);
    // With 10 pictures of 50 points, 0.37 gives 185, which is snapped down to 150 (picture 3); 1
    // gives 500, which steps back to 450 (picture 9).
    if (y >= h * n)
        y -= h;
    const auto wholeHeight = int64_t (h);
    if (wholeHeight > 0)
        y -= CCoord (int64_t (y) % wholeHeight);
    return y;
}

void FilmstripKnob::draw (CDrawContext* context)
{
    CBitmap* strip = getBackground();
    if (strip != nullptr && strip->isLoaded())
        context->drawBitmap (strip, getViewSize(), CPoint (0, pictureOffset()), 1.0f);
    setDirty (false);
}
