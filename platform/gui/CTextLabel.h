#pragma once

#include "platform/gui/CControl.h"

#include <optional>
#include <string>

namespace VSTGUI
{
enum CParamDisplayStyle : int32 { kNoTextStyle = 1 << 0, kNoFrame = 1 << 1, kNoDrawStyle = 1 << 2 };

/**
    A control that shows a line of UTF-8 text over a back colour inside a frame colour: white
    text, black back and frame, centred in Arial 12 by default. Text too wide for the view can be
    shortened at its head or tail with "..", cut only between characters.
*/
class CTextLabel : public CControl
{
public:
    enum TextTruncateMode { kTruncateNone = 0, kTruncateHead, kTruncateTail };

    CTextLabel (const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int32 style = 0);

    virtual void setText (const std::string& text);
    const std::string& getText() const              { return text; }
    void setFont (CFontRef newFont)                 { font = newFont; setDirty(); }
    CFontRef getFont() const                        { return font; }
    void setFontColor (const CColor& color)         { fontColor = color; setDirty(); }
    const CColor& getFontColor() const              { return fontColor; }
    void setBackColor (const CColor& color)         { backColor = color; setDirty(); }
    const CColor& getBackColor() const              { return backColor; }
    void setFrameColor (const CColor& color)        { frameColor = color; setDirty(); }
    const CColor& getFrameColor() const             { return frameColor; }
    void setHoriAlign (CHoriTxtAlign align)         { horiAlign = align; setDirty(); }
    void setTextInset (const CPoint& inset)         { textInset = inset; setDirty(); }
    void setStyle (int32 newStyle)                  { style = newStyle; setDirty(); }
    int32 getStyle() const                          { return style; }
    void setTextTruncateMode (TextTruncateMode mode) { truncateMode = mode; setDirty(); }

    void draw (CDrawContext* context) override;

    /** text shortened with ".." at its head or tail to the most characters that fit width in font. */
    static std::string truncate (const std::string& text, CFontRef font, CCoord width, TextTruncateMode mode);

protected:
    void drawBack (CDrawContext* context);
    void drawText (CDrawContext* context, const std::string& shown);
    /** shown as it fits width in the label's font and mode, worked out once for each of them. */
    const std::string& truncated (const std::string& shown, CCoord width);

    std::string text;
    CFontRef font = kNormalFont;
    CColor fontColor = kWhiteCColor, backColor = kBlackCColor, frameColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    int32 style;
    TextTruncateMode truncateMode = kTruncateNone;

private:
    struct Cut
    {
        std::string text;
        CFontRef font;
        CCoord width;
        TextTruncateMode mode;
        std::string result;
    };
    std::optional<Cut> cut;
};

} // namespace VSTGUI
