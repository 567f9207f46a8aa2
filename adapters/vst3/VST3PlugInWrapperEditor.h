#pragma once

#include "adapters/vst3/VST3HostRunLoop.h"
#include "platform/gui/CBaseObject.h"
#include "platform/gui/CVSTGUITimer.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "public.sdk/source/common/pluginview.h"

#include <cstdint>
#include <memory>

class GUIEditorMaster;

namespace VST3PlugInWrapper
{
class Controller;

/**
    The editor view a VST3 host shows in its window: the application's editor master opened on
    the host's X11 window, driven by the host's run loop (the window's events, and a 50 ms timer
    for the master's idle work, on which the controller also makes the restarts asked for). The
    size is the master's and fixed.

    The master is borrowed from the application that the processor owns, and the processor may
    be released while the view is still attached. The processor then closes the master and
    withdraws it from VST3InstanceRegistry; the view follows the master only while that record
    stands, so later idle ticks, removed and release touch nothing that has gone.
*/
class Editor : public Steinberg::CPluginView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::CBaseObject
{
public:
    static constexpr VSTGUI::uint32 idlePeriod = 50;

    /** Both are borrowed; the controller is kept alive while the view lives. */
    Editor (Controller* controller, GUIEditorMaster* master);
    ~Editor() override;

    /** Only "X11EmbedWindowID": no other window type exists here, and a foreign handle must
        never reach X11. */
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    /** 2 for a null parent; 1 for a second attach, another window type, a plug frame without a
        run loop, a gone master or a window that cannot open (nothing is left open then). */
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    /** Closes the window; no handler or timer stays with the host. */
    Steinberg::tresult PLUGIN_API removed() override;
    /** The size is fixed: any other is refused. */
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;
    /** A key the host hands on (one that reached its own window): kResultTrue when the editor
        used it, kResultFalse for every other, which stays the host's. */
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    /** The editor acts on presses only: every release stays the host's. */
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;

    /** Opens the master on the parent window; whether its frame opened. */
    bool open (void* parent);
    void close();
    /** The timer's tick is the master's idle; any other message is the master's to answer. */
    VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    bool beginEdit (VSTGUI::int32 index) override;
    bool endEdit (VSTGUI::int32 index) override;
    VSTGUI::CFrame* getFrame() const override;

    /** The master while the application that owns it lives; null after. */
    GUIEditorMaster* getMaster() const;
    /** Handlers and timers of this view registered with the host now. */
    int hostRegistrationCount() const { return runLoop != nullptr ? runLoop->registrationCount() : 0; }

    OBJ_METHODS (Editor, CPluginView)
    REFCOUNT_METHODS (CPluginView)

private:
    Steinberg::IPtr<Controller> controller;
    GUIEditorMaster* master;
    uint64_t masterSerial;
    std::unique_ptr<VST3HostRunLoop> runLoop;
    VSTGUI::CVSTGUITimer* idleTimer = nullptr;

    void stopIdleTimer();
    /** Stops the timer, closes the master and drops every host registration. */
    void detach();
};
}
