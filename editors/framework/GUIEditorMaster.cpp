/*
 * Owns the window frame and the slave editors. open creates the frame on the host's parent window
 * and lets the concrete editor build the views, including one ViewContainer per slave through
 * openSlave. close works in reverse: it ends pending edits, closes the slaves, runs onClose,
 * empties the slots and closes the frame. idle runs the master's hook, then each slave, then the
 * frame. Values and metadata pushed by application index or key go to the master when its binder
 * maps them, and otherwise to every slave whose binder does.
 */
#include "editors/framework/GUIEditorMaster.h"

#include "editors/framework/ViewContainer.h"
#include "platform/gui/CFrame.h"

using namespace VSTGUI;

GUIEditorMaster::GUIEditorMaster (AudioApplicationCore* core, int controlCount, ParameterBinder* binder, int tag)
    : GUIEditor (controlCount, binder, tag), applicationCore (core)
{
}

GUIEditorMaster::GUIEditorMaster (int controlCount, ParameterBinder* binder, int tag)
    : GUIEditorMaster (nullptr, controlCount, binder, tag)
{
}

GUIEditorMaster::~GUIEditorMaster()
{
    // The frame's views point at this editor as their listener: they must go first.
    if (opened || frame != nullptr)
        close();
}

int32 GUIEditorMaster::getKnobMode() const
{
    switch (knobMode)
    {
        case 1: return kCircularMode;
        case 2: return kRelativCircularMode;
        default: return kLinearMode;
    }
}

bool GUIEditorMaster::open (void* parent)
{
    // A leftover frame counts as open too, so a second frame is never created.
    if (opened || frame != nullptr)
        return false;
    // The frame's size is the bounds from setBounds; with none set, it is 0 by 0.
    frame = new CFrame (CRect (0, 0, getWidth(), getHeight()), this);
    if (! frame->open (parent))
    {
        // Frame is reset to null here, so a later open can try again.
        releaseFrame();
        return false;
    }
    createContents (frame);
    // Zoom is reset to 1.0 only when zoom is enabled.
    if (zoomEnabled)
        frame->setZoom (1.0);
    // Marked open only after the contents exist.
    opened = true;
    return true;
}

void GUIEditorMaster::close()
{
    if (! opened && frame == nullptr)
        return;
    // A drag the window will not see released ends while every editor still has its views.
    if (frame != nullptr)
        frame->endEdits();
    // Slaves close before the master's own hook and slots.
    closeSlaves();
    onClose();
    clearControls();
    opened = false;
    // The frame closes last, after every slot is empty, so no slot points at a view being
    // destroyed.
    releaseFrame();
}

void GUIEditorMaster::releaseFrame()
{
    // Slave areas live inside the frame; clearing them first stops getSlaveByContainer from
    // matching containers that are going away.
    for (int i = 0; i < slaves.getCount(); ++i)
        slaves[i]->area = nullptr;
    // The member is cleared before close, so anything reached while the frame closes finds the
    // master without a frame.
    CFrame* const closing = frame;
    frame = nullptr;
    if (closing != nullptr)
        closing->close();
}

void GUIEditorMaster::idle()
{
    onIdle();
    for (int i = 0; i < slaves.getCount(); ++i)
        slaves[i]->idle();
    if (frame != nullptr)
        frame->idle();
}

void GUIEditorMaster::slaveValueChanged (GUIEditorSlave* slave, int tag, float value)
{
    onSlaveValueChanged (slave, tag, value);
}

void GUIEditorMaster::slaveBeginEdit (GUIEditorSlave* slave, int tag)
{
    onSlaveBeginEdit (slave, tag);
}

void GUIEditorMaster::slaveEndEdit (GUIEditorSlave* slave, int tag)
{
    onSlaveEndEdit (slave, tag);
}

void GUIEditorMaster::dispatchEvent (GUIEditorSlave* sender, const Event& event)
{
    onDispatchEvent (sender, event);
}

void GUIEditorMaster::slaveEvent (GUIEditorSlave* slave, const Event& event)
{
    onSlaveEvent (slave, event);
}

