/*
 * Supplies a data browser with one row per string of a caller-owned list and draws each row: a
 * background chosen by selection and row parity, an optional line at the bottom, then the string
 * cut to fit the row. The browser pointer set by dbAttached and cleared by dbRemoved lets
 * setStringList ask for a new layout when the list changes. Cut texts are cached by shownText for
 * as long as the width and font stay the same. A click selects its row, and double clicks are
 * passed on to the listener.
 */
#include "platform/gui/GenericStringListDataBrowserSource.h"

#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CTextLabel.h"

namespace VSTGUI
{
GenericStringListDataBrowserSource::GenericStringListDataBrowserSource (
    const std::vector<std::string>* stringList, IGenericStringListDataBrowserSourceSelectionChanged* selectionListener)
    : strings (stringList), listener (selectionListener)
{
}

void GenericStringListDataBrowserSource::setStringList (const std::vector<std::string>* stringList)
{
    strings = stringList;
    if (dataBrowser != nullptr)
        dataBrowser->recalculateLayout();
}

int32 GenericStringListDataBrowserSource::dbGetNumRows (CDataBrowser*)
{
    return strings != nullptr ? int32 (strings->size()) : 0;
}

// Example: with no row height set and a 12-point font, the row is ceil (12 * 1.4) = ceil (16.8) =
// 17 high; a null font counts as 12.
CCoord GenericStringListDataBrowserSource::dbGetRowHeight (CDataBrowser*)
{
    // Without a set height, a row is as high as the font needs.
    return rowHeight > 0 ? rowHeight : std::ceil ((font ? font->getSize() : 12) * 1.4);
}

CCoord GenericStringListDataBrowserSource::dbGetCurrentColumnWidth (int32, CDataBrowser* browser)
{
    return browser->getWidth();
}

void GenericStringListDataBrowserSource::dbDrawCell (CDrawContext* context, const CRect& size, int32 row, int32,
                                                     int32 flags, CDataBrowser* browser)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    // Odd rows take the alternate colour, so row 0 uses rowBackColor and row 1
    // rowAlternateBackColor, unless the row is selected.
    context->setFillColor ((flags & kRowSelected) ? selectionColor : (row % 2 ? rowAlternateBackColor : rowBackColor));
    context->drawRect (size, kDrawFilled);
    if (browser->getStyle() & CDataBrowser::kDrawRowLines)
    {
        context->setFrameColor (rowlineColor);
        // The line is drawn one pixel above the bottom edge so that it stays inside this cell's
        // rect.
        context->drawLine (CPoint (size.left, size.bottom - 1), CPoint (size.right, size.bottom - 1));
    }
    // The background and line are drawn even for a row outside the list, so a list swapped for a
    // shorter one shows empty rows instead of reading past its end.
    if (strings == nullptr || row < 0 || row >= int32 (strings->size()))
        return;
    CRect textRect = size;
    textRect.inset (textInset.x, textInset.y);
    context->setFont (font);
    context->setFontColor (fontColor);
    context->drawString (shownText ((*strings)[size_t (row)], textRect.getWidth()), textRect, textAlignment);
}

const std::string& GenericStringListDataBrowserSource::shownText (const std::string& text, CCoord width)
{
    // A cut depends on both width and font, so a change of either empties the cache; it is also
    // emptied once it holds keptCuts texts, which bounds its size.
    if (width != cutWidth || font != cutFont || cutRows.size() >= keptCuts)
    {
        cutRows.clear();
        cutWidth = width;
        cutFont = font;
    }
    auto found = cutRows.find (text);
    if (found == cutRows.end())
        found = cutRows.emplace (text, CTextLabel::truncate (text, font, width, CTextLabel::kTruncateTail)).first;
    // The reference stays valid until a later call clears the map.
    return found->second;
}

void GenericStringListDataBrowserSource::dbSelectionChanged (CDataBrowser* browser)
{
    if (listener != nullptr)
        listener->dbSelectionChanged (browser->getSelectedRow(), this);
}

CMouseEventResult GenericStringListDataBrowserSource::dbOnMouseDown (const CPoint&, const CButtonState& buttons, int32 row,
                                                                     int32, CDataBrowser* browser)
{
    // The row is selected before a double click is reported to the listener.
    browser->setSelectedRow (row);
    if (buttons.isDoubleClick() && listener != nullptr)
        listener->dbRowDoubleClick (row, this);
    // A click only selects, so no move or up events are needed.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
