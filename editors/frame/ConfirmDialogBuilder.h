#pragma once

#include "editors/frame/AlertDialogBuilder.h"

/**
    An alert that also asks: "OK" and "Cancel" side by side around the centre, and on request a
    third button between them.
*/
class ConfirmDialogBuilder : public AlertDialogBuilder
{
public:
    ConfirmDialogBuilder (VSTGUI::IControlListener* listener, int okTag, int cancelTag);

    int cancelTag;
    int neutralTag = -1;
    bool showNeutral = false;
    String cancelText { "Cancel" };
    String neutralText { "Neutral" };

protected:
    void addButtons (VSTGUI::CViewContainer* container) override;
    int escapeTag() const override      { return cancelTag; }
};
