#include "platform/gui/CScrollbar.h"

#include "platform/gui/CDrawContext.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
constexpr CCoord shortestScroller = 8;

// The track inside the frame, and the scroller's length in it.
struct Track
{
    Track (const CRect& rect, double visibleLength)
        : top (rect.top + 1), length (rect.getHeight() - 2), scroller (std::fmax (shortestScroller, length * visibleLength))
    {
    }

    // How far the scroller's top travels, from the first rows to the last.
    CCoord travel() const   { return std::fmax (0.0, length - scroller); }

    CCoord top, length, scroller;
};
}

CRect CScrollbar::getScrollerRect (const CRect& rect, double visibleStart, double visibleLength) const
{
    if (! rect.isFinite() || ! std::isfinite (visibleStart) || ! std::isfinite (visibleLength) || visibleLength >= 1)
        return {};
    const Track track (rect, visibleLength);
    // The scroller travels its whole track while the start goes from 0 to 1 − visibleLength, even
    // where it is longer than its share of the track.
    const double position = std::clamp (visibleStart / (1 - visibleLength), 0.0, 1.0);
    const CCoord top = track.top + track.travel() * position;
    return CRect (rect.left + 1, top, rect.right - 1, std::fmin (top + track.scroller, rect.bottom - 1));
}

double CScrollbar::getVisibleStartAt (const CRect& rect, double visibleLength, CCoord top) const
{
    if (! rect.isFinite() || ! std::isfinite (visibleLength) || ! std::isfinite (top) || visibleLength >= 1)
        return 0;
    const Track track (rect, visibleLength);
    if (track.travel() <= 0)
        return 0;
    return std::clamp ((top - track.top) / track.travel(), 0.0, 1.0) * (1 - visibleLength);
}

void CScrollbar::draw (CDrawContext* context, const CRect& rect, double visibleStart, double visibleLength) const
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    context->setFillColor (backgroundColor);
    context->setFrameColor (frameColor);
    context->drawRect (rect, kDrawFilledAndStroked);
    const CRect scroller = getScrollerRect (rect, visibleStart, visibleLength);
    if (scroller.getHeight() <= 0)
        return;
    context->setFillColor (scrollerColor);
    context->drawRect (scroller, kDrawFilled);
}

} // namespace VSTGUI
