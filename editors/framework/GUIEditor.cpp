/*
 * Keeps one control slot and one mirror parameter per tag, and sends value writes and reads
 * through the control in the slot. Slots are filled by setControl while views are built and
 * emptied by close or clearControls. Every tag access goes through hasSlot or getControl, so an
 * empty or out-of-range slot turns a write into nothing and a read into 0. notify turns the file
 * selector's end message into an event for handleEvent.
 */
#include "editors/framework/GUIEditor.h"

#include "platform/gui/CNewFileSelector.h"

const char GUIEditor::eventName[] = "GUIEditorEvent";

GUIEditor::GUIEditor (int controlCount, ParameterBinder* binder, int tag)
    : editorTag (tag), controls (controlCount), parameters (controlCount), editorBinder (binder)
{
    // Each mirror parameter spans 0..1, starts at 0.5 and is named by tag: "Control 0", "Control
    // 1" and so on.
    const ParameterRange unitRange { 0.0f, 1.0f, 0, true, true };
    for (int i = 0; i < controlCount; ++i)
        parameters.set (i, new GenericParameter<float> (String ("Control ") + String (i, "%d"), unitRange, String(), "%.2f", 0.5f));
}

void GUIEditor::setBounds (double left, double top, double newWidth, double newHeight)
{
    boundsX = left;
    boundsY = top;
    boundsWidth = newWidth;
    boundsHeight = newHeight;
}

void GUIEditor::setControl (int controlTag, VSTGUI::CControl* control)
{
    if (hasSlot (controlTag))
        controls.set (controlTag, control);
}

void GUIEditor::close()
{
    // onClose runs before the slots are emptied, so the hook can still reach the controls.
    onClose();
    clearControls();
    opened = false;
}

void GUIEditor::setControlValue (int controlTag, float value)
{
    if (VSTGUI::CControl* control = getControl (controlTag))
        control->setValueNormalized (value);
}

void GUIEditor::setControlDefaultValue (int controlTag, float value)
{
    if (VSTGUI::CControl* control = getControl (controlTag))
        control->setDefaultValue (value);
}

float GUIEditor::getControlValue (int controlTag)
{
    const VSTGUI::CControl* control = getControl (controlTag);
    return control != nullptr ? control->getValueNormalized() : 0.0f;
}

void GUIEditor::performEdit (int controlTag, float value)
{
    // Uses the public virtuals, so an editor's overrides of beginEdit, valueChangedForTag and
    // endEdit see the edit as if a user had made it.
    beginEdit (controlTag);
    valueChangedForTag (controlTag, value);
    endEdit (controlTag);
}

void GUIEditor::clearControls()
{
    for (int i = 0; i < controls.getCount(); ++i)
        controls.set (i, nullptr);
    onControlsCleared();
}

void GUIEditor::setControlValueAndNotify (int controlTag, float value)
{
    setControlValue (controlTag, value);
    onControlValueSet (controlTag, value);
}

VSTGUI::CMessageResult GUIEditor::notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
    // Only the selector's end message is handled; any other message answers unknown.
    if (message != VSTGUI::CNewFileSelector::kSelectEndMessage)
        return VSTGUI::kMessageUnknown;
    // The event keeps the selector alive, so a receiver may compare it with the one it started.
    auto* box = new Event::EventDataContainer;
    box->setData (FileSelectorPayload (static_cast<VSTGUI::CNewFileSelector*> (sender)));
    const Event event (fileSelectorEnded, eventName, box);
    // Notified only when some handler accepted the event.
    return handleEvent (event, sender) ? VSTGUI::kMessageNotified : VSTGUI::kMessageUnknown;
}

void GUIEditor::idle()
{
    onIdle();
}

const GenericParameter<float>* GUIEditor::getControlParameterValue (int controlTag)
{
    if (! hasSlot (controlTag))
        return nullptr;
    // With an empty slot, the parameter keeps the value it last mirrored.
    if (const VSTGUI::CControl* control = controls[controlTag])
        parameters[controlTag]->setValue (control->getValueNormalized());
    return parameters[controlTag];
}
