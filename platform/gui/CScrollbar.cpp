#include "platform/gui/CScrollbar.h"

#include "platform/gui/CDrawContext.h"

namespace VSTGUI
{
void CScrollbar::draw (CDrawContext* context, const CRect& rect, double visibleStart, double visibleLength) const
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    context->setFillColor (backgroundColor);
    context->setFrameColor (frameColor);
    context->drawRect (rect, kDrawFilledAndStroked);
    if (! std::isfinite (visibleStart) || ! std::isfinite (visibleLength) || visibleLength >= 1)
        return;
    const CCoord track = rect.getHeight() - 2;
    const CCoord top = rect.top + 1 + track * std::fmax (0.0, visibleStart);
    const CCoord length = std::fmax (8.0, track * visibleLength);
    context->setFillColor (scrollerColor);
    context->drawRect (CRect (rect.left + 1, top, rect.right - 1, std::fmin (top + length, rect.bottom - 1)), kDrawFilled);
}

} // namespace VSTGUI
