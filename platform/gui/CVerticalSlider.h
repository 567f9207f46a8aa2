#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI
{
/**
    A vertical fader: a handle bitmap whose top edge travels between two positions (parent
    coordinates). With the bottom style (64) the minimum is at the bottom. A click moves the
    handle's centre to the pointer and a drag follows it.
*/
class CVerticalSlider : public CControl
{
public:
    enum Style : int32 { kTop = 1 << 5, kBottom = 1 << 6 };

    CVerticalSlider (const CRect& size, IControlListener* listener, int32 tag, int32 minPos, int32 maxPos,
                     CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint (0, 0), int32 style = kBottom);
    ~CVerticalSlider() override;

    void setMode (int32 newMode)                { mode = newMode; }
    /** The handle's top edge for the current value. */
    CCoord getHandleTop() const;

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons) override;

private:
    CCoord handleHeight() const;
    void moveHandleTo (CCoord y);

    CBitmap* handle;
    CCoord minPos, maxPos;
    CPoint offset;
    int32 style;
    int32 mode = 0;
};

} // namespace VSTGUI
