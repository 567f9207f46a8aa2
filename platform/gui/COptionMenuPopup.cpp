/*
 * Shows a COptionMenu's entries as a frame overlay and turns clicks, wheel and keys into picks.
 * attached runs layout, which sizes and places the list and scrolls the current entry into view.
 * draw then paints visibleRows rows from firstRow, and the handlers move hoveredRow and firstRow.
 * A pick closes the overlay first and then calls entryPicked on the menu, which the list holds a
 * reference to from construction to destruction.
 */
#include "platform/gui/COptionMenuPopup.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
// layout adds the check column and two insets to the widest title.
constexpr CCoord checkWidth = 16, textInset = 4;
constexpr CColor listBack (40, 40, 40, 255), listHover (90, 90, 90, 255), listFrame (127, 127, 127, 255);
}

COptionMenuPopup::COptionMenuPopup (COptionMenu* optionMenu) : CView (CRect()), menu (optionMenu)
{
    // The menu stays alive while its list is open, even if it leaves the tree meanwhile.
    menu->remember();
}

COptionMenuPopup::~COptionMenuPopup()
{
    menu->forget();
}

bool COptionMenuPopup::attached (CView* parent)
{
    CView::attached (parent);
    layout();
    return true;
}

void COptionMenuPopup::layout()
{
    const CRect bounds = frame ? frame->getViewSize() : CRect();
    CPoint origin = menu->getViewSize().getTopLeft();
    menu->localToFrame (origin);
    const CRect menuRect (origin, CPoint (menu->getWidth(), menu->getHeight()));

    CCoord width = menuRect.getWidth();
    // Never narrower than the menu, then capped at the frame's width.
    for (int32 i = 0; i < menu->getNbEntries(); ++i)
        width = std::fmax (width, std::ceil (menu->getFont()->getStringWidth (menu->getEntry (i)->title)) + checkWidth + 2 * textInset);
    width = std::fmin (width, bounds.getWidth());

    // At least one row. Example: a frame 400 high fits (400 − 2) / 18 = 22 rows, so 30 entries
    // give a list 22 × 18 + 2 = 398 high.
    const int32 fitting = std::max (1, int32 ((bounds.getHeight() - 2) / rowHeight));
    visibleRows = std::min (menu->getNbEntries(), fitting);
    const CCoord height = visibleRows * rowHeight + 2;
    CCoord top = menuRect.bottom;
    // Below the menu when it fits, otherwise above it when that fits, otherwise as low as the
    // frame allows but never past its top.
    if (top + height > bounds.bottom)
        top = menuRect.top - height >= bounds.top ? menuRect.top - height : std::fmax (bounds.top, bounds.bottom - height);
    CCoord left = std::fmin (menuRect.left, bounds.right - width);
    left = std::fmax (left, bounds.left);
    size = mouseableArea = CRect (left, top, left + width, top + height);
    scrollTo (menu->getCurrentIndex());
}

void COptionMenuPopup::scrollTo (int32 row)
{
    // Moves firstRow only as far as needed to show row, then keeps it between 0 and last. Example:
    // 30 entries, 22 visible, firstRow 0 and row 25 give firstRow 4, with last 8; row -1 ends at
    // 0.
    const int32 last = std::max (0, menu->getNbEntries() - visibleRows);
    if (row < firstRow)
        firstRow = row;
    else if (row >= firstRow + visibleRows)
        firstRow = row - visibleRows + 1;
    firstRow = std::clamp (firstRow, 0, last);
    invalid();
}

int32 COptionMenuPopup::rowAt (const CPoint& where) const
{
    if (! size.pointInside (where))
        return -1;
    // Skips the 1-pixel top border; a point on the border or below the last shown entry gives -1.
    const int32 row = firstRow + int32 ((where.y - size.top - 1) / rowHeight);
    return row >= 0 && row < menu->getNbEntries() && row < firstRow + visibleRows ? row : -1;
}

