#pragma once

#include "platform/gui/GUITypes.h"

#include <string>
#include <vector>

namespace VSTGUI
{
/**
    The text of a one-line field with its caret and selection, and the edits a desktop field
    offers: moving by character, by word and to either end, selecting, inserting over the
    selection and deleting at the caret. Positions count characters (code points), from 0 to
    length(); the selection runs between the anchor and the caret.

        EditableText field ("Preset 1");
        field.moveWord (-1, true);      // selects "1"
        field.insert ("2");             // "Preset 2"
*/
class EditableText
{
public:
    explicit EditableText (const std::string& text = {});

    /** Replaces the whole text; the caret goes to its end with nothing selected. */
    void setText (const std::string& text);
    const std::string& getText() const              { return text; }
    int32 length() const                            { return int32 (starts.size()) - 1; }
    /** The UTF-8 text of the first count characters. */
    std::string prefix (int32 count) const;

    int32 getCaret() const                          { return caret; }
    int32 getAnchor() const                         { return anchor; }
    bool hasSelection() const                       { return caret != anchor; }
    int32 selectionStart() const                    { return caret < anchor ? caret : anchor; }
    int32 selectionEnd() const                      { return caret < anchor ? anchor : caret; }
    std::string selectedText() const;

    /** Puts the caret at position; with extend the anchor stays, so the selection grows or shrinks. */
    void moveTo (int32 position, bool extend);
    /** One character left (-1) or right (1); without extend a selection collapses to that side. */
    void moveCharacter (int direction, bool extend);
    /** To the start of the word on the left (-1) or the end of the word on the right (1). */
    void moveWord (int direction, bool extend);
    void selectAll();
    /** Selects the word at position, or the run of spaces or signs there. */
    void selectWordAt (int32 position);

    /** Replaces the selection (or inserts at the caret) with text; the caret goes after it. */
    void insert (const std::string& text);
    /** Deletes the selection, or else the character before (-1) or after (1) the caret; false
        when nothing changed. */
    bool erase (int direction);

private:
    int32 clamp (int32 position) const;
    bool isWordCharacter (int32 position) const;
    /** The kind of character at position: 0 space, 1 word, 2 anything else. */
    int kindAt (int32 position) const;

    std::string text;
    std::vector<size_t> starts;
    int32 caret = 0, anchor = 0;
};

} // namespace VSTGUI
