#pragma once

#include "platform/gui/CTextLabel.h"

#include <vector>

namespace VSTGUI
{
/** One entry of an option menu. */
struct CMenuItem
{
    std::string title;
    bool checked = false;
};

/**
    A control that shows its current entry and, when clicked, pops up the list of its entries
    over the frame; picking one makes it current and reports it. The value is the current
    entry's index (minimum 0, maximum the last index). The check style marks the current entry
    in the list; the multiple-check bit makes a pick toggle the entry's own mark.
*/
class COptionMenu : public CTextLabel
{
public:
    enum Style : int32 { kMultipleCheckStyle = 1 << 0, kCheckStyle = 1 << 10 };

    COptionMenu (const CRect& size, IControlListener* listener, int32 tag, CBitmap* background = nullptr,
                 CBitmap* backgroundWhenClicked = nullptr, int32 style = 0);
    ~COptionMenu() override;

    /** Appends an entry, or inserts it before index; returns it (valid until entries change). */
    CMenuItem* addEntry (const char* title, int32 index = -1);
    void removeAllEntry();
    int32 getNbEntries() const                      { return int32 (entries.size()); }
    CMenuItem* getEntry (int32 index);
    /** The current entry's index, -1 when the menu has no entries. */
    int32 getCurrentIndex() const                   { return currentIndex; }
    CMenuItem* getCurrent()                         { return getEntry (currentIndex); }
    /** Makes index current; an index outside the entries is ignored (false). */
    bool setCurrent (int32 index, bool countSeparator = true);
    bool checkEntry (int32 index, bool state);
    int32 getMenuStyle() const                      { return menuStyle; }

    void setValue (float newValue) override;
    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

    /** Called by the pop-up list when the user picks entry index. */
    void entryPicked (int32 index);

private:
    void rangeChanged();

    std::vector<CMenuItem> entries;
    int32 currentIndex = -1;
    int32 menuStyle;
    CBitmap* backgroundWhenClicked;
};

} // namespace VSTGUI