void GUIEditorMaster::setControlValueAndNotify (int index, float value)
{
    if (ParameterBinder::safeHasTarget (getBinder(), index))
    {
        // The binder maps an application index to a tag; for example, if index 12 maps to tag 3,
        // control 3 is set and onControlValueSet gets tag 3.
        const int tag = getBinder()->getTarget (index);
        setControlValue (tag, value);
        onControlValueSet (tag, value);
        return;
    }
    setSlavesControlValueAndNotify (index, value);
}

void GUIEditorMaster::setSlavesControlValueAndNotify (int index, float value)
{
    // Several slaves may bind the same index, and each of them gets the value under its own tag.
    for (int i = 0; i < slaves.getCount(); ++i)
        if (ParameterBinder::safeHasTarget (slaves[i]->getBinder(), index))
            slaves[i]->setControlValueAndNotify (slaves[i]->getBinder()->getTarget (index), value);
}

void GUIEditorMaster::setMetadataValueAndNotify (const String& key, const Variant& value)
{
    if (ParameterBinder::safeHasTargetKey (getBinder(), key))
        onMetadataValueSet (key, value);
    else
        setSlavesMetadataValueAndNotify (key, value);
}

void GUIEditorMaster::setSlavesMetadataValueAndNotify (const String& key, const Variant& value)
{
    for (int i = 0; i < slaves.getCount(); ++i)
        if (ParameterBinder::safeHasTargetKey (slaves[i]->getBinder(), key))
            slaves[i]->onMetadataValueSet (key, value);
}

void GUIEditorMaster::addSlave (GUIEditorSlave* slave, ParameterBinder* slaveBinder)
{
    // The slave's previous binder is replaced by slaveBinder.
    slave->owner = this;
    slave->setBinder (slaveBinder);
    slaves.add (slave);
}

void GUIEditorMaster::addSlaveWithTag (int slaveTag, GUIEditorSlave* slave, ParameterBinder* slaveBinder)
{
    slave->setTag (slaveTag);
    addSlave (slave, slaveBinder);
}

bool GUIEditorMaster::removeSlave (int slaveTag)
{
    GUIEditorSlave* const slave = takeSlave (slaveTag);
    // Deleting null does nothing, so a missing tag just answers false.
    delete slave;
    return slave != nullptr;
}

GUIEditorSlave* GUIEditorMaster::takeSlave (int slaveTag)
{
    for (int i = 0; i < slaves.getCount(); ++i)
        if (slaves[i]->getTag() == slaveTag)
            return slaves.Array<GUIEditorSlave*>::removeAt (i);
    return nullptr;
}

void GUIEditorMaster::clearSlaves()
{
    slaves.clear();
}

GUIEditorSlave* GUIEditorMaster::getSlave (int slaveTag) const
{
    for (int i = 0; i < slaves.getCount(); ++i)
        if (slaves[i]->getTag() == slaveTag)
            return slaves[i];
    return nullptr;
}

GUIEditorSlave* GUIEditorMaster::getSlaveByContainer (const ViewContainer* container) const
{
    for (int i = 0; i < slaves.getCount(); ++i)
        if (slaves[i]->area == container)
            return slaves[i];
    return nullptr;
}

void GUIEditorMaster::openSlaves (CViewContainer* container)
{
    for (int i = 0; i < slaves.getCount(); ++i)
        openSlave (slaves[i], container);
}

void GUIEditorMaster::openSlave (GUIEditorSlave* slave, CViewContainer* container)
{
    // Area in the container's coordinates, taken from the slave's bounds: a slave at (10, 20)
    // sized 100 by 50 gives (10, 20, 110, 70). The master listens to it, so its mouse reports come
    // here.
    auto* area = new ViewContainer (CRect (slave->getX(), slave->getY(), slave->getX() + slave->getWidth(),
                                           slave->getY() + slave->getHeight()),
                                    this);
    slave->area = area;
    // The area is attached before createContents, so the slave builds into a view already in the
    // tree.
    container->addView (area);
    slave->createContents();
    // Marked open only after its contents exist.
    slave->opened = true;
}

void GUIEditorMaster::closeSlaves()
{
    for (int i = 0; i < slaves.getCount(); ++i)
        slaves[i]->close();
}
