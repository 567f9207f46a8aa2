/*
 * Shows rows and columns supplied by a delegate, with firstRow as the top row and a vertical
 * scroll bar when there are more rows than fit. Row height, counts, column widths and cell drawing
 * are asked of the delegate on every use. recalculateLayout re-clamps the scroll position and the
 * selection after the rows change. A press on the bar's track pages, and a press on its scroller
 * starts a drag kept in scrollerGrab until release or cancel. A press on a cell goes to the
 * delegate first and selects the row only when the delegate leaves it unhandled.
 */
#include "platform/gui/CDataBrowser.h"

#include <algorithm>

namespace VSTGUI
{
CDataBrowser::CDataBrowser (const CRect& rect, IDataBrowserDelegate* browserDelegate, int32 browserStyle,
                            CCoord scrollbarSize, CBitmap* bitmap)
    : CView (rect), delegate (browserDelegate), style (browserStyle), scrollbarWidth (scrollbarSize)
{
    if (bitmap != nullptr)
        setBackground (bitmap);
    // A delegate that is also a base object is held by one reference for the browser's life, which
    // the destructor releases.
    if (auto* shared = dynamic_cast<CBaseObject*> (delegate))
        shared->remember();
}

CDataBrowser::~CDataBrowser()
{
    if (auto* shared = dynamic_cast<CBaseObject*> (delegate))
        shared->forget();
}

CCoord CDataBrowser::rowHeight() const
{
    const CCoord height = delegate ? delegate->dbGetRowHeight (const_cast<CDataBrowser*> (this)) : 0;
    // A missing delegate, or a height that is zero, negative or not finite, gives 1, so the
    // divisions by rowHeight stay finite.
    return std::isfinite (height) && height > 0 ? height : 1;
}

int32 CDataBrowser::visibleRows() const
{
    return std::max (1, int32 (size.getHeight() / rowHeight()));
}

bool CDataBrowser::showsScrollbar() const
{
    return (style & kVerticalScrollbar) && delegate != nullptr
        && delegate->dbGetNumRows (const_cast<CDataBrowser*> (this)) > visibleRows();
}

CRect CDataBrowser::scrollbarRect() const
{
    return CRect (size.right - scrollbarWidth, size.top, size.right, size.bottom);
}

double CDataBrowser::visibleStart() const
{
    // Called only once showsScrollbar holds, so the row count exceeds visibleRows, which is at
    // least 1, and the divisor is never 0.
    return double (firstRow) / delegate->dbGetNumRows (const_cast<CDataBrowser*> (this));
}

double CDataBrowser::visibleLength() const
{
    return double (visibleRows()) / delegate->dbGetNumRows (const_cast<CDataBrowser*> (this));
}

void CDataBrowser::scrollTo (int32 row)
{
    const int32 rows = delegate ? delegate->dbGetNumRows (this) : 0;
    // Example: 10 rows with 4 visible keep firstRow in 0 .. 6; with no more rows than fit, it is
    // 0.
    firstRow = std::clamp (row, 0, std::max (0, rows - visibleRows()));
    setDirty();
}

CRect CDataBrowser::getCellBounds (int32 row, int32 column) const
{
    auto* self = const_cast<CDataBrowser*> (this);
    CCoord left = size.left;
    for (int32 c = 0; c < column; ++c)
        left += delegate->dbGetCurrentColumnWidth (c, self);
    CCoord width = delegate->dbGetCurrentColumnWidth (column, self);
    // Without overlay the scroll bar takes its width from the last column.
    if (showsScrollbar() && ! (style & kOverlayScrollbars) && column == delegate->dbGetNumColumns (self) - 1)
        width = std::fmin (width, size.right - scrollbarWidth - left);
    // Rows above firstRow get tops above the view, so a cell's bounds may lie outside it.
    const CCoord top = size.top + (row - firstRow) * rowHeight();
    return CRect (left, top, left + width, top + rowHeight());
}

void CDataBrowser::setSelectedRow (int32 row, bool makeVisible)
{
    const int32 rows = delegate ? delegate->dbGetNumRows (this) : 0;
    // An out-of-range row becomes -1, which clears the selection.
    if (row < -1 || row >= rows)
        row = -1;
    if (makeVisible)
        makeRowVisible (row);
    if (row != selectedRow)
    {
        selectedRow = row;
        setDirty();
        if (delegate != nullptr)
            delegate->dbSelectionChanged (this);
    }
    setDirty();
}

void CDataBrowser::makeRowVisible (int32 row)
{
    if (row < 0 || delegate == nullptr || row >= delegate->dbGetNumRows (this))
        return;
    // Example: with visibleRows 4 and firstRow 2, rows 2 .. 5 show; row 7 moves firstRow to 4, and
    // row 1 moves it to 1.
    if (row < firstRow)
        firstRow = row;
    else if (row >= firstRow + visibleRows())
        firstRow = row - visibleRows() + 1;
    setDirty();
}

void CDataBrowser::recalculateLayout (bool rememberSelection)
{
    const int32 rows = delegate ? delegate->dbGetNumRows (this) : 0;
    firstRow = std::clamp (firstRow, 0, std::max (0, rows - visibleRows()));
    if (! rememberSelection || selectedRow >= rows)
        selectedRow = -1;
    setDirty();
}

void CDataBrowser::draw (CDrawContext* context)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    if (backgroundColor.alpha != 0)
    {
        context->setFillColor (backgroundColor);
        context->drawRect (size, kDrawFilled);
    }
    if (background != nullptr)
        context->drawBitmap (background, size);
    if (delegate != nullptr)
    {
        const int32 rows = delegate->dbGetNumRows (this);
        const int32 columns = delegate->dbGetNumColumns (this);
        // The bound allows one row past the visible count, so a partly shown last row is drawn
        // too; each cell is clipped to its bounds.
        for (int32 row = firstRow; row < rows && row <= firstRow + visibleRows(); ++row)
            for (int32 column = 0; column < columns; ++column)
            {
                const CRect cell = getCellBounds (row, column);
                context->saveGlobalState();
                context->clipRect (cell);
                delegate->dbDrawCell (context, cell, row, column, row == selectedRow ? IDataBrowserDelegate::kRowSelected : 0, this);
                context->restoreGlobalState();
            }
        if (showsScrollbar())
            scrollbar.draw (context, scrollbarRect(), visibleStart(), visibleLength());
    }
    setDirty (false);
}

