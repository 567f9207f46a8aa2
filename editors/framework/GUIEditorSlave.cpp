/*
 * Sends a slave editor's edits and events to its master after its own hooks have run; with no
 * master, only the hooks see them.
 */
#include "editors/framework/GUIEditorSlave.h"

#include "editors/framework/GUIEditorMaster.h"

GUIEditorSlave::GUIEditorSlave (GUIEditorMaster* master, int controlCount, ParameterBinder* binder, int tag)
    : GUIEditor (controlCount, binder, tag), owner (master)
{
}

bool GUIEditorSlave::beginEdit (int tag)
{
    onBeginEdit (tag);
    // Begin and end edits reach the master only for tags inside the slave's slots, and both return
    // true either way.
    if (owner != nullptr && hasSlot (tag))
        owner->slaveBeginEdit (this, tag);
    return true;
}

bool GUIEditorSlave::endEdit (int tag)
{
    onEndEdit (tag);
    if (owner != nullptr && hasSlot (tag))
        owner->slaveEndEdit (this, tag);
    return true;
}

void GUIEditorSlave::valueChangedForTag (int tag, float value)
{
    onValueChanged (tag, value);
    if (owner != nullptr && hasSlot (tag))
        owner->slaveValueChanged (this, tag, value);
    // Runs after the master has been told, for every tag, including those outside the slots.
    afterValueChanged (tag, value);
}

bool GUIEditorSlave::handleEvent (const Event& event, VSTGUI::CBaseObject*)
{
    const bool handled = onEvent (event);
    // The master sees only events that the slave's own hook handled.
    if (handled && owner != nullptr)
        owner->dispatchEvent (this, event);
    return handled;
}

void GUIEditorSlave::postEvent (const Event& event)
{
    if (owner != nullptr)
        owner->slaveEvent (this, event);
}
