/*
 * Drives an editable text model through caret moves, selection, word jumps, typing and erasing,
 * and prints the result as text with the selection in brackets or the caret as a bar; every
 * position counts characters, with a lone invalid byte counted as one.
 */
#include "platform/gui/EditableText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VSTGUI;

namespace
{
// The text with the selection in brackets and the caret as "|" where nothing is selected.
std::string shown (const EditableText& field)
{
    // prefix(n) gives the bytes before character n, so its size is the byte offset used to slice
    // text: "abc" with selection 1 to 3 gives "a" and "abc", and so "a[bc]".
    const std::string& text = field.getText();
    const std::string start = field.prefix (field.selectionStart());
    const std::string end = field.prefix (field.selectionEnd());
    if (! field.hasSelection())
        return start + "|" + text.substr (start.size());
    // Relies on the selection start never lying after its end.
    return start + "[" + text.substr (start.size(), end.size() - start.size()) + "]" + text.substr (end.size());
}

struct EditCase
{
    const char* name;
    const char* text;
    // A character position, placed with moveTo before edit runs.
    int32 caret;
    std::function<void (EditableText&)> edit;
    const char* expected;
};
}

TEST (EditableText, EditsAsADesktopField)
{
    // In "backspace erases a whole character" the caret at 2 stands after the three-byte sequence,
    // which counts as one position, and one backspace removes all three bytes.
    const EditCase cases[] = {
        { "left", "abc", 2, [] (EditableText& f) { f.moveCharacter (-1, false); }, "a|bc" },
        { "left stops at the start", "abc", 0, [] (EditableText& f) { f.moveCharacter (-1, false); }, "|abc" },
        { "right over a two-byte character", "\xC3\xA9t\xC3\xA9", 0, [] (EditableText& f) { f.moveCharacter (1, false); },
          "\xC3\xA9|t\xC3\xA9" },
        { "shift-left selects", "abc", 3, [] (EditableText& f) { f.moveCharacter (-1, true); f.moveCharacter (-1, true); }, "a[bc]" },
        { "left collapses a selection to its start", "abcd", 3,
          [] (EditableText& f) { f.moveCharacter (-1, true); f.moveCharacter (-1, true); f.moveCharacter (-1, false); }, "a|bcd" },
        { "right collapses a selection to its end", "abcd", 1,
          [] (EditableText& f) { f.moveCharacter (1, true); f.moveCharacter (1, false); }, "ab|cd" },
        { "word left from inside a word", "Preset twelve", 10, [] (EditableText& f) { f.moveWord (-1, false); }, "Preset |twelve" },
        { "word left skips the spaces first", "Preset  twelve", 8, [] (EditableText& f) { f.moveWord (-1, false); }, "|Preset  twelve" },
        { "word right goes to the word's end", "Preset twelve", 0, [] (EditableText& f) { f.moveWord (1, false); }, "Preset| twelve" },
        { "word right over signs and accents", "a - d\xC3\xA9j\xC3\xA0 vu", 1, [] (EditableText& f) { f.moveWord (1, false); },
          "a - d\xC3\xA9j\xC3\xA0| vu" },
        { "shift-word selects", "one two", 7, [] (EditableText& f) { f.moveWord (-1, true); }, "one [two]" },
        { "home and end", "abc", 1, [] (EditableText& f) { f.moveTo (0, false); f.moveTo (3, true); }, "[abc]" },
        { "typing inserts at the caret", "ac", 1, [] (EditableText& f) { f.insert ("b"); }, "ab|c" },
        { "typing replaces the selection", "Preset 1", 8, [] (EditableText& f) { f.moveCharacter (-1, true); f.insert ("\xC3\xBC"); },
          "Preset \xC3\xBC|" },
        { "backspace at the caret", "abc", 2, [] (EditableText& f) { f.erase (-1); }, "a|c" },
        { "delete at the caret", "abc", 1, [] (EditableText& f) { f.erase (1); }, "a|c" },
        { "backspace erases a whole character", "a\xE2\x9C\x93", 2, [] (EditableText& f) { f.erase (-1); }, "a|" },
        { "delete erases the selection only", "abcd", 1, [] (EditableText& f) { f.moveCharacter (1, true); f.erase (1); }, "a|cd" },
        { "backspace at the start changes nothing", "ab", 0, [] (EditableText& f) { EXPECT_FALSE (f.erase (-1)); }, "|ab" },
        { "select all", "ab c", 2, [] (EditableText& f) { f.selectAll(); }, "[ab c]" },
        { "double click on a word", "Bank of cabs", 6, [] (EditableText& f) { f.selectWordAt (6); }, "Bank [of] cabs" },
        { "double click past the end takes the last word", "Bank one", 8, [] (EditableText& f) { f.selectWordAt (8); }, "Bank [one]" },
        { "double click on spaces takes the run", "a   b", 2, [] (EditableText& f) { f.selectWordAt (2); }, "a[   ]b" },
        { "a word of another script", "\xCE\xB1\xCE\xB2 \xD0\xB4\xD0\xB0", 4, [] (EditableText& f) { f.selectWordAt (4); },
          "\xCE\xB1\xCE\xB2 [\xD0\xB4\xD0\xB0]" },
    };
    for (const EditCase& c : cases)
    {
        EditableText field (c.text);
        // Passing false collapses the caret there, so each edit starts with nothing selected.
        field.moveTo (c.caret, false);
        c.edit (field);
        // The case name is streamed so a failure shows which case broke.
        EXPECT_EQ (shown (field), c.expected) << c.name;
    }
}

TEST (EditableText, PositionsCountCharacters)
{
    // Sequences of 2, 3 and 4 bytes and one ASCII letter make 10 bytes and 4 positions, and a new
    // field puts its caret after the last.
    EditableText field ("\xC3\xA9\xE2\x9C\x93\xF0\x9F\x8E\xB8x");
    EXPECT_EQ (field.length(), 4);
    EXPECT_EQ (field.getCaret(), 4);
    field.moveTo (2, false);
    field.moveTo (3, true);
    EXPECT_EQ (field.selectedText(), "\xF0\x9F\x8E\xB8");
    // A byte that starts no character is one position of its own and is never split or lost.
    EditableText broken ("a\xFF" "b");
    EXPECT_EQ (broken.length(), 3);
    broken.moveTo (2, false);
    // The caret at 2 sits after the lone byte, so backspace removes just that byte.
    broken.erase (-1);
    EXPECT_EQ (broken.getText(), "ab");
}
