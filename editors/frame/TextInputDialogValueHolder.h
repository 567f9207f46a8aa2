#pragma once

#include "foundation/text/String.h"
#include "platform/gui/IControlListener.h"

/**
    Carries the text typed into a text-input dialog back to its caller. The caller gives it the
    field's initial text when it opens the dialog (so OK without typing yields that text); every
    keystroke then replaces the value. It outlives every dialog that uses it.
*/
class TextInputDialogValueHolder
{
public:
    /** The part given to the dialog's text field. */
    class Listener : public VSTGUI::IControlListener
    {
    public:
        explicit Listener (TextInputDialogValueHolder& owner) : holder (owner) {}
        /** The field's text becomes the holder's value. */
        void valueChanged (VSTGUI::CControl* control) override;

    private:
        TextInputDialogValueHolder& holder;
    };

    TextInputDialogValueHolder() = default;
    TextInputDialogValueHolder (const TextInputDialogValueHolder&) = delete;
    TextInputDialogValueHolder& operator= (const TextInputDialogValueHolder&) = delete;

    const String& getValue() const      { return value; }
    void setValue (const String& text)  { value = text; }
    Listener* getListener()             { return &listener; }

private:
    String value { "" };
    Listener listener { *this };
};
