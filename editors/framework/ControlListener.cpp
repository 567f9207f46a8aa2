/*
 * Turns the GUI kit's control callbacks into tag-based begin, change and end calls, and passes
 * view-container mouse reports on. Each public method only calls a protected hook that does
 * nothing by default. For example, valueChanged goes to valueChangedForTag and then to
 * onValueChanged. An override of a public method replaces its hook call unless it calls the base.
 */
#include "editors/framework/ControlListener.h"

#include "platform/gui/CControl.h"

#include <cmath>

void ControlListener::valueChanged (VSTGUI::CControl* control)
{
    float value = control->getValueNormalized();
    // A NaN or infinite control value becomes 0, so no non-finite value reaches the hooks through
    // this path.
    if (! std::isfinite (value))
        value = 0.0f;
    valueChangedForTag (control->getTag(), value);
}

void ControlListener::controlBeginEdit (VSTGUI::CControl* control)
{
    beginEdit (control->getTag());
}

void ControlListener::controlEndEdit (VSTGUI::CControl* control)
{
    endEdit (control->getTag());
}

bool ControlListener::beginEdit (int tag)
{
    onBeginEdit (tag);
    // Always true; the answer carries no success information here.
    return true;
}

bool ControlListener::endEdit (int tag)
{
    onEndEdit (tag);
    return true;
}

void ControlListener::valueChangedForTag (int tag, float value)
{
    onValueChanged (tag, value);
}

bool ControlListener::handleEvent (const Event& event, VSTGUI::CBaseObject*)
{
    // The sender is dropped; onEvent's answer says whether the event was handled.
    return onEvent (event);
}

void ControlListener::viewMouseDown (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onViewMouseDown (container, where, buttons);
}

void ControlListener::viewMouseUp (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onViewMouseUp (container, where, buttons);
}

void ControlListener::viewMouseMoved (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onViewMouseMoved (container, where, buttons);
}

void ControlListener::dragAreaMouseDown (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onDragAreaMouseDown (container, where, buttons);
}

void ControlListener::dragAreaMouseMoved (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onDragAreaMouseMoved (container, where, buttons);
}

void ControlListener::dragAreaMouseUp (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
{
    onDragAreaMouseUp (container, where, buttons);
}
