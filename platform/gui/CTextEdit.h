#pragma once

#include "platform/gui/CTextLabel.h"
#include "platform/gui/EditableText.h"
#include "platform/gui/IPlatformFrame.h"

#include <vector>

namespace VSTGUI
{
/**
    A one-line text field that edits as desktop fields do. A click gives it the keyboard focus
    and puts the caret there; a drag or Shift and a click select, a double click selects a word.
    Left, Right, Home and End move the caret (with Control by word, with Shift selecting),
    Backspace and Delete erase at the caret, typing replaces the selection. Control with A, C, X
    and V selects all, copies, cuts and pastes through the desktop's clipboard; a selection is
    also offered as the primary selection, which a middle click pastes.

    Return ends the edit and Escape puts back the text the field had when it took the focus;
    both leave the field and then go on to the views around it, so that a dialog takes them as
    its OK and Cancel. With immediate text change on, every change reports the new text to the
    listener; otherwise the text is reported when the field loses the focus with a changed text.
    setText never reports. Taking the focus without a click puts the caret at the end.
*/
class CTextEdit : public CTextLabel
{
public:
    CTextEdit (const CRect& size, IControlListener* listener, int32 tag, const char* text = nullptr,
               CBitmap* background = nullptr, int32 style = 0);

    void setText (const std::string& text) override;
    void setImmediateTextChange (bool state)        { immediateTextChange = state; }
    bool getImmediateTextChange() const             { return immediateTextChange; }
    void setSelectionColor (const CColor& color)    { selectionColor = color; setDirty(); }
    /** The caret and selection, for callers that place them (positions in characters). */
    const EditableText& getEditableText() const     { return editable; }

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    int32 onKeyDown (VstKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw (CDrawContext* context) override;

private:
    bool handleMovement (const VstKeyCode& keyCode);
    bool handleShortcut (const VstKeyCode& keyCode);
    /** The caret position nearest to where (parent coordinates), as the field was last drawn. */
    int32 positionAt (const CPoint& where) const;
    void edited();
    void report();
    void selectionChanged();
    void paste (ClipboardKind kind);
    /** Return (keep) or Escape: the field gives up the focus, with its text or the one it had. */
    void finishEdit (bool keep);
    /** The caret offsets of the text, laid out once for each text and font. */
    void measure();

    EditableText editable;
    bool immediateTextChange = false;
    bool focused = false;
    bool dragging = false;
    std::string textAtFocus;
    CColor selectionColor = CColor (51, 102, 204, 255);
    // The layout of the last drawing: where the text starts and where each caret position lies.
    CCoord textOrigin = 0;
    CCoord scroll = 0;
    std::vector<CCoord> caretOffsets;
    std::string measuredText;
    CFontRef measuredFont = nullptr;
};

} // namespace VSTGUI
