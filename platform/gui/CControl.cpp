/*
 * Keeps a control's value inside its range and its edits balanced. beginEdit and endEdit count
 * nesting and tell the listener only at the outermost begin and end. Cancel and removal close any
 * edit still open. changeValue clamps a new value and reports it only when it actually moves.
 */
#include "platform/gui/CControl.h"

namespace VSTGUI
{
CControl::CControl (const CRect& rect, IControlListener* controlListener, int32 controlTag, CBitmap* bitmap)
    : CView (rect), listener (controlListener), tag (controlTag)
{
    if (bitmap != nullptr)
        setBackground (bitmap);
}

void CControl::setValueNormalized (float normalized)
{
    if (normalized > 1)
        normalized = 1;
    else if (normalized < 0)
        normalized = 0;
    // Example: with range 20 .. 100, 0.25 sets 40.
    setValue (vmin + normalized * getRange());
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    return range == 0 ? 0.0f : (value - vmin) / range;
}

float CControl::safeNormalized() const
{
    const float normalized = getValueNormalized();
    // A NaN or infinite value maps to 0, so it never reaches pixel arithmetic.
    return std::isfinite (normalized) ? std::fmin (1.0f, std::fmax (0.0f, normalized)) : 0.0f;
}

void CControl::changeValue (float newValue)
{
    newValue = std::fmin (vmax, std::fmax (vmin, newValue));
    if (newValue != value)
    {
        setValue (newValue);
        valueChanged();
    }
}

bool CControl::stepByWheel (float distance)
{
    if (! std::isfinite (distance))
        return false;
    beginEdit();
    // Example: range 0 .. 1, value 0.5 and distance 2 ask for 0.7, which changeValue clamps to 1.
    changeValue (value + distance * 0.1f * getRange());
    endEdit();
    return true;
}

void CControl::bounceValue()
{
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

void CControl::setTag (int32 newTag)
{
    if (listener != nullptr)
        listener->controlTagWillChange (this);
    tag = newTag;
    if (listener != nullptr)
        listener->controlTagDidChange (this);
}

void CControl::valueChanged()
{
    if (listener != nullptr)
        listener->valueChanged (this);
}

void CControl::beginEdit()
{
    // The post-increment tests the count from before this begin, so only the outermost begin is
    // reported.
    if (editing++ == 0 && listener != nullptr)
        listener->controlBeginEdit (this);
}

void CControl::endEdit()
{
    if (editing == 0)
        return;
    if (--editing == 0 && listener != nullptr)
        listener->controlEndEdit (this);
}

void CControl::endOpenEdit()
{
    if (editing == 0)
        return;
    // Dropping the count to 1 makes the following endEdit the outermost one, so the listener hears
    // one end however many begins were open.
    editing = 1;
    endEdit();
}

CMouseEventResult CControl::onMouseCancel()
{
    endOpenEdit();
    return kMouseEventHandled;
}

bool CControl::removed (CView* parent)
{
    // The listener hears the end after the control has left: what it does then cannot reach it.
    SharedPointer<CControl> keep (this);
    CView::removed (parent);
    endOpenEdit();
    return true;
}

} // namespace VSTGUI
