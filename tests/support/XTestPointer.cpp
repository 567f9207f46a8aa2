/*
 * Moves and clicks the X server's pointer through XTest. Window coordinates are translated to root
 * coordinates, and each call syncs so the server has the event before it returns.
 */
#include "support/XTestPointer.h"

#include <X11/extensions/XTest.h>

void XTestPointer::moveTo (int x, int y)
{
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    // Screen -1 uses the pointer's current screen.
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XSync (display, False);
}

void XTestPointer::press (unsigned button)
{
    XTestFakeButtonEvent (display, button, True, CurrentTime);
    XSync (display, False);
}

void XTestPointer::release (unsigned button)
{
    XTestFakeButtonEvent (display, button, False, CurrentTime);
    XSync (display, False);
}

void XTestPointer::click (int x, int y, unsigned button)
{
    moveTo (x, y);
    press (button);
    release (button);
}
