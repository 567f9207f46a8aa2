/*
 * Holds a view's rectangle, visibility, alpha and background reference, and turns each change into
 * a redraw request to the frame in frame coordinates; attaching takes the frame from the parent,
 * and removing clears both links.
 */
#include "platform/gui/CView.h"

#include "platform/gui/CFrame.h"

namespace VSTGUI
{
CView::CView (const CRect& rect) : size (rect), mouseableArea (rect)
{
}

CView::~CView()
{
    // Drops the reference setBackground took.
    if (background != nullptr)
        background->forget();
}

void CView::draw (CDrawContext* context)
{
    if (background != nullptr)
        context->drawBitmap (background, size);
    setDirty (false);
}

// The update rectangle is ignored: the whole view redraws.
void CView::drawRect (CDrawContext* context, const CRect&)
{
    draw (context);
}

CMouseEventResult CView::onMouseDown (CPoint&, const CButtonState&)   { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp (CPoint&, const CButtonState&)     { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved (CPoint&, const CButtonState&)  { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel()                               { return kMouseEventNotImplemented; }

bool CView::onWheel (const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}

int32 CView::onKeyDown (VstKeyCode&)
{
    return -1;
}

bool CView::hitTest (const CPoint& where, const CButtonState&)
{
    return mouseableArea.pointInside (where);
}

void CView::setViewSize (const CRect& rect, bool invalidate)
{
    // Both the old and the new area need redrawing.
    if (invalidate)
        invalid();
    size = rect;
    mouseableArea = rect;
    if (invalidate)
        invalid();
}

void CView::setVisible (bool state)
{
    if (visible != state)
    {
        // Invalidated here directly, since invalid() does nothing once the view is hidden.
        visible = state;
        // Drawn or not, the area behind changes.
        if (frame != nullptr)
        {
            CRect rect = size;
            CPoint origin = rect.getTopLeft();
            localToFrame (origin);
            frame->invalidRect (rect.moveTo (origin.x, origin.y));
        }
    }
}

void CView::setAlphaValue (float alpha)
{
    // A NaN or infinite alpha is ignored; others are clamped to 0..1, so 1.5 becomes 1.
    if (std::isfinite (alpha))
    {
        alphaValue = std::fmin (1.0f, std::fmax (0.0f, alpha));
        invalid();
    }
}

void CView::setBackground (CBitmap* bitmap)
{
    // Taking the new reference first keeps the bitmap alive when it is the one already set.
    if (bitmap != nullptr)
        bitmap->remember();
    if (background != nullptr)
        background->forget();
    background = bitmap;
    setDirty (true);
}

void CView::setDirty (bool state)
{
    dirty = state;
    if (state)
        invalid();
}

void CView::invalid()
{
    if (frame == nullptr || ! visible)
        return;
    CRect rect = size;
    CPoint origin = rect.getTopLeft();
    localToFrame (origin);
    frame->invalidRect (rect.moveTo (origin.x, origin.y));
}

bool CView::attached (CView* parent)
{
    parentView = parent;
    frame = parent ? parent->getFrame() : nullptr;
    return true;
}

bool CView::removed (CView*)
{
    // The frame hears of the removal while the view still has its links.
    if (frame != nullptr)
        frame->onViewRemoved (this);
    parentView = nullptr;
    frame = nullptr;
    return true;
}

CPoint& CView::localToFrame (CPoint& point) const
{
    // Adds each ancestor's top-left, since each size is in its own parent's coordinates: a point
    // at (10, 10) in a container at (100, 50) under a root at (0, 0) becomes (110, 60).
    for (CView* parent = parentView; parent != nullptr; parent = parent->getParentView())
        point.offset (parent->getViewSize().left, parent->getViewSize().top);
    return point;
}

CPoint& CView::frameToLocal (CPoint& point) const
{
    for (CView* parent = parentView; parent != nullptr; parent = parent->getParentView())
        point.offset (-parent->getViewSize().left, -parent->getViewSize().top);
    return point;
}

} // namespace VSTGUI
