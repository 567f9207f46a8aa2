/*
 * A view container that tells its listener about each mouse press, release and move, then either
 * claims the gesture for its drag area or passes it on to the kit's container handling. A press
 * inside the enabled drag area sets a flag. Until a release or a cancel clears that flag, the
 * following moves and the release go to the listener's drag-area calls.
 */
#include "editors/framework/ViewContainer.h"

#include "editors/framework/ControlListener.h"

using namespace VSTGUI;

ViewContainer::ViewContainer (const CRect& rect, ControlListener* containerListener)
    : CViewContainer (rect), listener (containerListener)
{
    setBackgroundColor (kTransparentCColor);
}

void ViewContainer::setDragArea (const CRect& rect)
{
    dragArea = rect;
    // Stored shifted by the container's top-left corner: a rect of (0, 0, 20, 10) on a container
    // at (100, 50) becomes (100, 50, 120, 60).
    dragArea.offset (getViewSize().left, getViewSize().top);
}

CMouseEventResult ViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (listener != nullptr)
        listener->viewMouseDown (this, where, buttons);
    if (dragAreaEnabled && dragArea.pointInside (where))
    {
        if (listener != nullptr)
            listener->dragAreaMouseDown (this, where, buttons);
        pressedInDragArea = true;
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseDown (where, buttons);
}

CMouseEventResult ViewContainer::onMouseUp (CPoint& where, const CButtonState& buttons)
{
    if (listener != nullptr)
        listener->viewMouseUp (this, where, buttons);
    if (dragAreaEnabled && pressedInDragArea)
    {
        if (listener != nullptr)
            listener->dragAreaMouseUp (this, where, buttons);
        pressedInDragArea = false;
        return kMouseEventHandled;
    }
    return CViewContainer::onMouseUp (where, buttons);
}

CMouseEventResult ViewContainer::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (listener != nullptr)
        listener->viewMouseMoved (this, where, buttons);
    if (dragAreaEnabled && pressedInDragArea)
    {
        if (listener != nullptr)
            listener->dragAreaMouseMoved (this, where, buttons);
    }
    else
        CViewContainer::onMouseMoved (where, buttons);
    // A move always counts as handled, whether or not the children received it.
    return kMouseEventHandled;
}

CMouseEventResult ViewContainer::onMouseCancel()
{
    // Clearing the flag keeps a later move or release from going to the drag-area calls.
    pressedInDragArea = false;
    return CViewContainer::onMouseCancel();
}

void ViewContainer::setViewSize (const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize (rect, invalidate);
    CRect mouseArea = getMouseableArea();
    setMouseableArea (mouseArea.moveTo (rect.left, rect.top));
    dragArea.moveTo (rect.left, rect.top);
}