CMouseEventResult CDataBrowser::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (delegate == nullptr || ! buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (showsScrollbar() && where.x >= size.right - scrollbarWidth)
        return pressScrollbar (where.y);
    const int32 row = firstRow + int32 ((where.y - size.top) / rowHeight());
    if (row < 0 || row >= delegate->dbGetNumRows (this))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    int32 column = 0;
    // x is the right edge of the current column, and the loop moves right while the press lies
    // past it; the last column takes every x beyond.
    for (CCoord x = size.left + delegate->dbGetCurrentColumnWidth (0, this);
         column < delegate->dbGetNumColumns (this) - 1 && where.x >= x; x += delegate->dbGetCurrentColumnWidth (++column, this))
    {
    }
    // Holds the browser alive while the delegate's handler runs, even if that handler removes it.
    SharedPointer<CView> keep (this);
    if (delegate->dbOnMouseDown (where, buttons, row, column, this) == kMouseEventNotHandled)
        setSelectedRow (row);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CDataBrowser::pressScrollbar (CCoord y)
{
    const CRect scroller = scrollbar.getScrollerRect (scrollbarRect(), visibleStart(), visibleLength());
    if (y < scroller.top)
        scrollTo (firstRow - visibleRows());
    else if (y >= scroller.bottom)
        scrollTo (firstRow + visibleRows());
    else
    {
        // A non-negative grab marks a scroller drag and keeps the press's offset from the scroller
        // top, so the scroller follows the mouse without a jump. Release or cancel sets it back to
        // -1.
        scrollerGrab = y - scroller.top;
        return kMouseEventHandled;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CDataBrowser::onMouseMoved (CPoint& where, const CButtonState&)
{
    if (scrollerGrab < 0 || ! showsScrollbar() || ! where.isFinite())
        return scrollerGrab < 0 ? kMouseEventNotHandled : kMouseEventHandled;
    const double start = scrollbar.getVisibleStartAt (scrollbarRect(), visibleLength(), where.y - scrollerGrab);
    // Example: a start of 0.25 over 40 rows asks for row 10, which scrollTo then clamps.
    scrollTo (int32 (std::lround (start * delegate->dbGetNumRows (this))));
    return kMouseEventHandled;
}

CMouseEventResult CDataBrowser::onMouseUp (CPoint&, const CButtonState&)
{
    if (scrollerGrab < 0)
        return kMouseEventNotHandled;
    scrollerGrab = -1;
    return kMouseEventHandled;
}

CMouseEventResult CDataBrowser::onMouseCancel()
{
    CPoint unused;
    return onMouseUp (unused, CButtonState());
}

bool CDataBrowser::onWheel (const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState&)
{
    if (delegate == nullptr || axis != kMouseWheelAxisY || ! std::isfinite (distance))
        return false;
    // Positive distance moves toward earlier rows and negative toward later ones, by whole notches
    // rounded toward zero but always at least one row. For example, 2.7 moves up two rows and -0.3
    // moves down one.
    const int32 steps = distance > 0 ? -std::max (1, int32 (distance)) : std::max (1, int32 (-distance));
    scrollTo (firstRow + steps);
    return true;
}

bool CDataBrowser::attached (CView* parent)
{
    CView::attached (parent);
    if (delegate != nullptr)
        delegate->dbAttached (this);
    return true;
}

bool CDataBrowser::removed (CView* parent)
{
    if (delegate != nullptr)
        delegate->dbRemoved (this);
    return CView::removed (parent);
}

} // namespace VSTGUI
