/*
 * Implements a rotary control that draws its background bitmap and a handle line at the angle of
 * its value, and turns with the left mouse. The press reads the knob mode from the frame's editor,
 * keeping circular mode when there is none, and notes where the drag began. Each move then maps
 * the pointer to a value in one of three ways until the release ends the edit.
 */
#include "platform/gui/CKnob.h"

#include "platform/gui/CFrame.h"

namespace VSTGUI
{
namespace
{
constexpr float pi = 3.14159265358979f;
}

CKnob::CKnob (const CRect& rect, IControlListener* knobListener, int32 knobTag, CBitmap* bitmap, CBitmap* handle,
              const CPoint& bitmapOffset, int32 style)
    : CControl (rect, knobListener, knobTag, bitmap), handleBitmap (handle), offset (bitmapOffset), drawStyle (style),
      startAngle (3 * pi / 4), rangeAngle (3 * pi / 2)
{
    // The handle bitmap is held for the knob's lifetime; the destructor releases it.
    if (handleBitmap != nullptr)
        handleBitmap->remember();
}

CKnob::~CKnob()
{
    if (handleBitmap != nullptr)
        handleBitmap->forget();
}

void CKnob::draw (CDrawContext* context)
{
    if (background != nullptr)
        context->drawBitmap (background, size, offset);
    // Example: a normalized value of 0.5 gives 3π/4 + 0.5·3π/2 = 3π/2, which points straight up
    // since y grows downwards.
    const float angle = safeNormalized() * rangeAngle + startAngle;
    const CPoint centre = size.getCenter();
    // The handle stops 3 points short of the smaller half side: a 40×30 view gives a radius of 12.
    const CCoord radius = std::fmin (size.getWidth(), size.getHeight()) / 2 - 3;
    context->setDrawMode (kAntiAliasing | kNonIntegralMode);
    context->setLineWidth (1);
    context->setFrameColor (colorHandle);
    context->drawLine (centre, CPoint (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle)));
    setDirty (false);
}

float CKnob::angleOf (const CPoint& where) const
{
    const CPoint centre = size.getCenter();
    return std::atan2 (float (where.y - centre.y), float (where.x - centre.x));
}

CMouseEventResult CKnob::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    CFrame* owner = getFrame();
    mode = owner != nullptr && owner->getEditor() != nullptr ? owner->getEditor()->getKnobMode() : kCircularMode;
    dragStart = where;
    valueAtStart = value;
    lastAngle = angleOf (where);
    // The edit opens before the circular jump below, which onMouseMoved ignores without an open
    // edit.
    beginEdit();
    if (mode == kCircularMode)
        onMouseMoved (where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (! isEditing() || ! buttons.isLeftButton())
        return kMouseEventHandled;
    if (mode == kLinearMode)
    {
        // Dragging up 100 points from the start adds half the range, since linearDragRange is 200.
        changeValue (valueAtStart + float ((dragStart.y - where.y) / linearDragRange) * getRange());
    }
    else if (mode == kRelativCircularMode)
    {
        const float angle = angleOf (where);
        float delta = angle - lastAngle;
        // The change of angle is wrapped across ±π: going from 3.0 to −3.0 gives −6.0, which
        // becomes about +0.28, a small clockwise step rather than nearly a full turn back.
        if (delta > pi)
            delta -= 2 * pi;
        else if (delta < -pi)
            delta += 2 * pi;
        lastAngle = angle;
        changeValue (value + delta / rangeAngle * getRange());
    }
    else
    {
        // The angle past the start of the arc; beyond its end the nearer end is taken.
        float along = std::fmod (angleOf (where) - startAngle + 4 * pi, 2 * pi);
        // Past the arc's end the pointer snaps to the nearer end; straight down, both ends are π/4
        // away and the tie goes to the start, the minimum.
        if (along > rangeAngle)
            along = along - rangeAngle < 2 * pi - along ? rangeAngle : 0;
        changeValue (getMin() + along / rangeAngle * getRange());
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp (CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel (const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    return stepByWheel (distance);
}

} // namespace VSTGUI
