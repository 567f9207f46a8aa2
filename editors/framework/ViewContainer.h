#pragma once

#include "platform/gui/CViewContainer.h"

class ControlListener;

/**
    The editors' panel container: reports every mouse press, release and move to its listener
    before the kit handles it, and can keep the presses inside a drag area for itself (the
    children below it never see them). Transparent until given a background.
*/
class ViewContainer : public VSTGUI::CViewContainer
{
public:
    /** The listener is borrowed and may be null. */
    ViewContainer (const VSTGUI::CRect& rect, ControlListener* listener);
    ~ViewContainer() override = default;

    VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    /** A press cut short: a press in the drag area is over; one elsewhere ends in the child that took it. */
    VSTGUI::CMouseEventResult onMouseCancel() override;
    /** The mouse area and the drag area keep their sizes and follow the new top-left corner. */
    void setViewSize (const VSTGUI::CRect& rect, bool invalidate = true) override;

    void setDragAreaEnabled (bool enabled)          { dragAreaEnabled = enabled; }
    bool isDragAreaEnabled() const                  { return dragAreaEnabled; }
    /** The rectangle relative to the container's top-left corner. */
    void setDragArea (const VSTGUI::CRect& rect);
    /** In the same coordinates as the container's own rectangle. */
    const VSTGUI::CRect& getDragArea() const        { return dragArea; }

private:
    ControlListener* listener;
    bool dragAreaEnabled = false;
    bool pressedInDragArea = false;
    VSTGUI::CRect dragArea;
};
