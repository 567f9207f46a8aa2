/*
 * Connects a slave editor's tagged controls to the parameters and metadata of the core its master
 * holds. Each access finds the core through the master and turns the tag into a core index with
 * CoreBinding::boundIndex. When either step finds nothing, the call gives a failed Result, 0, null
 * or the void Variant instead of doing anything. Writes reach the core through findParameter, and
 * most reads come from the current program. idle polls the core on each call, and showValue runs
 * the same change hooks for polled values and for refreshControls.
 */
#include "editors/framework/AudioProcessorEditor.h"

#include "editors/framework/GUIEditorMaster.h"

namespace
{
// Shared failure for a missing master or core, returned by findParameter, setMetadata and
// postApplicationEvent.
const Result noApplication (false, "Audio Application is null");
}

// The follower base gets the master's core once, here, or null without a master; getCore asks the
// master again on every call.
AudioProcessorEditor::AudioProcessorEditor (GUIEditorMaster* master, int controlCount, ParameterBinder* binder, int tag)
    : GUIEditorSlave (master, controlCount, binder, tag),
      ProcessingInfoFollower (master != nullptr ? master->getCore() : nullptr)
{
}

// Delegates with a null master, so the follower base starts with no core.
AudioProcessorEditor::AudioProcessorEditor (int controlCount, ParameterBinder* binder, int tag)
    : AudioProcessorEditor (nullptr, controlCount, binder, tag)
{
}

AudioApplicationCore* AudioProcessorEditor::getCore() const
{
    // Null when there is no master or the master holds no core, so every caller checks before
    // using it.
    return getMaster() != nullptr ? getMaster()->getCore() : nullptr;
}

int AudioProcessorEditor::boundIndex (int tag) const
{
    const AudioApplicationCore* const core = getCore();
    // -1 without a core as well, so callers test only index >= 0; a non-negative index has already
    // been checked to be in the core's range with a non-null parameter, which lets later lines
    // dereference it directly.
    return core != nullptr ? CoreBinding::boundIndex (getBinder(), *core, tag) : -1;
}

// The out-parameters are meaningful only on success; when the core is missing, index is left as
// the caller set it.
Result AudioProcessorEditor::findParameter (int tag, AudioApplicationCore*& core, int& index) const
{
    core = getCore();
    if (core == nullptr)
        return noApplication;
    index = CoreBinding::boundIndex (getBinder(), *core, tag);
    if (index < 0)
        return Result (false, String ("Parameter binding not found for index: ") + String (tag, "%d"));
    return Result::ok;
}

Result AudioProcessorEditor::setParameter (int tag, bool asWholeEdit, float value)
{
    AudioApplicationCore* core = nullptr;
    int index = -1;
    const Result found = findParameter (tag, core, index);
    if (! found.success)
        return found;
    if (! asWholeEdit)
        return core->setParameter (index, true, value);
    // endEdit runs even when the set fails, so every begin is paired with an end; the set's own
    // result is returned.
    core->beginEdit (index);
    const Result result = core->setParameterAndNotifyHost (index, value);
    core->endEdit (index);
    return result;
}

Result AudioProcessorEditor::setParameterPlain (int tag, bool asWholeEdit, float plainValue)
{
    AudioApplicationCore* core = nullptr;
    int index = -1;
    const Result found = findParameter (tag, core, index);
    if (! found.success)
        return found;
    // Dereferencing is sound because findParameter's index came from boundIndex, which rejects
    // null parameters.
    const AudioApplicationParameter& parameter = *core->getParameter (index);
    // A labelled parameter fails here before the core is touched.
    if (parameter.isLabeled())
        return Result (false, "Parameter is not continuous");
    // The range of slice 0 converts the plain value, and setParameter then resolves the tag again.
    const float normalized = ParameterRange::toNormalized (parameter.getSlice (0).getRange(), true, plainValue);
    return setParameter (tag, asWholeEdit, normalized);
}

