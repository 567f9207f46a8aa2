#pragma once

#include "containers/ObjectAllocator.h"
#include "containers/OwnedPointersArray.h"
#include "containers/PointersArray.h"
#include "editors/framework/ControlListener.h"
#include "foundation/data/Variant.h"
#include "framework/parameters/GenericParameter.h"
#include "framework/parameters/ParameterBinder.h"
#include "platform/gui/CControl.h"

class GUIEditorMaster;

namespace VSTGUI
{
class CNewFileSelector;
}

/**
    An editor that knows its controls by tag: one control slot and one parameter (0..1, "%.2f")
    per tag, filled by the concrete editor while it builds its views. The frame's view tree
    owns the controls; the editor only points at them while it is open.

    Every tag operation checks the tag against the control count: a tag outside it sets
    nothing and reads as 0 (or no parameter).
*/
class GUIEditor : public ControlListener
{
public:
    /** The name of the event an ended file selector raises (type fileSelectorEnded, the
        selector as payload, held by the event). */
    static const char eventName[];
    static constexpr int fileSelectorEnded = 3;
    using FileSelectorPayload = VSTGUI::SharedPointer<VSTGUI::CNewFileSelector>;

    /** The binder is borrowed. */
    GUIEditor (int controlCount, ParameterBinder* binder, int editorTag);
    ~GUIEditor() override = default;

    virtual void close();
    virtual void setControlValue (int tag, float value);
    virtual void setControlDefaultValue (int tag, float value);
    virtual float getControlValue (int tag);
    /** A change as if the user had made it: begin, change and end. */
    virtual void performEdit (int tag, float value);
    /** Empties every slot; the controls stay with the view tree. */
    virtual void clearControls();
    virtual void setControlValueAndNotify (int tag, float value);
    VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    virtual void idle();
    /** The tag's parameter holding the control's value; null for a tag outside the count. */
    virtual const GenericParameter<float>* getControlParameterValue (int tag);

    /** Puts a control in the slot of its tag while the editor builds its views. */
    void setControl (int tag, VSTGUI::CControl* control);
    VSTGUI::CControl* getControl (int tag) const    { return hasSlot (tag) ? controls[tag] : nullptr; }
    int getControlCount() const                     { return controls.getCount(); }
    bool hasSlot (int tag) const                    { return tag >= 0 && tag < controls.getCount(); }

    int getTag() const                              { return editorTag; }
    void setTag (int newTag)                        { editorTag = newTag; }
    ParameterBinder* getBinder() const              { return editorBinder; }
    void setBinder (ParameterBinder* newBinder)     { editorBinder = newBinder; }
    bool isOpen() const                             { return opened; }
    double getX() const                             { return boundsX; }
    double getY() const                             { return boundsY; }
    double getWidth() const                         { return boundsWidth; }
    double getHeight() const                        { return boundsHeight; }
    void setBounds (double left, double top, double newWidth, double newHeight);

protected:
    virtual void onClose() {}
    virtual void onIdle() {}
    virtual void onControlsCleared() {}
    virtual void onControlValueSet (int, float) {}
    virtual void onMetadataValueSet (const String&, const Variant&) {}

    bool opened = false;

private:
    friend class GUIEditorMaster;

    int editorTag;
    double boundsX = 0, boundsY = 0, boundsWidth = 0, boundsHeight = 0;
    PointersArray<VSTGUI::CControl> controls;
    OwnedPointersArray<GenericParameter<float>, ObjectAllocator> parameters;
    ParameterBinder* editorBinder;
};
