#pragma once

#include "platform/gui/CFontDesc.h"
#include "platform/gui/GUITypes.h"

#include <string>

namespace VSTGUI
{
class CDataBrowser;
class CTextButton;
class CTextLabel;
class CViewContainer;
class GenericStringListDataBrowserSource;
class IControlListener;

/** The colours and the few kinds of view the kit's file dialog and its question are built of. */
namespace FileDialogLook
{
extern const CColor panelColor, listColor, alternateColor, selectedColor, dimTextColor, warningColor;

/** A line of text on no background. */
CTextLabel* makeLabel (const CRect& rect, const std::string& text, CFontRef font, const CColor& color, CHoriTxtAlign align);
CTextButton* makeButton (const CRect& rect, IControlListener* listener, int32 tag, const char* title);
/** A list of rows from source, which it takes over. */
CDataBrowser* makeList (const CRect& rect, GenericStringListDataBrowserSource* source);
/** The grey 1-pixel border the editors' dialogs have, over a box of that size. */
CViewContainer* makeBorder (CCoord width, CCoord height);
}

} // namespace VSTGUI
