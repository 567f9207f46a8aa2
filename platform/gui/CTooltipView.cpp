/*
 * Builds a tooltip box sized to its text in the small normal font and placed below the pointer,
 * then draws it as a pale filled, black-framed rectangle with left-aligned black text.
 */
#include "platform/gui/CTooltipView.h"

namespace VSTGUI
{
namespace
{
constexpr CColor tooltipBack (255, 255, 225, 255);
constexpr CCoord tooltipHeight = 16, tooltipInset = 4, pointerHeight = 18;
}

CTooltipView::CTooltipView (const std::string& tooltipText, const CPoint& where, const CRect& bounds)
    : CView (CRect()), text (tooltipText)
{
    // Whole pixels of text plus 4 on each side, so a string 41.3 wide gives a box 50 wide.
    const CCoord width = std::ceil (kNormalFontSmall->getStringWidth (text)) + 2 * tooltipInset;
    CRect rect (where.x, where.y + pointerHeight, where.x + width, where.y + pointerHeight + tooltipHeight);
    if (rect.right > bounds.right)
        rect.offset (bounds.right - rect.right, 0);
    // Past the bottom, the box flips above the pointer with its bottom 2 above where.y; the left
    // edge is checked last, so it wins over the right edge.
    if (rect.bottom > bounds.bottom)
        rect.offset (0, where.y - tooltipHeight - 2 - rect.top);
    if (rect.left < bounds.left)
        rect.offset (bounds.left - rect.left, 0);
    size = mouseableArea = rect;
}

void CTooltipView::draw (CDrawContext* context)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    context->setFillColor (tooltipBack);
    context->setFrameColor (kBlackCColor);
    context->drawRect (size, kDrawFilledAndStroked);
    context->setFont (kNormalFontSmall);
    context->setFontColor (kBlackCColor);
    CRect textRect = size;
    context->drawString (text, textRect.inset (tooltipInset, 0), kLeftText);
    setDirty (false);
}

} // namespace VSTGUI
