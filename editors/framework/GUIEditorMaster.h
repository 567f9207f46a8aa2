#pragma once

#include "containers/Observable.h"
#include "containers/Observer.h"
#include "editors/framework/GUIEditor.h"
#include "editors/framework/GUIEditorSlave.h"
#include "platform/gui/VSTGUIEditorInterface.h"

class AudioApplicationCore;

namespace VSTGUI
{
class CViewContainer;
}

/**
    The editor that owns the window frame and the slave editors shown in it. It opens the
    frame on the host's window, builds the views (createContents), drives idle for itself, its
    slaves and the frame, and closes everything again.

    Opening while open is refused, and a frame that cannot open is released at once (the
    answer is false). Closing and destruction never touch the core: an application may delete
    its core before its editors.
*/
class GUIEditorMaster : public VSTGUI::VSTGUIEditorInterface, public GUIEditor, public Observable, public Observer
{
public:
    /** The core is borrowed and may be null. */
    GUIEditorMaster (AudioApplicationCore* core, int controlCount, ParameterBinder* binder, int tag);
    GUIEditorMaster (int controlCount, ParameterBinder* binder, int tag);

    /** 0 circular for setting 1, 1 relative circular for setting 2, 2 linear otherwise. */
    VSTGUI::int32 getKnobMode() const override;
    ~GUIEditorMaster() override;

    /** Opens the frame on the host's parent window; false when it cannot, or when already open. */
    virtual bool open (void* parent);
    void close() override;
    void idle() override;
    virtual void slaveValueChanged (GUIEditorSlave* slave, int tag, float value);
    virtual void slaveBeginEdit (GUIEditorSlave* slave, int tag);
    virtual void slaveEndEdit (GUIEditorSlave* slave, int tag);
    virtual void dispatchEvent (GUIEditorSlave* sender, const Event& event);
    virtual void slaveEvent (GUIEditorSlave* slave, const Event& event);
    /** A value of the application's parameter index: to the master's control when its binder
        knows the index, else to every slave whose binder does. */
    void setControlValueAndNotify (int index, float value) override;
    /** Builds the frame's views and opens the slaves in the container meant for them. */
    virtual void createContents (VSTGUI::CFrame* frame) = 0;

    /** The slave becomes the master's, with that binder. */
    void addSlave (GUIEditorSlave* slave, ParameterBinder* slaveBinder);
    void addSlaveWithTag (int slaveTag, GUIEditorSlave* slave, ParameterBinder* slaveBinder);
    /** Deletes the first slave with the tag; false when none has it. */
    bool removeSlave (int slaveTag);
    /** The first slave with the tag, now the caller's; null when none has it. */
    GUIEditorSlave* takeSlave (int slaveTag);
    void clearSlaves();
    GUIEditorSlave* getSlave (int slaveTag) const;
    GUIEditorSlave* getSlaveByContainer (const ViewContainer* container) const;
    int getSlaveCount() const                       { return slaves.getCount(); }

    void openSlaves (VSTGUI::CViewContainer* container);
    void openSlave (GUIEditorSlave* slave, VSTGUI::CViewContainer* container);
    void closeSlaves();

    void setMetadataValueAndNotify (const String& key, const Variant& value);
    void setSlavesControlValueAndNotify (int index, float value);
    void setSlavesMetadataValueAndNotify (const String& key, const Variant& value);

    void setKnobMode (int setting)           { knobMode = setting; }
    int getKnobModeSetting() const                 { return knobMode; }
    void setZoomEnabled (bool enabled)              { zoomEnabled = enabled; }
    bool isZoomEnabled() const                      { return zoomEnabled; }
    AudioApplicationCore* getCore() const           { return applicationCore; }

protected:
    virtual void onSlaveValueChanged (GUIEditorSlave*, int, float) {}
    virtual void afterSlaveValueChanged (GUIEditorSlave*, int, float) {}
    virtual void onSlaveBeginEdit (GUIEditorSlave*, int) {}
    virtual void onSlaveEndEdit (GUIEditorSlave*, int) {}
    virtual void onDispatchEvent (GUIEditorSlave*, Event) {}
    virtual void onSlaveEvent (GUIEditorSlave*, Event) {}

private:
    /** Takes the frame from the master and closes it, which releases it. */
    void releaseFrame();

    OwnedPointersArray<GUIEditorSlave, ObjectAllocator> slaves;
    AudioApplicationCore* applicationCore;
    int knobMode = 0;
    bool zoomEnabled = false;
};
