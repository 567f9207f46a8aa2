#pragma once

#include "platform/gui/CAnimKnob.h"

/**
    The product panel's knob: one picture of a vertical filmstrip, picked by the normalised value
    over all n pictures (picture index = integer part of n × value, the last one for 1). A value
    that is not a number shows picture 0 and one above 1 the last, so no picture is ever taken
    from outside the strip.
*/
class FilmstripKnob : public VSTGUI::CAnimKnob
{
public:
    FilmstripKnob (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                   VSTGUI::CBitmap* bitmap, const VSTGUI::CPoint& offset = VSTGUI::CPoint (0, 0));

    /** The offset of the picture for the current value, in points from the strip's top. */
    VSTGUI::CCoord pictureOffset() const;
    void draw (VSTGUI::CDrawContext* context) override;
};
