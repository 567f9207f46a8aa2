#pragma once

#include "editors/framework/CoreBinding.h"
#include "editors/framework/GUIEditorMaster.h"
#include "editors/framework/ProcessingInfoFollower.h"

/**
    The master editor of an application: its own controls and those of its slaves become
    parameter edits of the core, sent on to the host, and every idle tick it follows the core
    by polling its processing values and the current program.
*/
class AudioApplicationEditor : public GUIEditorMaster, public ProcessingInfoFollower
{
public:
    /** The name of the event a slave posts after it changed the current program's metadata. */
    static const char eventName[];
    static constexpr int metadataChanged = 3;

    /** The core is borrowed (the application owns both) and may be null. */
    AudioApplicationEditor (AudioApplicationCore* core, int controlCount, ParameterBinder* binder, int tag);
    ~AudioApplicationEditor() override = default;

    void idle() override;
    void slaveValueChanged (GUIEditorSlave* slave, int tag, float value) override;
    void slaveBeginEdit (GUIEditorSlave* slave, int tag) override;
    void slaveEndEdit (GUIEditorSlave* slave, int tag) override;
    void slaveEvent (GUIEditorSlave* slave, const Event& event) override;
    /** Also the frame's begin edit by index, which the kit never calls. */
    bool beginEdit (int tag) override;
    bool endEdit (int tag) override;
    void valueChangedForTag (int tag, float value) override;

    /** Makes the frame draw itself whole again. */
    void refreshFrame();

protected:
    void onValueChanged (int, float) override {}
    void onBeginEdit (int) override {}
    void onEndEdit (int) override {}
    virtual void onValueChanging (int, float) {}
    virtual void afterValueChanged (int, float) {}

private:
    void beginOrEndEdit (const ParameterBinder* binder, int tag, bool begin);
    void editCore (const ParameterBinder* binder, int tag, float value);
    void pollCore();
};
