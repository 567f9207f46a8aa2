/*
 * Keeps the text next to starts, the byte offset of each character followed by the end offset, so
 * length is starts.size() - 1 and any character position maps to a byte offset by indexing. Every
 * change to the text rebuilds starts. Caret and anchor are character positions that clamp keeps
 * within 0..length.
 */
#include "platform/gui/EditableText.h"

#include "platform/gui/UTF8Text.h"

#include <algorithm>

namespace VSTGUI
{
EditableText::EditableText (const std::string& initialText)
{
    setText (initialText);
}

void EditableText::setText (const std::string& newText)
{
    text = newText;
    starts = UTF8Text::characterStarts (text);
    caret = anchor = length();
}

std::string EditableText::prefix (int32 count) const
{
    // The count is clamped, so prefix (-3) is "" and prefix (99) on a shorter text is the whole
    // text.
    return text.substr (0, starts[size_t (clamp (count))]);
}

std::string EditableText::selectedText() const
{
    const size_t from = starts[size_t (selectionStart())];
    return text.substr (from, starts[size_t (selectionEnd())] - from);
}

int32 EditableText::clamp (int32 position) const
{
    return std::clamp (position, 0, length());
}

void EditableText::moveTo (int32 position, bool extend)
{
    caret = clamp (position);
    if (! extend)
        anchor = caret;
}

// With a selection from 2 to 5, left without extend puts the caret at 2 and clears the selection;
// right puts it at 5.
void EditableText::moveCharacter (int direction, bool extend)
{
    if (hasSelection() && ! extend)
        moveTo (direction < 0 ? selectionStart() : selectionEnd(), false);
    else
        moveTo (caret + (direction < 0 ? -1 : 1), extend);
}

bool EditableText::isWordCharacter (int32 position) const
{
    return kindAt (position) == 1;
}

int EditableText::kindAt (int32 position) const
{
    // Returns 0 for the listed spaces (including no-break and ideographic space), 1 for word
    // characters and 2 for everything else. For example, 'é' (0xE9) is a word character and '×'
    // (0xD7) is a sign.
    const int32_t c = UTF8Text::decodeAt (text, starts[size_t (position)]);
    if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B))
        return 0;
    const bool asciiWord = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // Beyond ASCII only the common punctuation blocks separate words: letters of every script join.
    const bool otherWord = c >= 0xC0 && c != 0xD7 && c != 0xF7 && ! (c >= 0x2000 && c <= 0x206F) && ! (c >= 0x3000 && c <= 0x303F);
    return asciiWord || otherWord ? 1 : 2;
}

// Skips non-word characters (spaces and signs alike) and then the word. In "Preset 1" with the
// caret at 8, left stops at 7, so extending selects "1".
void EditableText::moveWord (int direction, bool extend)
{
    int32 position = caret;
    if (direction < 0)
    {
        while (position > 0 && ! isWordCharacter (position - 1))
            --position;
        while (position > 0 && isWordCharacter (position - 1))
            --position;
    }
    else
    {
        while (position < length() && ! isWordCharacter (position))
            ++position;
        while (position < length() && isWordCharacter (position))
            ++position;
    }
    moveTo (position, extend);
}

void EditableText::selectAll()
{
    anchor = 0;
    caret = length();
}

void EditableText::selectWordAt (int32 position)
{
    if (length() == 0)
        return;
    // A click past the last character takes the word it ends.
    const int32 at = std::min (clamp (position), length() - 1);
    const int kind = kindAt (at);
    int32 start = at, end = at + 1;
    // Grows over neighbours of the same kind. In "a  b", a click at position 1 selects the two
    // spaces, 1 to 3.
    while (start > 0 && kindAt (start - 1) == kind)
        --start;
    while (end < length() && kindAt (end) == kind)
        ++end;
    anchor = start;
    caret = end;
}

void EditableText::insert (const std::string& inserted)
{
    const size_t from = starts[size_t (selectionStart())], to = starts[size_t (selectionEnd())];
    const int32 before = selectionStart();
    const std::string tail = text.substr (to);
    text = text.substr (0, from) + inserted;
    // The caret is counted in characters of the new prefix, not bytes of the inserted text.
    // Replacing 7..8 of "Preset 1" with "2" puts it at 8.
    const int32 caretAfter = int32 (UTF8Text::characterStarts (text).size()) - 1;
    text += tail;
    starts = UTF8Text::characterStarts (text);
    caret = anchor = std::max (before, caretAfter);
}

// Without a selection, this selects the one character in the given direction and replaces it with
// nothing. Backspace at position 0 finds no other position and returns false.
bool EditableText::erase (int direction)
{
    if (! hasSelection())
    {
        const int32 other = clamp (caret + (direction < 0 ? -1 : 1));
        if (other == caret)
            return false;
        anchor = other;
    }
    insert ({});
    return true;
}

} // namespace VSTGUI
