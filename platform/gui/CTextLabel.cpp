/*
 * Holds and draws a label's text. drawBack paints fill, bitmap and frame, and drawText paints the
 * text cut to its inset rectangle. truncated caches the last cut, so redraws with the same text,
 * font, width and mode lay nothing out again. CTextEdit reuses drawBack and drawText.
 */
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
    // count is the number of characters, one less than the entries in starts. keeping(k) keeps k
    // characters at the head in tail mode, otherwise at the end, with ".." on the cut side.
    // Example: 20 characters try 10, then 5 or 15, and so on, ending with the largest count that
    // fits; when none fits, only ".." is left.
    const std::vector<size_t> starts = UTF8Text::characterStarts (text);
    const size_t count = starts.size() - 1;
    const auto keeping = [&] (size_t kept) {
        return mode == kTruncateTail ? text.substr (0, starts[kept]) + ".." : ".." + text.substr (starts[count - kept]);
    };
    // Bisection between a count of characters that fits (or none) and one that does not: a few
    // layouts, where dropping one character at a time laid the text out once per character.
    size_t fits = 0, tooMany = count;
    while (tooMany - fits > 1)
    {
        const size_t middle = fits + (tooMany - fits) / 2;
        if (font->getStringWidth (keeping (middle)) <= width)
            fits = middle;
        else
            tooMany = middle;
    }
    return keeping (fits);
}

const std::string& CTextLabel::truncated (const std::string& shown, CCoord width)
{
    if (! cut || cut->text != shown || cut->font != font || cut->width != width || cut->mode != truncateMode)
        cut = Cut { shown, font, width, truncateMode, truncate (shown, font, width, truncateMode) };
    return cut->result;
}

void CTextLabel::drawBack (CDrawContext* context)
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    // Fill, then bitmap, then frame on top. kNoDrawStyle drops fill and frame but not the bitmap,
    // and a fully transparent colour skips its pass.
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
    context->drawString (truncated (shown, textRect.getWidth()), textRect, horiAlign);
}

void CTextLabel::draw (CDrawContext* context)
{
    drawBack (context);
    drawText (context, text);
    setDirty (false);
}

} // namespace VSTGUI
