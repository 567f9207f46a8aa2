#pragma once

#include "platform/gui/CTextLabel.h"

namespace VSTGUI
{
/**
    A one-line text field. A click gives it the keyboard focus; typed characters and Backspace
    change its text. With immediate text change on, every key reports the new text to the
    listener; otherwise the text is reported when the field loses the focus or Return is pressed.
    setText never reports.
*/
class CTextEdit : public CTextLabel
{
public:
    CTextEdit (const CRect& size, IControlListener* listener, int32 tag, const char* text = nullptr,
               CBitmap* background = nullptr, int32 style = 0);

    void setImmediateTextChange (bool state)        { immediateTextChange = state; }
    bool getImmediateTextChange() const             { return immediateTextChange; }

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown (VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw (CDrawContext* context) override;

private:
    void edited (const std::string& newText);

    bool immediateTextChange = false;
    bool focused = false;
    std::string textAtFocus;
};

} // namespace VSTGUI
