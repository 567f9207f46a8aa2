#pragma once

#include "platform/gui/COnOffButton.h"

/** The solo and phase switch: the upper picture of its bitmap below 0.5 (or for a value that is
    not a number), the lower one from 0.5 up. */
class OnOffSwitch : public VSTGUI::COnOffButton
{
public:
    OnOffSwitch (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                 VSTGUI::CBitmap* bitmap, VSTGUI::int32 style = 0);

    void draw (VSTGUI::CDrawContext* context) override;
};
