/*
 * Implements a text label that shows one of a list of entries and opens a pop-up list as the
 * frame's overlay on a left click. The value is the index of the current entry, and the range
 * always spans the entries. A pick from the list sets the current entry inside an edit and, in
 * multiple-check style, toggles that entry's check.
 */
#include "platform/gui/COptionMenu.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenuPopup.h"

#include <algorithm>

namespace VSTGUI
{
COptionMenu::COptionMenu (const CRect& rect, IControlListener* menuListener, int32 menuTag, CBitmap* bitmap,
                          CBitmap* clickedBitmap, int32 optionStyle)
    : CTextLabel (rect, nullptr, bitmap), menuStyle (optionStyle), backgroundWhenClicked (clickedBitmap)
{
    setListener (menuListener);
    setTag (menuTag);
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->remember();
    rangeChanged();
}

COptionMenu::~COptionMenu()
{
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->forget();
}

CMenuItem* COptionMenu::addEntry (const char* title, int32 index)
{
    CMenuItem item { title ? title : "", false };
    if (index < 0 || index >= getNbEntries())
        entries.push_back (item);
    else
    {
        entries.insert (entries.begin() + index, item);
        // Inserting before the current entry shifts it along, so the same entry stays current:
        // A,B,C with B current, after inserting X at 0, becomes X,A,B,C with index 2.
        if (currentIndex >= index)
            ++currentIndex;
    }
    // The first entry added to an empty menu becomes current.
    if (currentIndex < 0)
        currentIndex = 0;
    rangeChanged();
    // An out-of-range index was appended, so the new item is the last; an insert within range sits
    // at index.
    return index < 0 || index >= getNbEntries() - 1 ? &entries.back() : &entries[size_t (index)];
}

void COptionMenu::removeAllEntry()
{
    entries.clear();
    currentIndex = -1;
    rangeChanged();
}

CMenuItem* COptionMenu::getEntry (int32 index)
{
    return index >= 0 && index < getNbEntries() ? &entries[size_t (index)] : nullptr;
}

void COptionMenu::rangeChanged()
{
    vmin = 0;
    // An empty menu still gets the range 0..0 and value 0, while currentIndex stays −1.
    vmax = float (std::max (getNbEntries() - 1, 0));
    value = float (std::max (currentIndex, 0));
    setDirty();
}

bool COptionMenu::setCurrent (int32 index, bool)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    currentIndex = index;
    value = float (index);
    setDirty();
    return true;
}

bool COptionMenu::checkEntry (int32 index, bool state)
{
    CMenuItem* item = getEntry (index);
    if (item == nullptr)
        return false;
    item->checked = state;
    return true;
}

void COptionMenu::setValue (float newValue)
{
    if (std::isfinite (newValue))
        setCurrent (int32 (newValue));
}

void COptionMenu::draw (CDrawContext* context)
{
    drawBack (context);
    // With no entries, currentIndex is −1 and only the background is drawn.
    if (const CMenuItem* item = getEntry (currentIndex))
        drawText (context, item->title);
    setDirty (false);
}

CMouseEventResult COptionMenu::onMouseDown (CPoint&, const CButtonState& buttons)
{
    CFrame* owner = getFrame();
    if (! buttons.isLeftButton() || owner == nullptr || entries.empty())
        return kMouseEventNotHandled;
    // The frame takes the pop-up's reference and routes the mouse to it, so this view needs no
    // further events.
    owner->showOverlay (new COptionMenuPopup (this));
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::entryPicked (int32 index)
{
    if (index < 0 || index >= getNbEntries())
        return;
    beginEdit();
    setCurrent (index);
    // In multiple-check style every pick toggles that entry's check, even when it was already
    // current.
    if (menuStyle & kMultipleCheckStyle)
        entries[size_t (index)].checked = ! entries[size_t (index)].checked;
    valueChanged();
    endEdit();
}

} // namespace VSTGUI
