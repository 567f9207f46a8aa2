#pragma once

#include "platform/gui/GUITypes.h"

namespace VSTGUI
{
class CControl;

/** Receives a control's value changes and the begin and end of its edits. */
class IControlListener
{
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged (CControl* control) = 0;
    /** 1 when the modifier click was handled. */
    virtual int32 controlModifierClicked (CControl*, CButtonState)  { return 0; }
    virtual void controlBeginEdit (CControl*) {}
    virtual void controlEndEdit (CControl*) {}
    virtual void controlTagWillChange (CControl*) {}
    virtual void controlTagDidChange (CControl*) {}
};

} // namespace VSTGUI
