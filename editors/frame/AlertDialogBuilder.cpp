/*
 * Builds an alert as a tree of views: build() calls createContainer for the black box with its
 * grey stroked border, addContents for the title and one label per message line, and addButtons
 * for the buttons, then gives the box keyboard focus. setMessage must run before build, because
 * the computed width and height and the label widths come from the lineCount and maxLineWidth it
 * records.
 */
#include "editors/frame/AlertDialogBuilder.h"

#include "editors/frame/DialogView.h"
#include "editors/frame/TransparentLabel.h"
#include "editors/widgets/TextButton.h"
#include "platform/gui/CTextLabel.h"

#include <algorithm>

using namespace VSTGUI;

AlertDialogBuilder::AlertDialogBuilder (IControlListener* dialogListener, int ok)
    : listener (dialogListener), okTag (ok), buttonListener (dialogListener)
{
}

// maxLineWidth only grows, so a second call keeps the widest line of both messages while lineCount
// is replaced.
AlertDialogBuilder& AlertDialogBuilder::setMessage (const String& text)
{
    message = text;
    const Array<String> lines = text.splitLines();
    lineCount = lines.getCount();
    for (int i = 0; i < lines.getCount(); ++i)
        maxLineWidth = std::max (maxLineWidth, int (messageFont->getStringWidth (lines[i].toStdString())));
    return *this;
}

CViewContainer* AlertDialogBuilder::build()
{
    CViewContainer* container = createContainer();
    addContents (container);
    addButtons (container);
    container->setWantsFocus (true);
    if (auto* dialog = dynamic_cast<DialogView*> (container))
        dialog->setKeyTags (okTag, escapeTag());
    return container;
}

CViewContainer* AlertDialogBuilder::createContainer()
{
    // A 3-line message whose widest line measures 200 gives w = 232 and h = 3 × 16 + 56 + 24 =
    // 128; w is then kept at least buttonWidth + 32, which is 80 for the default button.
    int w = width == -1 ? maxLineWidth + 32 : width;
    const int h = height == -1 ? lineCount * 16 + 56 + buttonHeight : height;
    w = std::max (w, buttonWidth + 32);
    CRect rect (x, y, x + w, y + h);
    // When centred, x and y name the middle: the box moves up and left by half its size.
    if (centred)
        rect.offset (-(w / 2), -(h / 2));

    auto* outer = new DialogView (rect);
    outer->setBackgroundColor (kBlackCColor);
    outer->setBackgroundColorDrawStyle (kDrawFilled);
    // A 1-pixel grey border over the black box.
    auto* inner = new CViewContainer (CRect (0, 0, w, h));
    inner->setBackgroundColor (kGreyCColor);
    inner->setBackgroundColorDrawStyle (kDrawStroked);
    outer->addView (inner);
    return outer;
}

void AlertDialogBuilder::addContents (CViewContainer* container)
{
    const double w = container->getWidth();
    container->addView (makeTransparentLabel (CRect (0, 4, w, 20), title.toUpperCase().toStdString().c_str(), titleFont,
                                              kRedCColor, kCenterText));
    const Array<String> lines = message.splitLines();
    for (int i = 0; i < lines.getCount(); ++i)
        container->addView (makeTransparentLabel (CRect (16, 24 + 16 * i, 16 + maxLineWidth, 40 + 16 * i),
                                                  lines[i].toStdString().c_str(), messageFont, kWhiteCColor, kLeftText));
}

void AlertDialogBuilder::addButton (CViewContainer* container, double left, int tag, const String& text) const
{
    const double top = buttonTop();
    container->addView (new TextButton (CRect (left, top, left + buttonWidth, top + buttonHeight), buttonListener, tag, text));
}

void AlertDialogBuilder::addButtons (CViewContainer* container)
{
    const double c = container->getWidth() / 2;
    // The button's left edge lies half a button left of the middle.
    addButton (container, c - buttonWidth / 2, okTag, okText);
}
