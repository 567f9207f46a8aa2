/*
 * Builds the views of the kit's file dialog in its shared dark palette. Each function returns a
 * new view with colours and fonts already set, for the caller to add to a container.
 */
#include "platform/gui/FileDialogLook.h"

#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CTextButton.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/GenericStringListDataBrowserSource.h"

namespace VSTGUI
{
namespace FileDialogLook
{
const CColor panelColor (36, 36, 36, 255), listColor (24, 24, 24, 255), alternateColor (32, 32, 32, 255),
    selectedColor (51, 102, 204, 255), dimTextColor (170, 170, 170, 255), warningColor (255, 180, 80, 255);

CTextLabel* makeLabel (const CRect& rect, const std::string& text, CFontRef font, const CColor& color, CHoriTxtAlign align)
{
    auto* label = new CTextLabel (rect, text.c_str());
    label->setFont (font);
    label->setFontColor (color);
    // The transparent back and frame let the panel colour under the label show through.
    label->setBackColor (kTransparentCColor);
    label->setFrameColor (kTransparentCColor);
    label->setHoriAlign (align);
    return label;
}

CTextButton* makeButton (const CRect& rect, IControlListener* listener, int32 tag, const char* title)
{
    auto* button = new CTextButton (rect, listener, tag, title);
    // The normal gradient is lighter at the top and the pressed one is reversed, so a press looks
    // sunken.
    CGradient* normal = CGradient::create (0, 1, CColor (60, 60, 60, 255), CColor (30, 30, 30, 255));
    CGradient* pressed = CGradient::create (0, 1, CColor (30, 30, 30, 255), CColor (60, 60, 60, 255));
    button->setGradient (normal);
    button->setGradientHighlighted (pressed);
    normal->forget();
    pressed->forget();
    button->setFont (kNormalFontSmall);
    button->setTextColor (kWhiteCColor);
    button->setTextColorHighlighted (kWhiteCColor);
    button->setFrameColor (kGreyCColor);
    button->setFrameColorHighlighted (kWhiteCColor);
    return button;
}

CDataBrowser* makeList (const CRect& rect, GenericStringListDataBrowserSource* source)
{
    // Rows are 18 pixels high; FileDialogView assumes the same height when it works out a page of
    // rows.
    source->setRowHeight (18);
    source->setFont (kNormalFontSmall);
    source->setFontColor (kWhiteCColor);
    source->setSelectionColor (selectedColor);
    source->setRowBackColor (listColor);
    source->setRowAlternateBackColor (alternateColor);
    source->setTextInset (CPoint (6, 0));
    auto* browser = new CDataBrowser (rect, source, CDataBrowser::kVerticalScrollbar | CDataBrowser::kOverlayScrollbars, 10);
    // The list takes over the source, so the reference from the caller's new is released here.
    source->forget();
    browser->setBackgroundColor (listColor);
    browser->getVerticalScrollbar()->setFrameColor (kTransparentCColor);
    browser->getVerticalScrollbar()->setBackgroundColor (kTransparentCColor);
    // The scrollbar has no frame or track colour; only its mid-grey scroller shows over the rows.
    browser->getVerticalScrollbar()->setScrollerColor (CColor (110, 110, 110, 255));
    return browser;
}

CViewContainer* makeBorder (CCoord width, CCoord height)
{
    auto* border = new CViewContainer (CRect (0, 0, width, height));
    border->setBackgroundColor (kGreyCColor);
    // Stroked, so only the outline is drawn in grey and the views inside stay visible.
    border->setBackgroundColorDrawStyle (kDrawStroked);
    // Mouse input is off, so this box over the whole dialog does not take clicks meant for the
    // views under it.
    border->setMouseEnabled (false);
    return border;
}
}

} // namespace VSTGUI
