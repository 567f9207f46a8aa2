/*
 * Draws a slot's list rows in the panel's colours and fonts on top of the kit's string-list
 * source. Each cell is drawn in two passes: first the background, then the text. The text pass
 * asks the parallel kinds vector whether the row is a folder and shortens long texts through
 * shownText. The two italic fonts are made in the constructor and released in the destructor.
 */
#include "editors/product/DataBrowserSource.h"

#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"

using namespace VSTGUI;

namespace
{
bool startsCharacter (char byte)
{
    // True for any byte that is not a UTF-8 continuation byte (10xxxxxx), so counting these bytes
    // counts characters.
    return (static_cast<unsigned char> (byte) & 0xc0) != 0x80;
}
}

VeltoEditor::DataBrowserSource::DataBrowserSource (const std::vector<std::string>* rowTexts, const std::vector<int>* rowKinds,
                                                   IGenericStringListDataBrowserSourceSelectionChanged* selectionListener)
    : GenericStringListDataBrowserSource (rowTexts, selectionListener), kinds (rowKinds),
      selectionColorUnfocused (0, 0, 255, 127)
{
    setSelectionColor (selectionFill);
    setSelectionColorUnfocused (selectionFillUnfocused);
    setFontColor (panelText);
    setRowlineColor (kRedCColor);
    setRowBackColor (panelFill);
    setRowAlternateBackColor (rowFillAlternate);
    setFont (kNormalFont);
    setRowHeight (16);
    setTextInset (CPoint (2, 0));
    setTextAlignment (kLeftText);
    // Made after setFont so that they take the normal font's name; each holds one reference, which
    // the destructor releases.
    italicFont = new CFontDesc (font->getName(), font->getSize(), kItalicFace);
    tagFont = new CFontDesc (font->getName(), 8, kItalicFace);
}

VeltoEditor::DataBrowserSource::~DataBrowserSource()
{
    italicFont->forget();
    tagFont->forget();
}

void VeltoEditor::DataBrowserSource::setRows (const std::vector<std::string>* rowTexts, const std::vector<int>* rowKinds)
{
    kinds = rowKinds;
    setStringList (rowTexts);
}

std::string VeltoEditor::DataBrowserSource::shownText (const std::string& text)
{
    // cut ends at the byte where the 36th character starts. For a 40-character ASCII text, cut is
    // 35 and the result is those 35 characters followed by "..."; a text of 38 characters comes
    // back whole.
    size_t characters = 0, cut = text.size();
    for (size_t i = 0; i < text.size(); ++i)
        if (startsCharacter (text[i]))
        {
            if (characters == keptOfLongRow)
                cut = i;
            ++characters;
        }
    return characters > longestRow ? text.substr (0, cut) + "..." : text;
}

bool VeltoEditor::DataBrowserSource::isFolderRow (int32 row) const
{
    // A null kinds vector, or a row past its end, counts as a file row.
    return kinds != nullptr && row >= 0 && size_t (row) < kinds->size() && (*kinds)[size_t (row)] == folderRow;
}

void VeltoEditor::DataBrowserSource::dbDrawCell (CDrawContext* context, const CRect& size, int32 row, int32, int32 flags,
                                                 CDataBrowser* browser)
{
    drawRowBackground (context, size, row, flags, browser);
    drawRowString (context, size, row);
}

void VeltoEditor::DataBrowserSource::drawRowBackground (CDrawContext* context, const CRect& size, int32 row, int32 flags,
                                                        CDataBrowser* browser) const
{
    context->setDrawMode (kAliasing);
    context->setLineWidth (1);
    // Odd rows take the row colour and even rows the alternate colour; a selected row gets its
    // fill drawn on top.
    context->setFillColor (row % 2 != 0 ? rowBackColor : rowAlternateBackColor);
    context->drawRect (size, kDrawFilled);
    if ((flags & kRowSelected) == 0)
        return;
    const CFrame* frame = browser->getFrame();
    const bool focused = frame != nullptr && frame->getFocusView() == browser;
    context->setFillColor (focused ? selectionColor : selectionColorUnfocused);
    context->drawRect (size, kDrawFilled);
}

void VeltoEditor::DataBrowserSource::drawRowString (CDrawContext* context, const CRect& size, int32 row) const
{
    if (strings == nullptr || row < 0 || size_t (row) >= strings->size())
        return;
    // The state is restored at the end, so the font and draw mode set here do not carry over into
    // other cells.
    context->saveGlobalState();
    CRect cell = size;
    cell.inset (textInset.x, textInset.y);
    const bool folder = isFolderRow (row);
    context->setDrawMode (kAntiAliasing);
    context->setFontColor (fontColor);
    context->setFont (folder ? italicFont : font);
    context->drawString (shownText ((*strings)[size_t (row)]), cell, textAlignment);
    if (folder)
    {
        context->setFont (tagFont);
        // offset moves cell itself 8 points left, so the tag sits right-aligned 8 points inside
        // the text area.
        context->drawString ("FOLDER", cell.offset (-8, 0), kRightText);
    }
    context->restoreGlobalState();
}
