#pragma once

#include "platform/gui/COptionMenu.h"

/**
    The menu bound to a parameter: a kit option menu whose normalised value picks the entry
    index n × v (truncated), so 1 selects the last entry. A menu with no entries keeps none
    selected and the value 0; one with a single entry always shows it.
*/
class OptionMenu : public VSTGUI::COptionMenu
{
public:
    OptionMenu (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::CBitmap* background = nullptr, VSTGUI::CBitmap* backgroundWhenClicked = nullptr,
                VSTGUI::int32 style = 0);

    void setValueNormalized (float normalized) override;
};
