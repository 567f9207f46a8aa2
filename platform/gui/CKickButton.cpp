/*
 * Implements a momentary button that holds its maximum only while the left button is down. The
 * press sends the maximum inside an edit; the release or a cancel sends the minimum and closes the
 * edit. The bitmap is read at a vertical offset that picks the pressed or released picture.
 */
#include "platform/gui/CKickButton.h"

namespace VSTGUI
{
CKickButton::CKickButton (const CRect& rect, IControlListener* buttonListener, int32 buttonTag, CBitmap* bitmap,
                          const CPoint& bitmapOffset)
    : CControl (rect, buttonListener, buttonTag, bitmap), offset (bitmapOffset)
{
}

void CKickButton::draw (CDrawContext* context)
{
    if (background != nullptr)
    {
        const CCoord pictureHeight = size.getHeight();
        // The pressed picture lies one view height below the released one; it is used only at the
        // maximum of a range where the maximum is above the minimum.
        CPoint where (offset.x, offset.y + (value >= getMax() && getMax() > getMin() ? pictureHeight : 0));
        // A bitmap too short to hold a second picture falls back to the released one: with a
        // 20-point view and a 20-point bitmap, the pressed offset 20 would read past the end.
        if (where.y + pictureHeight > background->getHeight())
            where.y = offset.y;
        context->drawBitmap (background, size, where);
    }
    setDirty (false);
}

CMouseEventResult CKickButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The edit opens before the value changes, so listeners see the maximum inside it.
    beginEdit();
    value = getMax();
    setDirty();
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved (CPoint&, const CButtonState&)
{
    // Claims the moves so the press stays with this button; the value does not follow the pointer.
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp (CPoint&, const CButtonState&)
{
    return onMouseCancel();
}

CMouseEventResult CKickButton::onMouseCancel()
{
    // With no edit open this does nothing, so a release after a cancel sends the minimum only
    // once.
    if (! isEditing())
        return kMouseEventHandled;
    value = getMin();
    setDirty();
    valueChanged();
    endOpenEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
