/*
 * Maps the control's value to the handle's top edge between minPos and maxPos and back, with kTop
 * putting the minimum at minPos and otherwise at maxPos; presses and drags inside an edit move the
 * handle, and the wheel steps the value.
 */
#include "platform/gui/CVerticalSlider.h"

namespace VSTGUI
{
CVerticalSlider::CVerticalSlider (const CRect& rect, IControlListener* sliderListener, int32 sliderTag, int32 minimumPos,
                                  int32 maximumPos, CBitmap* handleBitmap, CBitmap* bitmap, const CPoint& bitmapOffset,
                                  int32 sliderStyle)
    : CControl (rect, sliderListener, sliderTag, bitmap), handle (handleBitmap), minPos (minimumPos), maxPos (maximumPos),
      offset (bitmapOffset), style (sliderStyle)
{
    // The slider holds its own reference to the handle bitmap, dropped in the destructor.
    if (handle != nullptr)
        handle->remember();
}

CVerticalSlider::~CVerticalSlider()
{
    if (handle != nullptr)
        handle->forget();
}

CCoord CVerticalSlider::handleHeight() const
{
    return handle != nullptr ? handle->getHeight() : 0;
}

CCoord CVerticalSlider::getHandleTop() const
{
    const float t = safeNormalized();
    return (style & kTop) ? minPos + t * (maxPos - minPos) : maxPos - t * (maxPos - minPos);
}

void CVerticalSlider::draw (CDrawContext* context)
{
    if (background != nullptr)
        context->drawBitmap (background, size, offset);
    if (handle != nullptr)
    {
        const CCoord top = getHandleTop();
        context->drawBitmap (handle, CRect (size.left, top, size.left + handle->getWidth(), top + handleHeight()));
    }
    setDirty (false);
}

void CVerticalSlider::moveHandleTo (CCoord y)
{
    const CCoord travel = maxPos - minPos;
    // A zero or reversed travel would divide by zero or flip the mapping, and a non-finite point
    // would give a NaN value; both are ignored.
    if (! (travel > 0) || ! std::isfinite (y))
        return;
    // Centres the handle on y: with minPos 10, maxPos 110 and a 20-high handle, y 70 gives t = (70
    // - 10 - 10) / 100 = 0.5.
    CCoord t = (y - handleHeight() / 2 - minPos) / travel;
    t = std::fmin (1.0, std::fmax (0.0, t));
    if (! (style & kTop))
        t = 1 - t;
    changeValue (getMin() + float (t) * getRange());
}

CMouseEventResult CVerticalSlider::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    moveHandleTo (where.y);
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    // Moves only during the edit a press began, so a drag that started elsewhere changes nothing.
    if (isEditing() && buttons.isLeftButton())
        moveHandleTo (where.y);
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseUp (CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CVerticalSlider::onWheel (const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    return stepByWheel (distance);
}

} // namespace VSTGUI
