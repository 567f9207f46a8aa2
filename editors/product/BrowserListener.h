#pragma once

#include "editors/product/VeltoEditor.h"
#include "platform/gui/GenericStringListDataBrowserSource.h"

/** Hears one slot's list: a double click activates the row, a selection alone does nothing. */
class VeltoEditor::BrowserListener : public VSTGUI::IGenericStringListDataBrowserSourceSelectionChanged
{
public:
    BrowserListener (int slotIndex, VeltoEditor* panel) : slot (slotIndex), editor (panel) {}

    void dbSelectionChanged (VSTGUI::int32 row, VSTGUI::GenericStringListDataBrowserSource* source) override;
    void dbRowDoubleClick (VSTGUI::int32 row, VSTGUI::GenericStringListDataBrowserSource* source) override;

private:
    int slot;
    VeltoEditor* editor;
};
