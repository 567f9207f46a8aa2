/*
 * Shows the replace question as a translucent veil the size of the dialog with a centred box.
 * Return, Enter, Escape or a button press each become one call of the answer callback, whose
 * handler removes the question.
 */
#include "platform/gui/FileReplaceQuestion.h"

#include "platform/gui/CTextButton.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/FileDialogLook.h"
#include "platform/gui/FolderListing.h"
#include "platform/gui/UTF8Text.h"

namespace VSTGUI
{
using namespace FileDialogLook;

FileReplaceQuestion::FileReplaceQuestion (const CRect& area, const std::string& file, Answer answer)
    : CViewContainer (CRect (0, 0, area.getWidth(), area.getHeight())), path (file), whenAnswered (std::move (answer))
{
    const CCoord w = getWidth(), h = getHeight();
    setBackgroundColor (CColor (0, 0, 0, 160));
    setBackgroundColorDrawStyle (kDrawFilled);
    setWantsFocus (true);
    // The box is 360 by 104, centred on the veil; for a 520 by 360 dialog it spans 80 to 440
    // across and 128 to 232 down.
    auto* box = new CViewContainer (CRect (w / 2 - 180, h / 2 - 52, w / 2 + 180, h / 2 + 52));
    box->setBackgroundColor (panelColor);
    box->setBackgroundColorDrawStyle (kDrawFilled);
    box->addView (makeBorder (360, 104));
    const std::string name = "\xE2\x80\x9C" + UTF8Text::displayable (FolderListing::nameOf (path)) + "\xE2\x80\x9D already exists.";
    auto* nameLabel = makeLabel (CRect (12, 12, 348, 30), name, kNormalFontSmall, kWhiteCColor, kCenterText);
    // Long names lose their start, so the end of the name and its extension stay visible.
    nameLabel->setTextTruncateMode (CTextLabel::kTruncateHead);
    box->addView (nameLabel);
    box->addView (makeLabel (CRect (12, 30, 348, 48), "Do you want to replace it?", kNormalFontSmall, kWhiteCColor, kCenterText));
    box->addView (makeButton (CRect (92, 64, 172, 88), this, kReplaceTag, "Replace"));
    box->addView (makeButton (CRect (188, 64, 268, 88), this, kKeepTag, "Cancel"));
    addView (box);
}

void FileReplaceQuestion::answer (bool replace)
{
    // The answer removes the question: it stays alive until the answer is done.
    SharedPointer<CView> keep (this);
    // An empty callback makes the answer do nothing, and the question stays shown.
    if (whenAnswered)
        whenAnswered (replace);
}

int32 FileReplaceQuestion::onKeyDown (VstKeyCode& keyCode)
{
    if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER || keyCode.virt == VKEY_ESCAPE)
    {
        // Return and Enter answer Replace, Escape answers Cancel; 1 marks the key as used, and -1
        // leaves every other key to the views around it.
        answer (keyCode.virt != VKEY_ESCAPE);
        return 1;
    }
    return -1;
}

void FileReplaceQuestion::valueChanged (CControl* control)
{
    // The buttons act on their press.
    if (control->getValue() >= control->getMax())
        answer (control->getTag() == kReplaceTag);
}

} // namespace VSTGUI
