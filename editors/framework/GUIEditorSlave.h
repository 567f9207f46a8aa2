#pragma once

#include "editors/framework/GUIEditor.h"

class ViewContainer;

/**
    An editor shown in its own container inside its master's frame. Its edits and events go
    to its master, which decides what they mean; without a master they stay with its hooks.
    Edits of a tag outside the control count never reach the master.
*/
class GUIEditorSlave : public GUIEditor
{
public:
    /** The master may be null until one attaches the slave. */
    GUIEditorSlave (GUIEditorMaster* master, int controlCount, ParameterBinder* binder, int tag);
    ~GUIEditorSlave() override = default;

    bool beginEdit (int tag) override;
    bool endEdit (int tag) override;
    void valueChangedForTag (int tag, float value) override;
    bool handleEvent (const Event& event, VSTGUI::CBaseObject* sender) override;

    virtual void postEvent (const Event& event);
    /** Builds the slave's views into its container and fills its control slots. */
    virtual void createContents() = 0;

    GUIEditorMaster* getMaster() const              { return owner; }
    /** The container the master made for it while open; owned by the frame's view tree. */
    ViewContainer* getContainer() const             { return area; }

protected:
    virtual void afterValueChanged (int, float) {}

private:
    friend class GUIEditorMaster;

    GUIEditorMaster* owner;
    ViewContainer* area = nullptr;
};
