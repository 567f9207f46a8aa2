/*
 * Shows the editor master on a host's X11 window as a VST3 view and passes the host's calls on to
 * it. Every use of the master goes through getMaster, which compares the registry serial taken at
 * construction, so a master its processor has withdrawn is never touched. attached makes the
 * run-loop wrapper, then opens the master and starts the idle timer with that loop current. detach
 * stops both with the same loop current and then drops it; it runs from removed, from a failed
 * attach and from the destructor. Each idle tick makes the controller's asked restarts before the
 * master's idle.
 */
#include "adapters/vst3/VST3PlugInWrapperEditor.h"

#include "adapters/vst3/VST3InstanceRegistry.h"
#include "adapters/vst3/VST3PlugInWrapperController.h"
#include "editors/framework/GUIEditorMaster.h"
#include "platform/gui/CFrame.h"
#include "platform/vst3/VST3KeyCodes.h"

#include <cstring>

using namespace Steinberg;

namespace
{
// A rectangle at the origin with the master's width and height; the constructor sets the view's
// rect to it, and onSize and checkSizeConstraint hold the host to it.
ViewRect sizeOf (const GUIEditorMaster* master)
{
    return ViewRect (0, 0, int32 (master->getWidth()), int32 (master->getHeight()));
}

// A host's key as the kit's; a key the kit has no name for stays a plain character, or none.
VSTGUI::VstKeyCode kitKey (char16 key, int16 keyCode, int16 modifiers)
{
    using namespace VST3KeyCodes;
    VSTGUI::VstKeyCode code;
    // Command and control both become the kit's control modifier: shift with command gives SHIFT |
    // CONTROL, and alternate alone gives ALTERNATE.
    code.modifier = uint8_t (((modifiers & shift) ? VSTGUI::MODIFIER_SHIFT : 0) | ((modifiers & alternate) ? VSTGUI::MODIFIER_ALTERNATE : 0)
                             | ((modifiers & (command | control)) ? VSTGUI::MODIFIER_CONTROL : 0));
    switch (keyCode)
    {
        case back: code.virt = VSTGUI::VKEY_BACK; break;
        case tab: code.virt = VSTGUI::VKEY_TAB; break;
        case returnKey: code.virt = VSTGUI::VKEY_RETURN; break;
        case escape: code.virt = VSTGUI::VKEY_ESCAPE; break;
        case space: code.virt = VSTGUI::VKEY_SPACE; break;
        case end: code.virt = VSTGUI::VKEY_END; break;
        case home: code.virt = VSTGUI::VKEY_HOME; break;
        case left: code.virt = VSTGUI::VKEY_LEFT; break;
        case up: code.virt = VSTGUI::VKEY_UP; break;
        case right: code.virt = VSTGUI::VKEY_RIGHT; break;
        case down: code.virt = VSTGUI::VKEY_DOWN; break;
        case pageUp: code.virt = VSTGUI::VKEY_PAGEUP; break;
        case pageDown: code.virt = VSTGUI::VKEY_PAGEDOWN; break;
        case enter: code.virt = VSTGUI::VKEY_ENTER; break;
        case deleteKey: code.virt = VSTGUI::VKEY_DELETE; break;
        // Only keyCode 0 with a key of 0x20 or above, outside 0xD800 to 0xDFFF, gives a character:
        // 'a' (0x61) does, but a control character or a lone surrogate half does not.
        default:
            // Another named key (a function key, ...) is nothing the kit knows; a character is.
            if (keyCode == 0 && key >= 0x20 && (key < 0xD800 || key > 0xDFFF))
                code.character = int32_t (key);
            break;
    }
    return code;
}
}

