#pragma once

#include <string>

typedef struct _XDisplay Display;
typedef struct _XIM* XIM;
typedef struct _XIC* XIC;
union _XEvent;

namespace VSTGUI
{
/**
    Turns a window's key presses into the text they type, through the locale's X input method:
    dead keys and compose sequences ("´" then "e", Compose " u) give "é" and "ü", and an input
    method server named by the desktop (XMODIFIERS) takes part as it would in any X application.
    Without an input method (a locale Xlib does not know) the key symbol alone decides.
*/
class X11TextInput
{
public:
    X11TextInput (Display* display, unsigned long window);
    ~X11TextInput();
    X11TextInput (const X11TextInput&) = delete;
    X11TextInput& operator= (const X11TextInput&) = delete;

    /** The events the input method needs besides the window's own (key releases for some). */
    long eventMask() const;
    /** True when the input method took the event (a dead key waiting for the next one). */
    bool filter (_XEvent& event);
    void focusIn();
    void focusOut();
    /** The UTF-8 text a key press types (may be empty) and its key symbol (0 when none). */
    std::string lookup (_XEvent& keyPress, unsigned long& symbol);

private:
    XIM method = nullptr;
    XIC context = nullptr;
};

} // namespace VSTGUI
