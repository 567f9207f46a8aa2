/*
 * Paints the folder button: a filled, framed box in its normal or pressed colours, then a folder
 * outline sized from the button's width and height.
 */
#include "editors/widgets/FolderButton.h"

using namespace VSTGUI;

namespace
{
// The nearest integer, halfway cases to the even neighbour.
CCoord nearest (CCoord x)
{
    return std::nearbyint (x);
}
}

FolderButton::FolderButton (const CRect& rect, IControlListener* buttonListener, int32 buttonTag, CBitmap* bitmap,
                            const CPoint& bitmapOffset)
    : CKickButton (rect, buttonListener, buttonTag, bitmap, bitmapOffset)
{
}

void FolderButton::draw (CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CCoord W = r.getWidth(), H = r.getHeight();
    const bool pressed = getValueNormalized() >= 0.5f;

    // For a 24 by 24 button, a = 14, b = 12, x1 = left + 4 and y1 = top + 6; t = 6 is the tab's
    // width, d = 1 its depth, and f = 4 the depth of the flap line.
    const CCoord a = nearest (0.6 * W), b = nearest (0.5 * H);
    const CCoord x1 = r.left + W / 2 - a / 2 - 1, y1 = r.top + H / 2 - b / 2;
    const CCoord x2 = x1 + a, y2 = y1 + b;
    const CCoord t = nearest (0.45 * a), d = nearest (0.1 * b), f = nearest (0.3 * b);

    context->setFrameColor (pressed ? frameColorPressed : frameColor);
    context->setDrawMode (kAntiAliasing);
    context->setLineWidth (lineWidth);
    context->setLineStyle (CLineStyle::kSolid);
    context->setFillColor (pressed ? fillColorPressed : fillColor);
    context->drawRect (r, kDrawFilledAndStroked);

    const CColor& icon = pressed ? iconColorPressed : iconColor;
    context->setFillColor (icon);
    context->setFrameColor (icon);
    context->drawLine (CPoint (x1, y1), CPoint (x1, y2));
    // Half-point overhangs close the corners where lines meet; the last line marks the flap.
    context->drawLine (CPoint (x1 - 0.5, y2), CPoint (x2 + 0.5, y2));
    context->drawLine (CPoint (x2, y2), CPoint (x2, y1 + d));
    context->drawLine (CPoint (x2 + 0.5, y1 + d), CPoint (x1 + t - 0.5, y1 + d));
    context->drawLine (CPoint (x1 + t, y1 + d), CPoint (x1 + t - 0.5, y1));
    context->drawLine (CPoint (x1 + t, y1), CPoint (x1 - 0.5, y1));
    context->drawLine (CPoint (x1, y1 + f), CPoint (x2, y1 + f));
    setDirty (false);
}
