/*
 * Turns Return, Enter and Escape into presses of the dialog's buttons. onKeyDown picks the tag
 * given to setKeyTags, and press drives the first direct child control with that tag through a
 * whole click. Buttons nested deeper are not found.
 */
#include "editors/frame/DialogView.h"

#include "platform/gui/CControl.h"

using namespace VSTGUI;

DialogView::DialogView (const CRect& rect) : CViewContainer (rect)
{
}

void DialogView::setKeyTags (int returnKeyTag, int escapeKeyTag)
{
    returnTag = returnKeyTag;
    escapeTag = escapeKeyTag;
}

int32 DialogView::onKeyDown (VstKeyCode& keyCode)
{
    // Returns 1 when a button with the tag was found and pressed, and -1 otherwise, so the key
    // goes on to other handlers.
    if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER)
        return press (returnTag) ? 1 : -1;
    if (keyCode.virt == VKEY_ESCAPE)
        return press (escapeTag) ? 1 : -1;
    return -1;
}

bool DialogView::press (int tag)
{
    for (int32 i = 0; i < getNbViews(); ++i)
    {
        auto* button = dynamic_cast<CControl*> (getView (i));
        if (button == nullptr || button->getTag() != tag)
            continue;
        // The press may close the dialog: both stay alive until it has been released.
        SharedPointer<CView> keepDialog (this);
        SharedPointer<CControl> keepButton (button);
        // Sets the maximum and then the minimum, each followed by valueChanged, so the listener
        // hears both as for a mouse click.
        button->beginEdit();
        button->setValue (button->getMax());
        button->valueChanged();
        button->setValue (button->getMin());
        button->valueChanged();
        button->endEdit();
        return true;
    }
    return false;
}
