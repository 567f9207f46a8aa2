/*
 * Works out which row the file dialog's list selects after a key. Moves depend only on the key,
 * the selection, the row count and the page size. Typing keeps the text typed so far, and when it
 * was typed, between calls.
 */
#include "platform/gui/FileListNavigation.h"

#include "platform/gui/UTF8Text.h"

#include <algorithm>

namespace VSTGUI
{
std::optional<int32> FileListNavigation::rowAfterMove (int32 key, int32 selected, int32 count, int32 page)
{
    if (count <= 0)
        return std::nullopt;
    int32 row = selected;
    switch (key)
    {
        // With nothing selected (-1), Up and Down both land on row 0; Up from row 0 gives -1,
        // which the clamp below returns to 0.
        case VKEY_UP: row = selected < 0 ? 0 : selected - 1; break;
        case VKEY_DOWN: row = selected < 0 ? 0 : selected + 1; break;
        case VKEY_PAGEUP: row = selected - page; break;
        case VKEY_PAGEDOWN: row = selected + page; break;
        case VKEY_HOME: row = 0; break;
        case VKEY_END: row = count - 1; break;
        default: return std::nullopt;
    }
    return std::clamp (row, 0, count - 1);
}

std::optional<int32> FileListNavigation::rowAfterTyping (int32_t character, Clock::time_point now, int32 selected,
                                                         const std::vector<FolderListing::Entry>& entries)
{
    if (now - lastTyped > std::chrono::seconds (1))
        typed.clear();
    lastTyped = now;
    typed += UTF8Text::encode (character);
    const int32 count = int32 (entries.size());
    // A fresh single letter searches from the row after the selection, so pressing it again moves
    // on: "b" with row 3 selected starts at row 4 and wraps. A longer prefix starts at the
    // selection itself so it can stay there. With no selection, from becomes 0.
    const int32 from = std::max (0, selected + (typed.size() == 1 ? 1 : 0));
    for (int32 i = 0; i < count; ++i)
    {
        const int32 row = (from + i) % count;
        // ".." is never a target of typing.
        if (entries[size_t (row)].name != ".." && FolderListing::startsWithFolded (entries[size_t (row)].shown, typed))
            return row;
    }
    return std::nullopt;
}

} // namespace VSTGUI
