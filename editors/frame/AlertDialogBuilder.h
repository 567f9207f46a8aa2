#pragma once

#include "editors/frame/DialogBuilder.h"
#include "foundation/text/String.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/IControlListener.h"

/**
    A dialog with a red upper-case title, a white message (one label per line) and one "OK"
    button whose tag and listener the caller chooses; the caller's control handling closes it.
    Width and height left at -1 are computed from the message: the widest line + 32 (at least
    the button + 32) by lineCount × 16 + 56 + the button's height.

    @code
    AlertDialogBuilder alert (this, okTag);
    alert.title = "Error";
    alert.setMessage (result.message);
    alert.x = 445; alert.y = 243; alert.centred = true;
    frame->setModalView (alert.build());
    @endcode
*/
class AlertDialogBuilder : public DialogBuilder
{
public:
    AlertDialogBuilder (VSTGUI::IControlListener* listener, int okTag);

    VSTGUI::CViewContainer* build() override;

    /** Stores the message and measures its lines with the message font. */
    AlertDialogBuilder& setMessage (const String& text);

    VSTGUI::IControlListener* listener;
    int width = -1, height = -1;
    int x = 0, y = 0;
    bool centred = false;
    int buttonWidth = 48, buttonHeight = 24;
    int okTag;
    String title { "Alert" };
    String message { "" };
    String okText { "OK" };
    VSTGUI::IControlListener* buttonListener;
    int maxLineWidth = 0;
    int lineCount = 0;
    VSTGUI::CFontRef messageFont = VSTGUI::kNormalFont;
    VSTGUI::CFontRef titleFont = VSTGUI::kNormalFont;

protected:
    VSTGUI::CViewContainer* createContainer() override;
    void addContents (VSTGUI::CViewContainer* container) override;
    void addButtons (VSTGUI::CViewContainer* container) override;

    /** The button that Escape presses: OK for an alert. */
    virtual int escapeTag() const       { return okTag; }
    /** The top of the button row. */
    int buttonTop() const               { return lineCount * 16 + 40; }
    void addButton (VSTGUI::CViewContainer* container, double left, int tag, const String& text) const;
};
