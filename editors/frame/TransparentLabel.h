#pragma once

#include "platform/gui/CTextLabel.h"

/** A text label with no back or frame, as the dialogs and panels of the frame draw their words. */
VSTGUI::CTextLabel* makeTransparentLabel (const VSTGUI::CRect& rect, const char* text, VSTGUI::CFontRef font,
                                          const VSTGUI::CColor& colour, VSTGUI::CHoriTxtAlign align);
