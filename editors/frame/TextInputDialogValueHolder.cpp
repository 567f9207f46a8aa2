#include "editors/frame/TextInputDialogValueHolder.h"

#include "platform/gui/CTextLabel.h"

void TextInputDialogValueHolder::Listener::valueChanged (VSTGUI::CControl* control)
{
    // Only text fields report here; anything else carries no text.
    const auto* field = dynamic_cast<const VSTGUI::CTextLabel*> (control);
    if (field == nullptr)
        return;
    const String text (field->getText().c_str());
    if (! (text == holder.getValue()))
        holder.setValue (text);
}
