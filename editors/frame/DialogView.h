#pragma once

#include "platform/gui/CViewContainer.h"

/**
    The box of a modal dialog. Return presses its OK button and Escape its Cancel button (its OK
    button where it has no Cancel), as a click would: the button's listener hears 1 and then 0,
    so the caller's own control handling closes the dialog as it does for the mouse. A text field
    in the dialog lets both keys pass once it has kept or restored its text.
*/
class DialogView : public VSTGUI::CViewContainer
{
public:
    explicit DialogView (const VSTGUI::CRect& size);

    /** The tags of the buttons that Return and Escape press. */
    void setKeyTags (int returnTag, int escapeTag);

    VSTGUI::int32 onKeyDown (VSTGUI::VstKeyCode& keyCode) override;

private:
    bool press (int tag);

    int returnTag = -1, escapeTag = -1;
};