Result AudioProcessorEditor::setMetadata (const String& key, const Variant& value, bool markDirty)
{
    AudioApplicationCore* const core = getCore();
    if (core == nullptr)
        return noApplication;
    if (! ParameterBinder::safeHasSourceKey (getBinder(), key))
        return Result (false, String ("Metadata binding not found for key: ") + key);
    // The binder maps the editor's key to the core's own metadata key.
    const Result result = core->setMetadataWithUndo (getBinder()->getSourceKey (key), value);
    // The host is marked dirty only after a successful store and only when the core has a host
    // handler; without one, nothing is reported.
    if (result.success && markDirty && core->getHostHandler() != nullptr)
        core->getHostHandler()->markDirty();
    return result;
}

float AudioProcessorEditor::getParameterPlainValue (int tag) const
{
    const int index = boundIndex (tag);
    // Reads the core's live parameter, not the current program's stored value.
    return index >= 0 ? getCore()->getParameter (index)->getPlainValue() : 0.0f;
}

const Variant& AudioProcessorEditor::getMetadata (const String& key) const
{
    const AudioApplicationCore* const core = getCore();
    if (core == nullptr || ! ParameterBinder::safeHasSourceKey (getBinder(), key))
        return Variant::nullVariant;
    // Read from the current program, through the binder's source key.
    return core->getCurrentProgram().getMetadataValue (getBinder()->getSourceKey (key));
}

const ParametricComponent::Parameter* AudioProcessorEditor::getProgramParameter (int tag) const
{
    const int index = boundIndex (tag);
    return index >= 0 ? getCore()->getCurrentProgram().getParameter (index) : nullptr;
}

const GenericParameter<float>* AudioProcessorEditor::getControlParameterValue (int tag)
{
    const int index = boundIndex (tag);
    return index >= 0 ? getCore()->getParameter (index) : nullptr;
}

Result AudioProcessorEditor::postApplicationEvent (const Event& event)
{
    AudioApplicationCore* const core = getCore();
    return core != nullptr ? core->handleEvent (event) : noApplication;
}

void AudioProcessorEditor::showValue (int tag, float value)
{
    // A shown value runs onValueChanged, the same hook a user's change reaches through
    // valueChangedForTag, followed by afterValueChanged.
    setControlValue (tag, value);
    onValueChanged (tag, value);
    afterValueChanged (tag, value);
}

void AudioProcessorEditor::refreshControls()
{
    AudioApplicationCore* const core = getCore();
    if (core == nullptr)
        return;
    for (int tag = 0; tag < getControlCount(); ++tag)
    {
        const int index = boundIndex (tag);
        if (index < 0)
            continue;
        // The template program supplies the control's default before the current program's value
        // is shown.
        setControlDefaultValue (tag, core->getProgramBank().getTemplateProgram().getParameterValue (index));
        showValue (tag, core->getCurrentProgram().getParameterValue (index));
    }
}

void AudioProcessorEditor::idle()
{
    // The core is polled before onIdle, so the hook sees controls that are already up to date.
    if (AudioApplicationCore* const core = getCore())
        pollCore (*core);
    onIdle();
}

void AudioProcessorEditor::pollCore (AudioApplicationCore& core)
{
    follow (core.getProcessingInfo());

    for (int tag = 0; tag < getControlCount(); ++tag)
    {
        const VSTGUI::CControl* control = getControl (tag);
        const int index = boundIndex (tag);
        // Empty slots (such as when the editor is closed) and unbound tags are skipped.
        if (control == nullptr || index < 0)
            continue;
        const float value = core.getCurrentProgram().getParameterValue (index);
        // A control being dragged is left alone, so a knob the user holds at 0.7 is not pulled
        // back to a program value of 0.4; only values that differ trigger the hooks.
        if (value != getControlValue (tag) && ! control->isEditing())
            showValue (tag, value);
    }
}
