#pragma once

#include "platform/gui/CKickButton.h"

/**
    The browser's push button, drawn as a folder icon inside a filled and framed box; pressed
    (value 0.5 or more) it takes its pressed colours. The icon scales with the button: a 24 by 24
    button has a 14 by 12 icon 4 points from its left and 6 from its top.
*/
class FolderButton : public VSTGUI::CKickButton
{
public:
    FolderButton (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                  VSTGUI::CBitmap* bitmap, const VSTGUI::CPoint& offset = VSTGUI::CPoint (0, 0));

    void draw (VSTGUI::CDrawContext* context) override;

    double lineWidth = 1.0;
    VSTGUI::CColor iconColor = VSTGUI::kWhiteCColor, iconColorPressed = VSTGUI::kWhiteCColor;
    VSTGUI::CColor fillColor = VSTGUI::kBlackCColor, fillColorPressed = VSTGUI::kBlackCColor;
    VSTGUI::CColor frameColor = VSTGUI::kGreyCColor, frameColorPressed = VSTGUI::kGreyCColor;
};
