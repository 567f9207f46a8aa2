/*
 * Lays out two or three centred buttons in place of the alert's single OK button; all else comes
 * from AlertDialogBuilder.
 */
#include "editors/frame/ConfirmDialogBuilder.h"

ConfirmDialogBuilder::ConfirmDialogBuilder (VSTGUI::IControlListener* dialogListener, int ok, int cancel)
    : AlertDialogBuilder (dialogListener, ok), cancelTag (cancel)
{
}

void ConfirmDialogBuilder::addButtons (VSTGUI::CViewContainer* container)
{
    const double c = container->getWidth() / 2;
    if (! showNeutral)
    {
        addButton (container, c - buttonWidth - 4, okTag, okText);
        addButton (container, c + 4, cancelTag, cancelText);
        return;
    }
    // With width 48 and centre 100: OK at 24 to 72, the neutral button at 76 to 124, Cancel from
    // 128.
    const int half = buttonWidth / 2;
    addButton (container, c - half - buttonWidth - 4, okTag, okText);
    addButton (container, c - half, neutralTag, neutralText);
    addButton (container, c + half + 4, cancelTag, cancelText);
}
