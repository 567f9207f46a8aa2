#include "editors/widgets/OptionMenu.h"

using namespace VSTGUI;

OptionMenu::OptionMenu (const CRect& rect, IControlListener* menuListener, int32 menuTag, CBitmap* bitmap,
                        CBitmap* clickedBitmap, int32 optionStyle)
    : COptionMenu (rect, menuListener, menuTag, bitmap, clickedBitmap, optionStyle)
{
}

void OptionMenu::setValueNormalized (float normalized)
{
    // A value that is not a number counts as 0 rather than an entry index nobody can compute.
    const float v = std::isnan (normalized) ? 0.0f : std::fmin (1.0f, std::fmax (0.0f, normalized));
    const int32 n = getNbEntries();
    if (n == 0)
    {
        // No entry to pick: nothing is current and the value stays 0.
        CControl::setValue (0);
        setDirty();
        return;
    }
    int32 index = int32 (float (n) * v);
    if (index >= n)
        index = n - 1;
    setCurrent (index);
    if (getMenuStyle() & kMultipleCheckStyle)
        checkEntry (index, ! getEntry (index)->checked);
    CControl::setValue (float (index));
    setDirty();
}
