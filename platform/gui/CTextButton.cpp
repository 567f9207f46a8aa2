/*
 * Draws a kick button as an optional vertical gradient, an optional frame and a centred title,
 * using the pressed colours and gradient while the value sits at its maximum.
 */
#include "platform/gui/CTextButton.h"

namespace VSTGUI
{
CTextButton::CTextButton (const CRect& rect, IControlListener* buttonListener, int32 buttonTag, const char* buttonTitle,
                          Style)
    : CKickButton (rect, buttonListener, buttonTag, nullptr), title (buttonTitle ? buttonTitle : "")
{
}

void CTextButton::setGradient (CGradient* newGradient)
{
    gradient.reset (newGradient);
    setDirty();
}

void CTextButton::setGradientHighlighted (CGradient* newGradient)
{
    gradientHighlighted.reset (newGradient);
    setDirty();
}

void CTextButton::draw (CDrawContext* context)
{
    // Pressed only when value has reached the maximum of a non-empty range; with min equal to max
    // the button always draws released.
    const bool pressed = value >= getMax() && getMax() > getMin();
    CGradient* fill = pressed ? gradientHighlighted.get() : gradient.get();
    if (fill != nullptr)
        context->fillLinearGradient (fill, size, CPoint (size.left, size.top), CPoint (size.left, size.bottom));
    // A width of 0 or less leaves the frame out.
    if (frameWidth > 0)
    {
        context->setDrawMode (kAliasing);
        context->setLineWidth (frameWidth);
        context->setFrameColor (pressed ? frameColorHighlighted : frameColor);
        context->drawRect (size, kDrawStroked);
    }
    context->setFont (font);
    context->setFontColor (pressed ? textColorHighlighted : textColor);
    context->drawString (title, size, kCenterText);
    setDirty (false);
}

} // namespace VSTGUI
