#pragma once

#include "platform/gui/CKnob.h"

/**
    The frame's level knob: a circle and a pointer drawn with vector lines in one colour, no
    bitmaps. The pointer runs clockwise from lower left (minimum) through straight up to lower
    right (maximum).
*/
class VectorSimpleKnob : public VSTGUI::CKnob
{
public:
    VectorSimpleKnob (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag);

    void draw (VSTGUI::CDrawContext* context) override;

    double lineWidth = 1.0;
    VSTGUI::CColor color = VSTGUI::kWhiteCColor;
};
