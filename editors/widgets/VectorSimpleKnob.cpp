#include "editors/widgets/VectorSimpleKnob.h"

using namespace VSTGUI;

VectorSimpleKnob::VectorSimpleKnob (const CRect& rect, IControlListener* knobListener, int32 knobTag)
    : CKnob (rect, knobListener, knobTag, nullptr, nullptr, CPoint (0, 0), 0)
{
}

void VectorSimpleKnob::draw (CDrawContext* context)
{
    const CRect& r = getViewSize();
    const CPoint half ((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    const double w = lineWidth;

    // A knob whose minimum equals its maximum (or a value that is not a number) points at the
    // minimum instead of handing cairo a coordinate that is not finite.
    float fraction = (value - getMin()) / (getMax() - getMin());
    if (! std::isfinite (fraction))
        fraction = 0;
    const float angle = fraction * getRangeAngle() + getStartAngle();
    const double c = std::cos (angle), s = std::sin (angle);
    const CPoint inner (r.left + half.x + 0.1 * half.x * c - 0.5, r.top + half.y + 0.1 * half.y * s - 0.5);
    const CPoint outer (r.left + half.x + (half.x - w / 2) * c - 0.5, r.top + half.y + (half.y - w / 2) * s - 0.5);

    context->setFrameColor (color);
    context->setDrawMode (kAntiAliasing | kNonIntegralMode);
    context->setLineWidth (w);
    context->setLineStyle (CLineStyle::kSolid);
    CRect circle = r;
    context->drawEllipse (circle.inset (w / 2, w / 2), kDrawStroked);
    context->setLineWidth (w);
    context->drawLine (inner, outer);
    setDirty (false);
}
