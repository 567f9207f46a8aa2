/*
 * Passes a double-clicked row of one slot's list to the editor's activateRow, together with that
 * slot's index.
 */
#include "editors/product/BrowserListener.h"

void VeltoEditor::BrowserListener::dbSelectionChanged (VSTGUI::int32, VSTGUI::GenericStringListDataBrowserSource*)
{
}

void VeltoEditor::BrowserListener::dbRowDoubleClick (VSTGUI::int32 row, VSTGUI::GenericStringListDataBrowserSource*)
{
    editor->activateRow (slot, row);
}
