/*
 * Builds a new CTextLabel with the given font, colour and alignment. Its back and frame are
 * transparent, so only the text draws.
 */
#include "editors/frame/TransparentLabel.h"

using namespace VSTGUI;

CTextLabel* makeTransparentLabel (const CRect& rect, const char* text, CFontRef font, const CColor& colour,
                                  CHoriTxtAlign align)
{
    auto* label = new CTextLabel (rect, text);
    label->setFont (font);
    label->setFontColor (colour);
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    label->setHoriAlign (align);
    return label;
}
