#pragma once

#include "platform/gui/IPlatformFrame.h"

#include <cstdint>

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

namespace VSTGUI
{
class CFrame;
class X11Clipboard;
class X11ConnectionWatch;
class X11Keyboard;
class X11TextInput;

/**
    A frame's window: a child of the host's window on a display connection of our own, whose
    descriptor is watched by the host's run loop. It paints through the same cairo path as an
    offscreen image (into a back buffer that is then copied to the window) and turns X events
    into the frame's mouse, wheel and key entries. Keys are read through the X input method
    (X11TextInput) and the clipboards are served from this window (X11Clipboard). The window has
    the keyboard only while the frame asks for it (X11Keyboard): the host keeps its keys otherwise,
    and gets those the frame does not use.

    Every request we make ends with a round trip that checks it for errors, and a round trip
    reads the events that have arrived into Xlib's queue, where the descriptor no longer shows
    them. So a short timer drains that queue too, and paints what became invalid since.

    When the display connection breaks (the X server gone), the window leaves its frame, which
    stays closed, and goes away; the host's process goes on.
*/
class X11Frame : public IPlatformFrame, private IRunLoop::IEventHandler, private IRunLoop::ITimerHandler
{
public:
    /** Null when the display cannot be opened, the parent is not a window or the child fails. */
    static X11Frame* create (CFrame* frame, uintptr_t parentWindow, IRunLoop& runLoop);
    void close() override;
    void invalidRect (const CRect& rect) override;
    void setSize (const CRect& rect) override;
    void setClipboardText (ClipboardKind kind, const std::string& text) override;
    void requestClipboardText (ClipboardKind kind, std::function<void (const std::string&)> answer) override;
    void setKeyboardTaken (bool take) override;

    unsigned long getWindow() const     { return window; }

private:
    X11Frame (CFrame* frame, Display* display, IRunLoop& runLoop);
    ~X11Frame() override;
    bool createWindow (uintptr_t parent, int width, int height);
    void onEvent() override;
    void onTimer() override;
    void handleEvent (_XEvent& event);
    /** Whether the frame used the key. */
    bool handleKeyPress (_XEvent& event);
    void redraw();
    bool isLost() const;
    bool isViewable() const;

    CFrame* frame;
    Display* display;
    X11ConnectionWatch* connection;
    X11TextInput* textInput = nullptr;
    X11Clipboard* clipboard = nullptr;
    X11Keyboard* keyboard = nullptr;
    IRunLoop& runLoop;
    unsigned long window = 0;
    int width = 0, height = 0;
    cairo_surface_t* windowSurface = nullptr;
    CRect pendingRedraw;
    bool registered = false;
    bool timerRegistered = false;
    bool dispatching = false;
    bool closeRequested = false;
    unsigned long lastPressTime = 0;
    // The server time of the last input event: what a selection is owned or asked for from.
    unsigned long lastEventTime = 0;
    CPoint lastPressPoint;
    unsigned int lastPressButton = 0;
    // The buttons pressed in the window and not yet released (kLButton, ...).
    int32 pressedButtons = 0;
};

} // namespace VSTGUI
