#include "platform/gui/CTextEdit.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/UTF8Text.h"

namespace VSTGUI
{
CTextEdit::CTextEdit (const CRect& rect, IControlListener* editListener, int32 editTag, const char* initialText,
                      CBitmap* bitmap, int32 editStyle)
    : CTextLabel (rect, initialText, bitmap, editStyle)
{
    setListener (editListener);
    setTag (editTag);
    setWantsFocus (true);
}

CMouseEventResult CTextEdit::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (CFrame* owner = getFrame(); owner != nullptr && owner->getFocusView() != this)
        owner->setFocusView (this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::edited (const std::string& newText)
{
    text = newText;
    setDirty();
    if (immediateTextChange)
    {
        beginEdit();
        valueChanged();
        endEdit();
    }
}

int32 CTextEdit::onKeyDown (VstKeyCode& keyCode)
{
    if (! focused)
        return -1;
    if (keyCode.virt == VKEY_BACK)
    {
        if (! text.empty())
            edited (UTF8Text::withoutLastCharacter (text));
        return 1;
    }
    if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER)
    {
        if (CFrame* owner = getFrame())
            owner->setFocusView (nullptr);
        return 1;
    }
    if (keyCode.virt == VKEY_ESCAPE)
    {
        text = textAtFocus;
        setDirty();
        if (CFrame* owner = getFrame())
            owner->setFocusView (nullptr);
        return 1;
    }
    if (keyCode.character >= 0x20 && keyCode.character != 0x7F)
    {
        const std::string bytes = UTF8Text::encode (keyCode.character);
        if (! bytes.empty())
            edited (text + bytes);
        return 1;
    }
    return -1;
}

void CTextEdit::takeFocus()
{
    focused = true;
    textAtFocus = text;
    setDirty();
}

void CTextEdit::looseFocus()
{
    focused = false;
    setDirty();
    if (! immediateTextChange && text != textAtFocus)
    {
        beginEdit();
        valueChanged();
        endEdit();
    }
}

void CTextEdit::draw (CDrawContext* context)
{
    drawBack (context);
    drawText (context, text);
    if (focused)
    {
        // The insertion point after the text.
        CRect textRect = size;
        textRect.inset (textInset.x, textInset.y);
        const std::string shown = truncate (text, font, textRect.getWidth(), truncateMode);
        const CCoord width = font->getStringWidth (shown);
        CCoord x = horiAlign == kLeftText ? textRect.left + width
                 : horiAlign == kRightText ? textRect.right : textRect.left + (textRect.getWidth() + width) / 2;
        x = std::fmin (std::round (x), size.right - 2);
        context->setFrameColor (fontColor);
        context->setLineWidth (1);
        context->setDrawMode (kAliasing);
        context->drawLine (CPoint (x, size.top + 2), CPoint (x, size.bottom - 3));
    }
    setDirty (false);
}

} // namespace VSTGUI
