#include "platform/gui/CTextLabel.h"

#include "platform/gui/UTF8Text.h"

namespace VSTGUI
{
CTextLabel::CTextLabel (const CRect& rect, const char* labelText, CBitmap* bitmap, int32 labelStyle)
    : CControl (rect, nullptr, -1, bitmap), text (labelText ? labelText : ""), style (labelStyle)
{
}

void CTextLabel::setText (const std::string& newText)
{
    if (newText != text)
    {
        text = newText;
        setDirty();
    }
}

std::string CTextLabel::truncate (const std::string& text, CFontRef font, CCoord width, TextTruncateMode mode)
{
    if (mode == kTruncateNone || font == nullptr || font->getStringWidth (text) <= width)
        return text;
    std::string rest = text;
    while (! rest.empty())
    {
        rest = mode == kTruncateTail ? UTF8Text::withoutLastCharacter (rest) : UTF8Text::withoutFirstCharacter (rest);
        const std::string candidate = mode == kTruncateTail ? rest + ".." : ".." + rest;
        if (font->getStringWidth (candidate) <= width)
            return candidate;
    }
    return "..";
}

void CTextLabel::drawBack (CDrawContext* context)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    if (! (style & kNoDrawStyle) && backColor.alpha != 0)
    {
        context->setFillColor (backColor);
        context->drawRect (size, kDrawFilled);
    }
    if (background != nullptr)
        context->drawBitmap (background, size);
    if (! (style & (kNoFrame | kNoDrawStyle)) && frameColor.alpha != 0)
    {
        context->setFrameColor (frameColor);
        context->drawRect (size, kDrawStroked);
    }
}

void CTextLabel::drawText (CDrawContext* context, const std::string& shown)
{
    if (style & kNoTextStyle)
        return;
    CRect textRect = size;
    textRect.inset (textInset.x, textInset.y);
    context->setFont (font);
    context->setFontColor (fontColor);
    context->drawString (truncate (shown, font, textRect.getWidth(), truncateMode), textRect, horiAlign);
}

void CTextLabel::draw (CDrawContext* context)
{
    drawBack (context);
    drawText (context, text);
    setDirty (false);
}

} // namespace VSTGUI
