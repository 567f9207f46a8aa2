#pragma once

#include "editors/product/VeltoEditor.h"

namespace VSTGUI
{
class CControl;
class CVerticalSlider;
}

/**
    The views of one slot of the open panel and the slot's current impulse-response file. The
    views belong to the frame's view tree; the pointers are valid only while the editor is open.
    Value boxes and knob labels go from left to right as placed for slot 0: gain (value box
    only), high pass, low pass, resonance, delay, panning.
*/
class VeltoEditor::SlotPanel
{
public:
    enum Kind { gain, highPass, lowPass, resonance, delay, panning, kindCount };
    static constexpr int knobCount = 5;

    /** The panning knob takes the mouse only in stereo (3); modes 0, 1, 2 and 4 dim it, any
        other mode leaves it as it is. */
    void setRoutingMode (int mode);
    /** Drops every view pointer; the file stays. */
    void forgetViews();
    /** Active: the view takes the mouse and is drawn opaque; inactive: it ignores the mouse and
        is drawn at alpha 0.4. */
    static void setActive (VSTGUI::CView* view, bool active);

    VSTGUI::CViewContainer* container = nullptr;
    File irFile;
    VSTGUI::CTextLabel* irLabel = nullptr;
    VSTGUI::CTextLabel* valueBoxes[kindCount] = {};
    VSTGUI::CTextLabel* knobLabels[knobCount] = {};
    VSTGUI::CVerticalSlider* fader = nullptr;
    /** The knob of kind k + 1 at index k. */
    VSTGUI::CControl* knobs[knobCount] = {};
};
