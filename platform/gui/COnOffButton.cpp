/*
 * Implements a two-state switch: each left click flips the value between minimum and maximum
 * inside one complete edit. The bitmap shows the lower picture at the maximum.
 */
#include "platform/gui/COnOffButton.h"

namespace VSTGUI
{
COnOffButton::COnOffButton (const CRect& rect, IControlListener* buttonListener, int32 buttonTag, CBitmap* bitmap,
                            int32 buttonStyle)
    : CControl (rect, buttonListener, buttonTag, bitmap), style (buttonStyle)
{
}

void COnOffButton::draw (CDrawContext* context)
{
    if (background != nullptr)
        context->drawBitmap (background, size, CPoint (0, value >= getMax() ? size.getHeight() : 0));
    setDirty (false);
}

CMouseEventResult COnOffButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    // Anything below the maximum counts as off: a value of 0.5 in 0..1 becomes 1.
    value = value >= getMax() ? getMin() : getMax();
    setDirty();
    valueChanged();
    endEdit();
    // The whole change is done on the press, so no moves or release are asked for.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
