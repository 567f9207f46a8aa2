/*
 * Places the text field below the message lines and ahead of the inherited confirm buttons.
 */
#include "editors/frame/TextInputDialogBuilder.h"

#include "platform/gui/CTextEdit.h"

using namespace VSTGUI;

void TextInputDialogBuilder::addButtons (CViewContainer* container)
{
    // Each message line is 16 high. With lineCount 3 the field spans y 56 to 72, and it is as wide
    // as the longest line.
    const double top = lineCount * 16 + 8;
    auto* field = new CTextEdit (CRect (16, top, maxLineWidth + 16, top + 16),
                                 valueHolder != nullptr ? valueHolder->getListener() : nullptr, 0, text.toStdString().c_str());
    field->setBackColor (kBlackCColor);
    field->setFrameColor (kRedCColor);
    field->setFont (kNormalFontSmaller);
    field->setHoriAlign (kLeftText);
    field->setTextInset (CPoint (4, 0));
    field->setImmediateTextChange (true);
    field->setWantsFocus (true);
    container->addView (field);
    ConfirmDialogBuilder::addButtons (container);
}
