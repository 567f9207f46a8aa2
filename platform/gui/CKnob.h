#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI
{
/**
    A rotary control over an arc that starts at 3π/4 (lower left) and spans 3π/2 clockwise. The
    mouse turns it as the frame's editor says: circular (the value follows the pointer's angle),
    relative circular (it follows the change of angle) or linear (vertical drag, the whole range
    over linearDragRange points, upwards increasing).
*/
class CKnob : public CControl
{
public:
    static constexpr CCoord linearDragRange = 200;

    CKnob (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background, CBitmap* handle,
           const CPoint& offset = CPoint (0, 0), int32 drawStyle = 0);
    ~CKnob() override;

    void setStartAngle (float angle)            { startAngle = angle; setDirty(); }
    float getStartAngle() const                 { return startAngle; }
    void setRangeAngle (float angle)            { rangeAngle = angle; setDirty(); }
    float getRangeAngle() const                 { return rangeAngle; }
    void setColorHandle (const CColor& color)   { colorHandle = color; setDirty(); }

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons) override;

protected:
    /** The pointer's angle clockwise from the positive x axis, measured at the view's centre. */
    float angleOf (const CPoint& where) const;

    CBitmap* handleBitmap;
    CPoint offset;
    int32 drawStyle;
    float startAngle, rangeAngle;
    CColor colorHandle = kWhiteCColor;

private:
    int32 mode = 0;
    CPoint dragStart;
    float valueAtStart = 0, lastAngle = 0;
};

} // namespace VSTGUI
