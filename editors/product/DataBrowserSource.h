#pragma once

#include "editors/product/VeltoEditor.h"
#include "platform/gui/GenericStringListDataBrowserSource.h"

/**
    The rows of one slot's list, drawn in the panel's look: alternating fills, the selected row
    dimmed while the list does not have the focus, folder rows in italic with "FOLDER" at their
    right, and a text of more than 38 characters cut to its first 35 and "...".

    It reads the panel's row texts and kinds, which it does not own; both are given together so
    that it never draws a row with the kind of another.
*/
class VeltoEditor::DataBrowserSource : public VSTGUI::GenericStringListDataBrowserSource
{
public:
    static constexpr size_t longestRow = 38, keptOfLongRow = 35;

    DataBrowserSource (const std::vector<std::string>* rowTexts, const std::vector<int>* rowKinds,
                       VSTGUI::IGenericStringListDataBrowserSourceSelectionChanged* listener);
    ~DataBrowserSource() override;

    void setRows (const std::vector<std::string>* rowTexts, const std::vector<int>* rowKinds);
    void setSelectionColorUnfocused (const VSTGUI::CColor& color)   { selectionColorUnfocused = color; }

    void dbDrawCell (VSTGUI::CDrawContext* context, const VSTGUI::CRect& size, VSTGUI::int32 row, VSTGUI::int32 column,
                     VSTGUI::int32 flags, VSTGUI::CDataBrowser* browser) override;

    /** The text a row shows: whole up to 38 characters (not bytes), else its first 35 and "...". */
    static std::string shownText (const std::string& text);

private:
    void drawRowBackground (VSTGUI::CDrawContext* context, const VSTGUI::CRect& size, VSTGUI::int32 row,
                            VSTGUI::int32 flags, VSTGUI::CDataBrowser* browser) const;
    void drawRowString (VSTGUI::CDrawContext* context, const VSTGUI::CRect& size, VSTGUI::int32 row) const;
    bool isFolderRow (VSTGUI::int32 row) const;

    const std::vector<int>* kinds;
    VSTGUI::CColor selectionColorUnfocused;
    // Made once per source: the folder rows' italic font and the smaller "FOLDER" tag.
    VSTGUI::CFontDesc* italicFont = nullptr;
    VSTGUI::CFontDesc* tagFont = nullptr;
};
