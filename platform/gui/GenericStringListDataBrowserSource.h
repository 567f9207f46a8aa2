#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/IDataBrowserDelegate.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace VSTGUI
{
class GenericStringListDataBrowserSource;

/** Hears of a string list's selection changes and double clicks. */
class IGenericStringListDataBrowserSourceSelectionChanged
{
public:
    virtual ~IGenericStringListDataBrowserSourceSelectionChanged() = default;
    virtual void dbSelectionChanged (int32 selectedRow, GenericStringListDataBrowserSource* source) = 0;
    virtual void dbRowDoubleClick (int32 row, GenericStringListDataBrowserSource* source) = 0;
};

/**
    A data browser's rows from a list of UTF-8 strings that the caller owns and keeps alive: one
    column, the rows in alternating colours, the selected row filled, a text too long for its row
    cut with "..". A click selects a row and a double click is reported to the selection listener.
*/
class GenericStringListDataBrowserSource : public CBaseObject, public IDataBrowserDelegate
{
public:
    GenericStringListDataBrowserSource (const std::vector<std::string>* stringList,
                                        IGenericStringListDataBrowserSourceSelectionChanged* listener = nullptr);

    void setStringList (const std::vector<std::string>* stringList);
    const std::vector<std::string>* getStringList() const  { return strings; }
    void setRowHeight (CCoord height)                       { rowHeight = height; }
    void setFontColor (const CColor& color)                 { fontColor = color; }
    void setSelectionColor (const CColor& color)            { selectionColor = color; }
    void setRowlineColor (const CColor& color)              { rowlineColor = color; }
    void setRowBackColor (const CColor& color)              { rowBackColor = color; }
    void setRowAlternateBackColor (const CColor& color)     { rowAlternateBackColor = color; }
    void setFont (CFontRef newFont)                         { font = newFont; }
    void setTextInset (const CPoint& inset)                 { textInset = inset; }
    void setTextAlignment (CHoriTxtAlign align)             { textAlignment = align; }

    int32 dbGetNumRows (CDataBrowser* browser) override;
    CCoord dbGetRowHeight (CDataBrowser* browser) override;
    CCoord dbGetCurrentColumnWidth (int32 index, CDataBrowser* browser) override;
    void dbDrawCell (CDrawContext* context, const CRect& size, int32 row, int32 column, int32 flags,
                     CDataBrowser* browser) override;
    void dbSelectionChanged (CDataBrowser* browser) override;
    CMouseEventResult dbOnMouseDown (const CPoint& where, const CButtonState& buttons, int32 row, int32 column,
                                     CDataBrowser* browser) override;
    void dbAttached (CDataBrowser* browser) override     { dataBrowser = browser; }
    void dbRemoved (CDataBrowser*) override              { dataBrowser = nullptr; }

protected:
    /** text cut with ".." to width in the row font, worked out once for each text and width. */
    const std::string& shownText (const std::string& text, CCoord width);

    const std::vector<std::string>* strings;
    IGenericStringListDataBrowserSourceSelectionChanged* listener;
    CDataBrowser* dataBrowser = nullptr;
    CCoord rowHeight = 0;
    CColor fontColor = kWhiteCColor, selectionColor = kBlueCColor, rowlineColor = kGreyCColor;
    CColor rowBackColor = kBlackCColor, rowAlternateBackColor = CColor (40, 40, 40, 255);
    CFontRef font = kSystemFont;
    CPoint textInset = CPoint (2, 0);
    CHoriTxtAlign textAlignment = kLeftText;

private:
    static constexpr size_t keptCuts = 1024;
    std::unordered_map<std::string, std::string> cutRows;
    CCoord cutWidth = -1;
    CFontRef cutFont = nullptr;
};

} // namespace VSTGUI
