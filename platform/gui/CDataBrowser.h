#pragma once

#include "platform/gui/CScrollbar.h"
#include "platform/gui/CView.h"
#include "platform/gui/IDataBrowserDelegate.h"

namespace VSTGUI
{
/**
    A list of rows supplied and drawn by a delegate, with one selected row and a vertical scroll
    bar. A click on a row asks the delegate first and, when it does not handle the click, selects
    the row. The wheel scrolls; the scroller follows a drag from where it was grabbed, and a press
    on the track above or below it pages. The delegate is shared: the browser holds a reference
    when it is a kit object.
*/
class CDataBrowser : public CView
{
public:
    enum Style : int32
    {
        kVerticalScrollbar = 1 << 1,
        kOverlayScrollbars = 1 << 4,
        kDrawRowLines = 1 << 10,
        kDrawColumnLines = 1 << 11
    };

    CDataBrowser (const CRect& size, IDataBrowserDelegate* delegate, int32 style = 0, CCoord scrollbarWidth = 16,
                  CBitmap* background = nullptr);
    ~CDataBrowser() override;

    void setStyle (int32 newStyle)                  { style = newStyle; setDirty(); }
    int32 getStyle() const                          { return style; }
    void setBackgroundColor (const CColor& color)   { backgroundColor = color; setDirty(); }
    /** The size of the scrolled area; its height is only a floor for the rows' own height. */
    void setContainerSize (const CRect& rect)       { containerSize = rect; setDirty(); }
    CScrollbar* getVerticalScrollbar()              { return &scrollbar; }

    int32 getSelectedRow() const                    { return selectedRow; }
    /** Selects row (-1 for none), tells the delegate, and scrolls it into view when asked. */
    void setSelectedRow (int32 row, bool makeVisible = false);
    /** Scrolls the least needed to show row whole; a row outside the list changes nothing. */
    void makeRowVisible (int32 row);
    /** Re-reads the number of rows after the delegate's data changed. */
    void recalculateLayout (bool rememberSelection = false);
    int32 getFirstVisibleRow() const                { return firstRow; }
    /** A cell's rectangle in the browser's parent coordinates (scrolled). */
    CRect getCellBounds (int32 row, int32 column) const;
    IDataBrowserDelegate* getDelegate() const       { return delegate; }

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons) override;
    bool attached (CView* parent) override;
    bool removed (CView* parent) override;

private:
    CCoord rowHeight() const;
    int32 visibleRows() const;
    bool showsScrollbar() const;
    CRect scrollbarRect() const;
    double visibleStart() const;
    double visibleLength() const;
    void scrollTo (int32 row);
    CMouseEventResult pressScrollbar (CCoord y);

    IDataBrowserDelegate* delegate;
    int32 style;
    CCoord scrollbarWidth;
    CColor backgroundColor = kTransparentCColor;
    CRect containerSize;
    CScrollbar scrollbar;
    int32 selectedRow = -1, firstRow = 0;
    CCoord scrollerGrab = -1; // while the scroller is dragged: the pointer's distance below its top
};

} // namespace VSTGUI
