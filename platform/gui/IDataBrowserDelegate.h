#pragma once

#include "platform/gui/CDrawContext.h"

namespace VSTGUI
{
class CDataBrowser;

/** What a data browser asks of the object that supplies its rows and draws its cells. */
class IDataBrowserDelegate
{
public:
    enum { kRowSelected = 1 << 1 };

    virtual ~IDataBrowserDelegate() = default;
    virtual int32 dbGetNumRows (CDataBrowser* browser) = 0;
    virtual int32 dbGetNumColumns (CDataBrowser*)                  { return 1; }
    virtual CCoord dbGetRowHeight (CDataBrowser* browser) = 0;
    virtual CCoord dbGetCurrentColumnWidth (int32 index, CDataBrowser* browser) = 0;
    /** flags holds kRowSelected for the selected row. */
    virtual void dbDrawCell (CDrawContext* context, const CRect& size, int32 row, int32 column, int32 flags,
                             CDataBrowser* browser) = 0;
    virtual void dbSelectionChanged (CDataBrowser*) {}
    virtual CMouseEventResult dbOnMouseDown (const CPoint&, const CButtonState&, int32, int32, CDataBrowser*)
    {
        return kMouseEventNotHandled;
    }
    virtual void dbAttached (CDataBrowser*) {}
    virtual void dbRemoved (CDataBrowser*) {}
};

} // namespace VSTGUI