namespace VST3PlugInWrapper
{
// The master's serial is taken now; getMaster later compares the registry's current serial for the
// same address against it.
Editor::Editor (Controller* owner, GUIEditorMaster* editorMaster)
    : controller (owner),
      master (editorMaster),
      masterSerial (VST3InstanceRegistry::serialOf (VST3InstanceRegistry::editorKind, editorMaster))
{
    setRect (sizeOf (editorMaster));
}

Editor::~Editor()
{
    detach();
}

GUIEditorMaster* Editor::getMaster() const
{
    // A master that was withdrawn, or another one registered later at the same address with a new
    // serial, fails this test and gives null.
    if (master == nullptr || masterSerial == 0
        || VST3InstanceRegistry::serialOf (VST3InstanceRegistry::editorKind, master) != masterSerial)
        return nullptr;
    return master;
}

tresult PLUGIN_API Editor::isPlatformTypeSupported (FIDString type)
{
    // Every type is refused once the master is gone, so a host cannot attach a view whose master
    // has left.
    if (type == nullptr || getMaster() == nullptr)
        return kResultFalse;
    return std::strcmp (type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::attached (void* parent, FIDString type)
{
    if (parent == nullptr)
        return kInvalidArgument;
    // A view attaches once: a second attach, or one while a run loop is still kept, is refused
    // before anything opens.
    if (isAttached() || runLoop != nullptr || isPlatformTypeSupported (type) != kResultTrue)
        return kResultFalse;
    // Without the host's run loop the window would get no events and the master no idle.
    FUnknownPtr<Linux::IRunLoop> hostRunLoop (plugFrame);
    if (! hostRunLoop)
        return kResultFalse;
    runLoop = std::make_unique<VST3HostRunLoop> (*hostRunLoop);
    bool opened = false;
    {
        // The frame is opened and the timer started with this view's run loop current, the same
        // loop detach makes current to stop them.
        const VST3HostRunLoop::Scope current (runLoop.get());
        opened = open (parent);
        if (opened)
        {
            idleTimer = new VSTGUI::CVSTGUITimer (this, idlePeriod);
            opened = idleTimer->start();
        }
    }
    // A failed open or timer start leaves part of the setup; detach undoes it, and the base
    // attached is never called, so the view stays unattached.
    if (! opened)
    {
        detach();
        return kResultFalse;
    }
    return CPluginView::attached (parent, type);
}

tresult PLUGIN_API Editor::removed()
{
    if (! isAttached())
        return kResultFalse;
    // The window closes and the timer stops before the base forgets the parent.
    detach();
    return CPluginView::removed();
}

tresult PLUGIN_API Editor::onSize (ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    // Only the current width and height are accepted; the position is not compared.
    return newSize->getWidth() == rect.getWidth() && newSize->getHeight() == rect.getHeight() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::checkSizeConstraint (ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    // The proposal is judged first, then rewritten to the set size from its own top-left:
    // 10,10,810,610 for a 640 by 480 view becomes 10,10,650,490 and gives kResultFalse.
    const bool fits = size->getWidth() == rect.getWidth() && size->getHeight() == rect.getHeight();
    size->right = size->left + rect.getWidth();
    size->bottom = size->top + rect.getHeight();
    return fits ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::CFrame* shown = isAttached() ? getFrame() : nullptr;
    VSTGUI::VstKeyCode code = kitKey (key, keyCode, modifiers);
    // A detached view, or a key kitKey could not map, leaves the key with the host.
    if (shown == nullptr || (code.virt == VSTGUI::VKEY_NONE && code.character == 0))
        return kResultFalse;
    const VST3HostRunLoop::Scope current (runLoop.get());
    return shown->platformOnKeyDown (code) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::onKeyUp (char16, int16, int16)
{
    return kResultFalse;
}

bool Editor::open (void* parent)
{
    GUIEditorMaster* current = getMaster();
    if (current == nullptr)
        return false;
    // A master another view has open refuses: its frame is not this view's.
    const bool opened = current->open (parent);
    // The frame is kept only when this call opened the master; detach closes only such a window.
    frame = opened ? current->getFrame() : nullptr;
    return opened;
}

void Editor::close()
{
    if (GUIEditorMaster* current = getMaster())
        current->close();
    // Cleared even when the master has gone, so detach will not close it again.
    frame = nullptr;
}

void Editor::stopIdleTimer()
{
    if (idleTimer == nullptr)
        return;
    // Stopped before this view's reference is released with forget; the null pointer makes a
    // second call do nothing.
    idleTimer->stop();
    idleTimer->forget();
    idleTimer = nullptr;
}

void Editor::detach()
{
    {
        const VST3HostRunLoop::Scope current (runLoop.get());
        stopIdleTimer();
        // Only a window this view opened: a master open in another view stays so.
        if (frame != nullptr)
            close();
    }
    // The loop is dropped only after the Scope that names it has ended.
    runLoop.reset();
}

VSTGUI::CMessageResult Editor::notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
    GUIEditorMaster* current = getMaster();
    if (message == VSTGUI::kMsgTimer)
    {
        // Between host calls, on the host's run loop: a change the editor made is told now.
        controller->makeAskedRestarts();
        if (current != nullptr)
            current->idle();
        else
        {
            // The processor took the master with it: it closed the window, the timer goes too.
            stopIdleTimer();
            frame = nullptr;
        }
        return VSTGUI::kMessageNotified;
    }
    // Other messages go to the master while it lives; without it they are unknown.
    return current != nullptr ? current->notify (sender, message) : VSTGUI::kMessageUnknown;
}

bool Editor::beginEdit (VSTGUI::int32 index)
{
    GUIEditorMaster* current = getMaster();
    // False once the master is gone; otherwise the master's VSTGUIEditorInterface side answers.
    return current != nullptr && static_cast<VSTGUI::VSTGUIEditorInterface*> (current)->beginEdit (index);
}

bool Editor::endEdit (VSTGUI::int32 index)
{
    GUIEditorMaster* current = getMaster();
    return current != nullptr && static_cast<VSTGUI::VSTGUIEditorInterface*> (current)->endEdit (index);
}

VSTGUI::CFrame* Editor::getFrame() const
{
    GUIEditorMaster* current = getMaster();
    // The master's frame rather than the kept frame, so onKeyDown finds none once the master is
    // gone.
    return current != nullptr ? current->getFrame() : nullptr;
}
}
