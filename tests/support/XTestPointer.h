#pragma once

// After gtest in the tests that include this: Xlib's macros (None, Bool, Status) would change its code.
#include <X11/Xlib.h>

/**
    The X server's real pointer, moved and pressed through XTest as a user would, at points in a
    window's own coordinates. Each call reaches the server before it returns.
*/
class XTestPointer
{
public:
    XTestPointer (Display* pointerDisplay, Window pointerWindow) : display (pointerDisplay), window (pointerWindow) {}

    void moveTo (int x, int y);
    void press (unsigned button = 1);
    void release (unsigned button = 1);
    void click (int x, int y, unsigned button = 1);

private:
    Display* display;
    Window window;
};
