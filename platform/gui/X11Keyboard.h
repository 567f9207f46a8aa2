#pragma once

#include <vector>

typedef struct _XDisplay Display;
union _XEvent;

namespace VSTGUI
{
/**
    The keyboard of a window embedded in a host's window. The window hears no keys at all until
    it takes the keyboard: then it holds the X focus and gets the key presses and releases, and
    when it gives the keyboard back the focus returns to the window that had it. While it holds
    the keyboard, a key the editor does not use is sent on to that window (the host's), release
    and all, so that the host's shortcuts keep working.

    The window's own events (mouse, exposure, focus, ...) are selected for it all along; the key
    events only while the keyboard is taken, so that otherwise keys pass to the host's window even
    with the pointer over ours.
*/
class X11Keyboard
{
public:
    /** keyEvents: the key events the window (and its input method) wants while it types. */
    X11Keyboard (Display* display, unsigned long window, unsigned long parent, long ownEvents, long keyEvents);

    /** Takes the X focus at time (a server time, or 0 for now), remembering who had it. */
    void take (unsigned long time);
    /** Gives the focus back to the window that had it, if the window still holds it. */
    void giveBack (unsigned long time);
    bool isTaken() const                { return taken; }
    /** The window's focus went elsewhere by the user's or the host's doing: nothing to give back. */
    void focusOut (const _XEvent& event);

    /** A key press the editor did not use, and later its release, go on to the window that had
        the keyboard (else the host's); a modifier key alone does not. */
    void passOn (_XEvent& keyPress);
    /** A key release: passed on when its press was; true when it was. */
    bool passOnRelease (_XEvent& keyRelease);

private:
    void selectKeys (bool keys);
    void send (_XEvent& event, long mask);

    Display* display;
    unsigned long window, parent;
    long ownEvents, keyEvents;
    bool taken = false;
    unsigned long previousFocus = 0;
    int previousRevert = 0;
    std::vector<unsigned int> passedKeys;
};

} // namespace VSTGUI
