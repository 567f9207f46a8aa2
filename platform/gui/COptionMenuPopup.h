#pragma once

#include "platform/gui/CView.h"

namespace VSTGUI
{
class COptionMenu;

/**
    The list an option menu pops up, drawn over the whole frame below (or, where there is no
    room, above) the menu. A list taller than the frame is cut to the frame and scrolls with the
    wheel and the arrow keys. A click on an entry picks it; a click elsewhere or Escape closes
    the list.
*/
class COptionMenuPopup : public CView
{
public:
    explicit COptionMenuPopup (COptionMenu* menu);
    ~COptionMenuPopup() override;

    static constexpr CCoord rowHeight = 18;

    int32 getFirstVisibleRow() const            { return firstRow; }
    int32 getVisibleRows() const                { return visibleRows; }

    void draw (CDrawContext* context) override;
    bool attached (CView* parent) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown (VstKeyCode& keyCode) override;

private:
    void layout();
    int32 rowAt (const CPoint& where) const;
    void scrollTo (int32 row);
    void close();

    COptionMenu* menu;
    int32 firstRow = 0, visibleRows = 0, hoveredRow = -1;
};

} // namespace VSTGUI
