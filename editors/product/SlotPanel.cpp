/*
 * Keeps a slot's views in step with the routing mode and drops their pointers when the panel
 * closes.
 */
#include "editors/product/SlotPanel.h"

#include "platform/gui/CControl.h"
#include "platform/gui/CVerticalSlider.h"

void VeltoEditor::SlotPanel::setActive (VSTGUI::CView* view, bool active)
{
    if (view == nullptr)
        return;
    view->setMouseEnabled (active);
    view->setAlphaValue (active ? 1.0f : 0.4f);
}

void VeltoEditor::SlotPanel::setRoutingMode (int mode)
{
    switch (mode)
    {
        // The panning knob sits at knobs[panning - 1], index 4; while it is null, setActive does
        // nothing.
        case 3: setActive (knobs[panning - 1], true); break;
        case 0: case 1: case 2: case 4: setActive (knobs[panning - 1], false); break;
        default: break;
    }
}

void VeltoEditor::SlotPanel::forgetViews()
{
    container = nullptr;
    irLabel = nullptr;
    fader = nullptr;
    for (auto& box : valueBoxes)
        box = nullptr;
    for (auto& label : knobLabels)
        label = nullptr;
    for (auto& knob : knobs)
        knob = nullptr;
}
