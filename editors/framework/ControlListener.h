#pragma once

#include "containers/Event.h"
#include "platform/gui/CBaseObject.h"
#include "platform/gui/IControlListener.h"

class ViewContainer;

/**
    The listener of every control an editor makes: turns the kit's control callbacks into
    tag-based begin, change and end operations, and receives the mouse reports of the editor's
    view containers. Each operation only calls its hook here; editors give them their effect.

    beginEdit and endEdit answer bool so that a master editor, which is also the frame's editor
    interface, can override them with one function.
*/
class ControlListener : public VSTGUI::IControlListener, public VSTGUI::CBaseObject
{
public:
    ControlListener() = default;
    ~ControlListener() override = default;

    void valueChanged (VSTGUI::CControl* control) override;
    void controlBeginEdit (VSTGUI::CControl* control) override;
    void controlEndEdit (VSTGUI::CControl* control) override;

    virtual bool beginEdit (int tag);
    virtual bool endEdit (int tag);
    virtual void valueChangedForTag (int tag, float value);
    virtual bool handleEvent (const Event& event, VSTGUI::CBaseObject* sender);

    virtual void viewMouseDown (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void viewMouseUp (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void viewMouseMoved (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void dragAreaMouseDown (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void dragAreaMouseMoved (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    virtual void dragAreaMouseUp (ViewContainer* container, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

protected:
    virtual void onValueChanged (int, float) {}
    virtual void onBeginEdit (int) {}
    virtual void onEndEdit (int) {}
    virtual bool onEvent (Event) { return false; }
    virtual void onViewMouseDown (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
    virtual void onViewMouseUp (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
    virtual void onViewMouseMoved (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
    virtual void onDragAreaMouseDown (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
    virtual void onDragAreaMouseMoved (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
    virtual void onDragAreaMouseUp (ViewContainer*, const VSTGUI::CPoint&, const VSTGUI::CButtonState&) {}
};
