/*
 * Sets up the kit text button in the system look and keeps the gradients it is given, so the
 * setters both store and pass on each one.
 */
#include "editors/widgets/TextButton.h"

using namespace VSTGUI;

namespace
{
const CColor gradientTop (40, 40, 40, 255);

// A null C string from the title becomes an empty one, so the kit button never receives null.
const char* utf8 (const String& text)
{
    const char* bytes = text.toCString();
    return bytes != nullptr ? bytes : "";
}
}

TextButton::TextButton (const CRect& rect, IControlListener* buttonListener, int32 buttonTag, const String& buttonTitle,
                        CTextButton::Style style)
    : CTextButton (rect, buttonListener, buttonTag, utf8 (buttonTitle), style)
{
    // The two gradients this button made: its own references, handed to the setters below.
    CGradient* normal = CGradient::create (0, 1, gradientTop, kBlackCColor);
    CGradient* pressed = CGradient::create (0, 1, gradientTop, kBlackCColor);
    setFont (kNormalFontSmaller);
    setTextColor (kWhiteCColor);
    setTextColorHighlighted (kRedCColor);
    setFrameColor (kGreyCColor);
    setFrameColorHighlighted (kRedCColor);
    setGradient (normal);
    setGradientHighlighted (pressed);
    normal->forget();
    pressed->forget();
}

void TextButton::setGradient (CGradient* newGradient)
{
    // The kept pointer is replaced before the kit button receives the same gradient.
    gradient.reset (newGradient);
    CTextButton::setGradient (newGradient);
}

void TextButton::setGradientHighlighted (CGradient* newGradient)
{
    gradientHighlighted.reset (newGradient);
    CTextButton::setGradientHighlighted (newGradient);
}
