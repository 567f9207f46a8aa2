#pragma once

#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
class CDrawContext;

/**
    The vertical scroll bar of a data browser: its colours, where its scroller lies for the
    visible part of the rows, and which part a scroller dragged to a place shows. The visible
    part is given as fractions of the whole: its start and its length.
*/
class CScrollbar
{
public:
    void setFrameColor (const CColor& color)        { frameColor = color; }
    void setBackgroundColor (const CColor& color)   { backgroundColor = color; }
    void setScrollerColor (const CColor& color)     { scrollerColor = color; }
    const CColor& getScrollerColor() const          { return scrollerColor; }

    /** Draws the track in rect and the scroller over it. */
    void draw (CDrawContext* context, const CRect& rect, double visibleStart, double visibleLength) const;

    /** The scroller inside the track rect; empty when everything is visible. */
    CRect getScrollerRect (const CRect& rect, double visibleStart, double visibleLength) const;
    /** The visible start whose scroller's top is at top, from 0 to 1 − visibleLength. */
    double getVisibleStartAt (const CRect& rect, double visibleLength, CCoord top) const;

private:
    CColor frameColor = kBlackCColor, backgroundColor = kWhiteCColor, scrollerColor = kBlueCColor;
};

} // namespace VSTGUI
