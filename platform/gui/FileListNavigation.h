#pragma once

#include "platform/gui/FolderListing.h"
#include "platform/gui/GUITypes.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI
{
/**
    Where keys take the selection in the kit's file dialog's list: the arrows one row, the page
    keys a page, Home and End to the ends; typing the start of a name (each key within a second
    of the last) to the next entry whose name starts so, without regard to case, a first letter
    looking from the row after the selected one so that pressing it again goes on.

        FileListNavigation keys;
        int32 row = keys.rowAfterMove (VKEY_DOWN, selected, count, page).value_or (selected);
*/
class FileListNavigation
{
public:
    using Clock = std::chrono::steady_clock;

    /** The row key selects among count rows, from selected (-1 for none); none when key is no move. */
    static std::optional<int32> rowAfterMove (int32 key, int32 selected, int32 count, int32 page);
    /** The entry typing character (at now) leads to, from selected; none when no name starts so. */
    std::optional<int32> rowAfterTyping (int32_t character, Clock::time_point now, int32 selected,
                                         const std::vector<FolderListing::Entry>& entries);
    /** A new list: what was typed so far starts no name in it. */
    void forgetTyping()                             { typed.clear(); }

private:
    std::string typed;
    Clock::time_point lastTyped;
};

} // namespace VSTGUI