void COptionMenuPopup::draw (CDrawContext* context)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    context->setFillColor (listBack);
    context->setFrameColor (listFrame);
    context->drawRect (size, kDrawFilledAndStroked);
    context->setFont (menu->getFont());
    for (int32 i = 0; i < visibleRows; ++i)
    {
        const int32 row = firstRow + i;
        const CMenuItem* item = menu->getEntry (row);
        if (item == nullptr)
            break;
        const CRect rowRect (size.left + 1, size.top + 1 + i * rowHeight, size.right - 1, size.top + 1 + (i + 1) * rowHeight);
        if (row == hoveredRow)
        {
            context->setFillColor (listHover);
            context->drawRect (rowRect, kDrawFilled);
        }
        // With the check style the mark follows the current entry; otherwise each entry's own
        // checked flag is shown.
        const bool checked = (menu->getMenuStyle() & COptionMenu::kCheckStyle) ? row == menu->getCurrentIndex() : item->checked;
        context->setFontColor (kWhiteCColor);
        if (checked)
            context->drawString ("\u2713", CRect (rowRect.left, rowRect.top, rowRect.left + checkWidth, rowRect.bottom));
        context->drawString (item->title, CRect (rowRect.left + checkWidth, rowRect.top, rowRect.right - textInset, rowRect.bottom), kLeftText);
    }
    // Example: 30 entries, 22 visible, list 398 high: the track is 396, the thumb 396 × 22 / 30 =
    // 290.4 long, and at firstRow 8 it starts 105.6 below the border.
    if (visibleRows < menu->getNbEntries())
    {
        // Where the visible rows lie in the whole list.
        const CCoord track = size.getHeight() - 2;
        const CCoord top = size.top + 1 + track * firstRow / menu->getNbEntries();
        const CCoord length = std::fmax (4, track * visibleRows / menu->getNbEntries());
        context->setFillColor (listFrame);
        context->drawRect (CRect (size.right - 4, top, size.right - 1, top + length), kDrawFilled);
    }
    setDirty (false);
}

void COptionMenuPopup::close()
{
    if (frame != nullptr && frame->getOverlay() == this)
        frame->hideOverlay();
}

CMouseEventResult COptionMenuPopup::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    const int32 row = rowAt (where);
    // A click on the list's border keeps it open; a click outside it closes it without a pick.
    if (row < 0 && size.pointInside (where))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // close may end this popup and its reference to the menu, so a local reference keeps the menu
    // alive for entryPicked. Only a left click on a row picks; other buttons just close.
    SharedPointer<COptionMenu> picked (menu);
    close();
    if (row >= 0 && buttons.isLeftButton())
        picked->entryPicked (row);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult COptionMenuPopup::onMouseMoved (CPoint& where, const CButtonState&)
{
    const int32 row = rowAt (where);
    if (row != hoveredRow)
    {
        hoveredRow = row;
        invalid();
    }
    return kMouseEventHandled;
}

bool COptionMenuPopup::onWheel (const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState&)
{
    if (axis != kMouseWheelAxisY || ! std::isfinite (distance))
        return true;
    // Positive distance scrolls toward the first row, at least one row per event, with fractions
    // cut. Example: 2.7 scrolls up 2 rows, −0.4 down 1.
    const int32 steps = distance > 0 ? -std::max (1, int32 (distance)) : std::max (1, int32 (-distance));
    const int32 last = std::max (0, menu->getNbEntries() - visibleRows);
    firstRow = std::clamp (firstRow + steps, 0, last);
    hoveredRow = -1;
    invalid();
    return true;
}

int32 COptionMenuPopup::onKeyDown (VstKeyCode& keyCode)
{
    if (keyCode.virt == VKEY_ESCAPE)
    {
        close();
        return 1;
    }
    if (keyCode.virt == VKEY_UP || keyCode.virt == VKEY_DOWN)
    {
        // Arrows move from the hovered row, or from the current entry before any hover.
        const int32 start = hoveredRow >= 0 ? hoveredRow : menu->getCurrentIndex();
        hoveredRow = std::clamp (start + (keyCode.virt == VKEY_UP ? -1 : 1), 0, menu->getNbEntries() - 1);
        scrollTo (hoveredRow);
        return 1;
    }
    if ((keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER) && hoveredRow >= 0)
    {
        // Row and menu are copied before close, since close may end this popup.
        SharedPointer<COptionMenu> picked (menu);
        const int32 row = hoveredRow;
        close();
        picked->entryPicked (row);
        return 1;
    }
    return -1;
}

} // namespace VSTGUI
