#pragma once

#include "platform/gui/CKickButton.h"

#include <string>

namespace VSTGUI
{
/**
    A kick button drawn from a title, a gradient and a frame, each with a pressed variant, in a
    rectangle with square corners. The button holds one reference to each gradient it is given.
*/
class CTextButton : public CKickButton
{
public:
    enum Style { kKickStyle = 0, kOnOffStyle };

    CTextButton (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                 const char* title = nullptr, Style style = kKickStyle);

    void setTitle (const char* newTitle)                { title = newTitle ? newTitle : ""; setDirty(); }
    const std::string& getTitle() const                 { return title; }
    void setFont (CFontRef newFont)                     { font = newFont; setDirty(); }
    CFontRef getFont() const                            { return font; }
    void setTextColor (const CColor& color)             { textColor = color; setDirty(); }
    const CColor& getTextColor() const                  { return textColor; }
    void setTextColorHighlighted (const CColor& color)  { textColorHighlighted = color; setDirty(); }
    const CColor& getTextColorHighlighted() const       { return textColorHighlighted; }
    void setFrameColor (const CColor& color)            { frameColor = color; setDirty(); }
    const CColor& getFrameColor() const                 { return frameColor; }
    void setFrameColorHighlighted (const CColor& color) { frameColorHighlighted = color; setDirty(); }
    const CColor& getFrameColorHighlighted() const      { return frameColorHighlighted; }
    /** Takes a reference to the new gradient and drops the one to the old. */
    virtual void setGradient (CGradient* gradient);
    CGradient* getGradient() const                      { return gradient.get(); }
    virtual void setGradientHighlighted (CGradient* gradient);
    CGradient* getGradientHighlighted() const           { return gradientHighlighted.get(); }
    void setFrameWidth (CCoord width)                   { frameWidth = width; setDirty(); }

    void draw (CDrawContext* context) override;

private:
    std::string title;
    CFontRef font = kSystemFont;
    CColor textColor = kBlackCColor, textColorHighlighted = kWhiteCColor;
    CColor frameColor = kBlackCColor, frameColorHighlighted = kWhiteCColor;
    SharedPointer<CGradient> gradient, gradientHighlighted;
    CCoord frameWidth = 1;
};

} // namespace VSTGUI
