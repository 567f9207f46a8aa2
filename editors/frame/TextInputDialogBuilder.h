#pragma once

#include "editors/frame/ConfirmDialogBuilder.h"
#include "editors/frame/TextInputDialogValueHolder.h"

/**
    A confirm dialog with a one-line text field below the message that reports every keystroke
    to the value holder. The caller raises lineCount by one after setMessage, so that the field
    lies below the message and the buttons below the field.
*/
class TextInputDialogBuilder : public ConfirmDialogBuilder
{
public:
    using ConfirmDialogBuilder::ConfirmDialogBuilder;

    /** The field's initial text. */
    String text { "" };
    /** Borrowed; it outlives the dialog. */
    TextInputDialogValueHolder* valueHolder = nullptr;

protected:
    void addButtons (VSTGUI::CViewContainer* container) override;
};
