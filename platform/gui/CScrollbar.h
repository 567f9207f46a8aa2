#pragma once

#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
class CDrawContext;

/** The vertical scroll bar of a data browser: its colours and how it draws the scroller. */
class CScrollbar
{
public:
    void setFrameColor (const CColor& color)        { frameColor = color; }
    void setBackgroundColor (const CColor& color)   { backgroundColor = color; }
    void setScrollerColor (const CColor& color)     { scrollerColor = color; }
    const CColor& getScrollerColor() const          { return scrollerColor; }

    /** Draws the track in rect and the scroller for the visible part (fractions of the whole). */
    void draw (CDrawContext* context, const CRect& rect, double visibleStart, double visibleLength) const;

private:
    CColor frameColor = kBlackCColor, backgroundColor = kWhiteCColor, scrollerColor = kBlueCColor;
};

} // namespace VSTGUI
