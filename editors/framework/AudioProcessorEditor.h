#pragma once

#include "editors/framework/CoreBinding.h"
#include "editors/framework/GUIEditorSlave.h"
#include "editors/framework/ProcessingInfoFollower.h"
#include "foundation/data/Result.h"

/**
    A slave editor bound, through its binder, to the parameters and metadata of its master's
    core: it reads and writes them for its views and follows the core by polling on its own.
    Without a master or core every write fails with "Audio Application is null".
*/
class AudioProcessorEditor : public GUIEditorSlave, public ProcessingInfoFollower
{
public:
    AudioProcessorEditor (GUIEditorMaster* master, int controlCount, ParameterBinder* binder, int tag);
    AudioProcessorEditor (int controlCount, ParameterBinder* binder, int tag);
    ~AudioProcessorEditor() override = default;

    void idle() override;
    /** The core's parameter bound to the tag; null without a binding. */
    const GenericParameter<float>* getControlParameterValue (int tag) override;

    /** As a whole edit: begin, set, the host's perform edit, end; otherwise only the set. */
    Result setParameter (int tag, bool asWholeEdit, float value);
    /** The same for a value in the parameter's own units; labelled parameters refuse it. */
    Result setParameterPlain (int tag, bool asWholeEdit, float plainValue);
    /** Stores the value under the bound core key with one undo step; the host hears of it only
        when markDirty is asked and it succeeded. */
    Result setMetadata (const String& key, const Variant& value, bool markDirty);
    /** 0 for an unbound tag. */
    float getParameterPlainValue (int tag) const;
    /** The void Variant when the key is unbound or the program has no such entry. */
    const Variant& getMetadata (const String& key) const;
    /** Null for an unbound tag. */
    const ParametricComponent::Parameter* getProgramParameter (int tag) const;
    Result postApplicationEvent (const Event& event);
    /** Sets every bound control to the current program's value and its default to the
        template's, running the change hooks. */
    void refreshControls();

private:
    AudioApplicationCore* getCore() const;
    int boundIndex (int tag) const;
    /** The core and the index bound to the tag, or the failure that prevents the edit. */
    Result findParameter (int tag, AudioApplicationCore*& core, int& index) const;
    void pollCore (AudioApplicationCore& core);
    void showValue (int tag, float value);
};
