#pragma once

#include "foundation/text/String.h"
#include "platform/gui/CTextButton.h"

/**
    The push button of the standard frame, the dialogs and the product panel's step buttons: a
    kit text button in the system's look (Arial 10, white on a dark gradient, grey frame, red
    when pressed).

    It keeps one reference to each of its two gradients. Replacing a gradient through the
    setters swaps the kept reference too, so every gradient is released exactly once.
*/
class TextButton : public VSTGUI::CTextButton
{
public:
    TextButton (const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag, const String& title,
                VSTGUI::CTextButton::Style style = VSTGUI::CTextButton::kKickStyle);

    void setGradient (VSTGUI::CGradient* newGradient) override;
    void setGradientHighlighted (VSTGUI::CGradient* newGradient) override;

private:
    // Released with the button.
    VSTGUI::SharedPointer<VSTGUI::CGradient> gradient, gradientHighlighted;
};
