/*
 * Nested traps share one module-wide state: only the outermost installs trapHandler and records
 * its display, while inner ones just count. Errors on that display set errorSeen; errors on any
 * other display go to the handler that was replaced. The outermost destructor syncs first, so
 * errors still in flight are caught before the previous handler returns.
 */
#include "platform/gui/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace VSTGUI
{
namespace
{
// One trap at a time, on the main thread: Xlib's handler is process-wide.
Display* trappedDisplay = nullptr;
int trapDepth = 0;
bool errorSeen = false;
XErrorHandler hostHandler = nullptr;

int trapHandler (Display* display, XErrorEvent* event)
{
    if (display == trappedDisplay)
    {
        errorSeen = true;
        return 0;
    }
    return hostHandler != nullptr ? hostHandler (display, event) : 0;
}
}

X11ErrorTrap::X11ErrorTrap (Display* display)
{
    // A display passed to an inner trap is ignored; the outermost trap's display stays trapped.
    if (trapDepth++ == 0)
    {
        trappedDisplay = display;
        errorSeen = false;
        hostHandler = XSetErrorHandler (trapHandler);
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (--trapDepth == 0)
    {
        XSync (trappedDisplay, False);
        XSetErrorHandler (hostHandler);
        hostHandler = nullptr;
        trappedDisplay = nullptr;
    }
}

bool X11ErrorTrap::sync()
{
    XSync (trappedDisplay, False);
    return ! errorSeen;
}

bool X11ErrorTrap::hadError() const
{
    return errorSeen;
}

} // namespace VSTGUI
