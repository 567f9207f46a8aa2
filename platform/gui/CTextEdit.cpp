/*
 * Runs a one-line edit field on top of CTextLabel. An EditableText holds text, caret and
 * selection; mouse and key handlers change it, and edited copies the result into the label's text.
 * draw measures caret offsets, scrolls so the caret stays in view and records textOrigin, which
 * positionAt uses to turn clicks into caret positions. takeFocus records the text that Escape puts
 * back.
 */
#include "platform/gui/CTextEdit.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/UTF8Text.h"

#include <cctype>

namespace VSTGUI
{
namespace
{
// Pasted text on one line: every byte readable, line breaks and tabs as spaces, no controls.
std::string asOneLine (const std::string& pasted)
{
    std::string line;
    for (char c : UTF8Text::displayable (pasted))
    {
        // Example: a, tab, b, carriage return gives "a b"; the carriage return is a control byte
        // and is dropped, while bytes from 0x80 up pass so multi-byte characters survive.
        if (c == '\n' || c == '\t')
            line += ' ';
        else if (static_cast<unsigned char> (c) >= 0x20 && c != 0x7F)
            line += c;
    }
    return line;
}
}

CTextEdit::CTextEdit (const CRect& rect, IControlListener* editListener, int32 editTag, const char* initialText,
                      CBitmap* bitmap, int32 editStyle)
    : CTextLabel (rect, initialText, bitmap, editStyle), editable (text)
{
    setListener (editListener);
    setTag (editTag);
    setWantsFocus (true);
}

void CTextEdit::setText (const std::string& newText)
{
    CTextLabel::setText (newText);
    // The same text set again (a refresh while typing) keeps the caret where it is.
    if (editable.getText() != newText)
        editable.setText (newText);
}

int32 CTextEdit::positionAt (const CPoint& where) const
{
    // Before the first drawing there is no layout, so a click lands at the end. Otherwise the
    // index of the offset nearest to x is the caret position; ties keep the lower index.
    if (caretOffsets.empty())
        return editable.length();
    int32 nearest = 0;
    for (size_t i = 1; i < caretOffsets.size(); ++i)
        if (std::fabs (textOrigin + caretOffsets[i] - where.x) < std::fabs (textOrigin + caretOffsets[size_t (nearest)] - where.x))
            nearest = int32 (i);
    return nearest;
}

CMouseEventResult CTextEdit::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (buttons & kMButton)
    {
        // A middle click moves the caret without selecting and pastes the primary selection there.
        editable.moveTo (positionAt (where), false);
        setDirty();
        paste (ClipboardKind::kPrimary);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (! buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (buttons.isDoubleClick())
    {
        editable.selectWordAt (positionAt (where));
        selectionChanged();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Shift extends the selection; returning handled asks for the moves and the release that
    // follow.
    editable.moveTo (positionAt (where), buttons & kShift);
    dragging = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (! dragging || ! buttons.isLeftButton())
        return kMouseEventHandled;
    editable.moveTo (positionAt (where), true);
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp (CPoint&, const CButtonState&)
{
    if (dragging)
    {
        dragging = false;
        // The selection is offered as the primary selection once, at the release, not on every
        // move.
        selectionChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseCancel()
{
    // A selection being dragged stays as far as it came, as on a release.
    CPoint unused;
    return onMouseUp (unused, CButtonState());
}

void CTextEdit::report()
{
    beginEdit();
    valueChanged();
    endEdit();
}

void CTextEdit::edited()
{
    // The label's text is what drawText and the listener see, so it follows every change.
    text = editable.getText();
    setDirty();
    if (immediateTextChange)
        report();
}

void CTextEdit::selectionChanged()
{
    setDirty();
    if (editable.hasSelection())
        if (CFrame* owner = getFrame())
            owner->setClipboardText (ClipboardKind::kPrimary, editable.selectedText());
}

void CTextEdit::paste (ClipboardKind kind)
{
    if (CFrame* owner = getFrame())
        owner->requestClipboardText (kind, this, [this] (const std::string& pasted) {
            // The text arrives later; if the field has lost the focus meanwhile, it is dropped.
            if (! focused)
                return;
            editable.insert (asOneLine (pasted));
            edited();
        });
}

bool CTextEdit::handleMovement (const VstKeyCode& keyCode)
{
    const bool extend = keyCode.modifier & MODIFIER_SHIFT;
    const bool byWord = keyCode.modifier & MODIFIER_CONTROL;
    switch (keyCode.virt)
    {
        case VKEY_LEFT: byWord ? editable.moveWord (-1, extend) : editable.moveCharacter (-1, extend); break;
        case VKEY_RIGHT: byWord ? editable.moveWord (1, extend) : editable.moveCharacter (1, extend); break;
        case VKEY_HOME: editable.moveTo (0, extend); break;
        case VKEY_END: editable.moveTo (editable.length(), extend); break;
        default: return false;
    }
    selectionChanged();
    return true;
}

bool CTextEdit::handleShortcut (const VstKeyCode& keyCode)
{
    // Only Control with an ASCII character and no virtual key. Control and C with nothing selected
    // is still taken, so it does not reach other views.
    if (! (keyCode.modifier & MODIFIER_CONTROL) || keyCode.virt != VKEY_NONE || keyCode.character > 0x7F)
        return false;
    CFrame* owner = getFrame();
    switch (std::tolower (keyCode.character))
    {
        case 'a':
            editable.selectAll();
            selectionChanged();
            return true;
        case 'c':
        case 'x':
            if (! editable.hasSelection())
                return true;
            if (owner != nullptr)
                owner->setClipboardText (ClipboardKind::kClipboard, editable.selectedText());
            // With 0, erase is asked to drop only the selection; edited runs only when it reports
            // a change.
            if (std::tolower (keyCode.character) == 'x' && editable.erase (0))
                edited();
            return true;
        case 'v':
            paste (ClipboardKind::kClipboard);
            return true;
        default:
            return false;
    }
}

int32 CTextEdit::onKeyDown (VstKeyCode& keyCode)
{
    if (! focused)
        return -1;
    if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER || keyCode.virt == VKEY_ESCAPE)
    {
        // Returns -1 after finishing, so the key still reaches the views around as a dialog's OK
        // or Cancel.
        finishEdit (keyCode.virt != VKEY_ESCAPE);
        return -1;
    }
    if (handleMovement (keyCode) || handleShortcut (keyCode))
        return 1;
    if (keyCode.virt == VKEY_BACK || keyCode.virt == VKEY_DELETE)
    {
        // Backspace erases before the caret, Delete after it; only a change runs edited.
        if (editable.erase (keyCode.virt == VKEY_BACK ? -1 : 1))
            edited();
        return 1;
    }
    const int32_t character = keyCode.virt == VKEY_SPACE ? ' ' : keyCode.character;
    const bool command = keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    // Plain characters and Space only; Control, Alt, control bytes and 0x7F go on. An empty
    // encoding is taken without inserting.
    if (! command && (keyCode.virt == VKEY_NONE || keyCode.virt == VKEY_SPACE) && character >= 0x20 && character != 0x7F)
    {
        const std::string bytes = UTF8Text::encode (character);
        if (! bytes.empty())
        {
            editable.insert (bytes);
            edited();
        }
        return 1;
    }
    return -1;
}

void CTextEdit::finishEdit (bool keep)
{
    // Escape with a changed text restores it through edited. looseFocus, run as the focus leaves,
    // then finds text equal to textAtFocus and reports nothing more.
    if (! keep && text != textAtFocus)
    {
        editable.setText (textAtFocus);
        edited();
    }
    // setFocusView may drop the last other reference to this field; self keeps it alive until the
    // call returns.
    SharedPointer<CView> self (this);
    if (CFrame* owner = getFrame())
        owner->setFocusView (nullptr);
}

void CTextEdit::takeFocus()
{
    focused = true;
    textAtFocus = text;
    // Typing goes on at the end, unless the click that gave the focus places the caret.
    editable.moveTo (editable.length(), false);
    setDirty();
}

void CTextEdit::looseFocus()
{
    focused = false;
    dragging = false;
    editable.moveTo (editable.getCaret(), false);
    setDirty();
    if (! immediateTextChange && text != textAtFocus)
        report();
}

void CTextEdit::measure()
{
    // Lays out again only when font or text changed or nothing was measured. Without a font every
    // offset is 0, one per caret position (length + 1).
    if (measuredFont == font && measuredText == editable.getText() && ! caretOffsets.empty())
        return;
    measuredFont = font;
    measuredText = editable.getText();
    caretOffsets = font != nullptr ? font->getCaretOffsets (measuredText) : std::vector<CCoord> (size_t (editable.length() + 1), 0);
}

void CTextEdit::draw (CDrawContext* context)
{
    drawBack (context);
    CRect inner = size;
    inner.inset (textInset.x, textInset.y);
    context->setFont (font);
    measure();
    const CCoord width = caretOffsets.back();
    // One column at the right end stays free for the caret.
    const CCoord room = inner.getWidth() - 1;
    if (width <= room)
    {
        scroll = 0;
        textOrigin = horiAlign == kLeftText ? inner.left
                   : horiAlign == kRightText ? inner.right - width : inner.left + (inner.getWidth() - width) / 2;
    }
    else
    {
        // Focused, the text scrolls to keep the caret in view; otherwise it shows from its start.
        const CCoord caretX = caretOffsets[size_t (editable.getCaret())];
        // Example: room 100, text 250 wide, caret at 180, scroll 0: 180 − 0 > 100 gives scroll 80,
        // so the caret lands at the right end; scroll stays within 0 to 150.
        if (! focused)
            scroll = 0;
        else if (caretX - scroll > room)
            scroll = caretX - room;
        else if (caretX < scroll)
            scroll = caretX;
        scroll = std::fmax (0, std::fmin (scroll, width - room));
        textOrigin = inner.left - scroll;
    }
    // Unfocused, the field draws as a label, truncated and aligned; textOrigin is still set for
    // the next click.
    if (! focused)
    {
        drawText (context, text);
        setDirty (false);
        return;
    }

    context->saveGlobalState();
    // Focused text is drawn uncut at textOrigin and clipped to the inset area, so scrolled-off
    // parts stay hidden.
    context->clipRect (inner);
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    if (editable.hasSelection())
    {
        context->setFillColor (selectionColor);
        context->drawRect (CRect (std::round (textOrigin + caretOffsets[size_t (editable.selectionStart())]), size.top + 2,
                                  std::round (textOrigin + caretOffsets[size_t (editable.selectionEnd())]), size.bottom - 2),
                           kDrawFilled);
    }
    if (! (style & kNoTextStyle))
    {
        context->setFontColor (fontColor);
        context->drawString (text, CRect (textOrigin, inner.top, textOrigin + width + 1, inner.bottom), kLeftText);
    }
    if (! editable.hasSelection())
    {
        // The caret shows only without a selection, kept at least 2 pixels inside the right edge.
        const CCoord x = std::fmin (std::round (textOrigin + caretOffsets[size_t (editable.getCaret())]), size.right - 2);
        context->setFrameColor (fontColor);
        context->drawLine (CPoint (x, size.top + 2), CPoint (x, size.bottom - 3));
    }
    context->restoreGlobalState();
    setDirty (false);
}

} // namespace VSTGUI
