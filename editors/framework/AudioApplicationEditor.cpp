/*
 * Routes each edit from the master's own controls and from its slaves to a core parameter index,
 * through the binder that owns the tag. Subclass hooks are called around each step. On idle it
 * copies the core's current program back into the controls. When a tag is unmapped or the core is
 * null, the core call is skipped but the hooks still run.
 */
#include "editors/framework/AudioApplicationEditor.h"

#include "platform/gui/CFrame.h"

const char AudioApplicationEditor::eventName[] = "AudioApplicationEditorEvent";

AudioApplicationEditor::AudioApplicationEditor (AudioApplicationCore* core, int controlCount, ParameterBinder* binder, int tag)
    : GUIEditorMaster (core, controlCount, binder, tag),
      ProcessingInfoFollower (core)
{
}

bool AudioApplicationEditor::beginEdit (int tag)
{
    // The hook runs before the core hears of the edit, and the result is true even for an unbound
    // tag.
    onBeginEdit (tag);
    beginOrEndEdit (getBinder(), tag, true);
    return true;
}

bool AudioApplicationEditor::endEdit (int tag)
{
    onEndEdit (tag);
    beginOrEndEdit (getBinder(), tag, false);
    return true;
}

void AudioApplicationEditor::valueChangedForTag (int tag, float value)
{
    onValueChanging (tag, value);
    editCore (getBinder(), tag, value);
    afterValueChanged (tag, value);
}

void AudioApplicationEditor::slaveValueChanged (GUIEditorSlave* slave, int tag, float value)
{
    onSlaveValueChanged (slave, tag, value);
    // A null slave still gets both hooks but no core edit, since it has no binder.
    if (slave != nullptr)
        editCore (slave->getBinder(), tag, value);
    afterSlaveValueChanged (slave, tag, value);
}

void AudioApplicationEditor::slaveBeginEdit (GUIEditorSlave* slave, int tag)
{
    onSlaveBeginEdit (slave, tag);
    if (slave != nullptr)
        beginOrEndEdit (slave->getBinder(), tag, true);
}

void AudioApplicationEditor::slaveEndEdit (GUIEditorSlave* slave, int tag)
{
    onSlaveEndEdit (slave, tag);
    if (slave != nullptr)
        beginOrEndEdit (slave->getBinder(), tag, false);
}

void AudioApplicationEditor::slaveEvent (GUIEditorSlave* slave, const Event& event)
{
    onSlaveEvent (slave, event);
}

void AudioApplicationEditor::beginOrEndEdit (const ParameterBinder* binder, int tag, bool begin)
{
    AudioApplicationCore* const core = getCore();
    if (core == nullptr)
        return;
    // A negative index means this binder maps the tag to no core parameter.
    const int index = CoreBinding::boundIndex (binder, *core, tag);
    if (index < 0)
        return;
    if (begin)
        core->beginEdit (index);
    else
        core->endEdit (index);
}

void AudioApplicationEditor::editCore (const ParameterBinder* binder, int tag, float value)
{
    AudioApplicationCore* const core = getCore();
    if (core == nullptr)
        return;
    const int index = CoreBinding::boundIndex (binder, *core, tag);
    if (index >= 0)
        core->setParameterAndNotifyHost (index, value);
}

void AudioApplicationEditor::idle()
{
    if (getCore() != nullptr)
        pollCore();
    GUIEditorMaster::idle();
}

void AudioApplicationEditor::pollCore()
{
    AudioApplicationCore& core = *getCore();
    follow (core.getProcessingInfo());

    // Controls being dragged are skipped so polling does not fight the mouse. A differing value is
    // written into the control, then the change hooks run as for a user edit.
    for (int tag = 0; tag < getControlCount(); ++tag)
    {
        const VSTGUI::CControl* control = getControl (tag);
        const int index = CoreBinding::boundIndex (getBinder(), core, tag);
        if (control == nullptr || index < 0)
            continue;
        const float value = core.getCurrentProgram().getParameterValue (index);
        if (value != getControlValue (tag) && ! control->isEditing())
        {
            setControlValue (tag, value);
            onValueChanging (tag, value);
            afterValueChanged (tag, value);
        }
    }
}

void AudioApplicationEditor::refreshFrame()
{
    VSTGUI::CFrame* const shownFrame = getFrame();
    if (shownFrame == nullptr)
        return;
    // Adding a view as large as the frame and removing it at once, freed by the true argument,
    // marks the whole frame for redrawing.
    auto* cover = new VSTGUI::CView (VSTGUI::CRect (0, 0, shownFrame->getWidth(), shownFrame->getHeight()));
    shownFrame->addView (cover);
    shownFrame->removeView (cover, true);
}
