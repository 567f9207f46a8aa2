#include "platform/gui/X11Keyboard.h"

#include "platform/gui/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace VSTGUI
{
X11Keyboard::X11Keyboard (Display* keyboardDisplay, unsigned long ownWindow, unsigned long parentWindow, long own, long keys)
    : display (keyboardDisplay), window (ownWindow), parent (parentWindow), ownEvents (own), keyEvents (keys)
{
}

void X11Keyboard::selectKeys (bool keys)
{
    XSelectInput (display, Window (window), keys ? ownEvents | keyEvents : ownEvents);
}

void X11Keyboard::take (unsigned long time)
{
    if (taken)
        return;
    X11ErrorTrap trap (display);
    Window focus = None;
    int revert = RevertToParent;
    XGetInputFocus (display, &focus, &revert);
    previousFocus = focus == Window (window) ? Window (parent) : focus;
    previousRevert = revert;
    selectKeys (true);
    XSetInputFocus (display, Window (window), RevertToParent, time);
    trap.sync();
    taken = true;
}

void X11Keyboard::giveBack (unsigned long time)
{
    if (! taken)
        return;
    taken = false;
    passedKeys.clear();
    X11ErrorTrap trap (display);
    selectKeys (false);
    Window focus = None;
    int focusRevert = 0;
    XGetInputFocus (display, &focus, &focusRevert);
    if (focus != Window (window))
        return;
    // The window that had the focus may have gone or been hidden since: then the host's window takes it.
    Window target = Window (previousFocus);
    int revert = previousRevert;
    XWindowAttributes attributes {};
    if (target != None && target != PointerRoot
        && (XGetWindowAttributes (display, target, &attributes) == 0 || attributes.map_state != IsViewable))
    {
        target = Window (parent);
        revert = RevertToParent;
    }
    XSetInputFocus (display, target, revert, time);
    trap.sync();
}

void X11Keyboard::focusOut (const XEvent& event)
{
    // A grab of the keyboard only lends the focus; a move to a window inside ours keeps it here.
    const bool moved = (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed)
                    && event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer;
    if (! taken || ! moved)
        return;
    taken = false;
    passedKeys.clear();
    X11ErrorTrap trap (display);
    selectKeys (false);
    trap.sync();
}

void X11Keyboard::send (XEvent& event, long mask)
{
    // Where the keys would have gone without us: the window we took the focus from, else the host's.
    const Window target = previousFocus != None && previousFocus != PointerRoot ? Window (previousFocus) : Window (parent);
    XEvent copy = event;
    copy.xkey.window = target;
    copy.xkey.subwindow = None;
    X11ErrorTrap trap (display);
    XSendEvent (display, target, True, mask, &copy);
    trap.sync();
}

void X11Keyboard::passOn (XEvent& keyPress)
{
    // Shift, Control and the like alone are nobody's key: the host reads them from the state of
    // the keys that follow. A key queued here before the keyboard went back goes on all the same.
    if (IsModifierKey (XLookupKeysym (&keyPress.xkey, 0)))
        return;
    send (keyPress, KeyPressMask);
    passedKeys.push_back (keyPress.xkey.keycode);
}

bool X11Keyboard::passOnRelease (XEvent& keyRelease)
{
    const auto passed = std::find (passedKeys.begin(), passedKeys.end(), keyRelease.xkey.keycode);
    if (passed == passedKeys.end())
        return false;
    passedKeys.erase (passed);
    send (keyRelease, KeyReleaseMask);
    return true;
}

} // namespace VSTGUI
