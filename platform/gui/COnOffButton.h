#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI
{
/** A switch that flips between its minimum and maximum on each click; its bitmap holds the off
    picture above the on picture. */
class COnOffButton : public CControl
{
public:
    COnOffButton (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background, int32 style = 0);

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

protected:
    int32 style;
};

} // namespace VSTGUI
