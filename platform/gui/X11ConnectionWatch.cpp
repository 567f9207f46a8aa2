#include "platform/gui/X11ConnectionWatch.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace VSTGUI
{
namespace
{
// Xlib's I/O error handler is process-wide: ours is installed while any connection is watched.
std::vector<Display*> watchedDisplays;
XIOErrorHandler replacedHandler = nullptr;

bool isWatched (Display* display)
{
    return std::find (watchedDisplays.begin(), watchedDisplays.end(), display) != watchedDisplays.end();
}

int ioErrorHandler (Display* display)
{
    // Returning lets Xlib go on to the connection's own exit handler.
    if (isWatched (display) || replacedHandler == nullptr)
        return 0;
    return replacedHandler (display);
}
}

X11ConnectionWatch::X11ConnectionWatch (Display* connection) : display (connection)
{
    if (watchedDisplays.empty())
        replacedHandler = XSetIOErrorHandler (ioErrorHandler);
    watchedDisplays.push_back (display);
    XSetIOErrorExitHandler (display, connectionLost, this);
}

X11ConnectionWatch::~X11ConnectionWatch()
{
    watchedDisplays.erase (std::remove (watchedDisplays.begin(), watchedDisplays.end(), display), watchedDisplays.end());
    if (! watchedDisplays.empty())
        return;
    // A handler that someone installed after ours is theirs to keep.
    const XIOErrorHandler current = XSetIOErrorHandler (replacedHandler);
    if (current != ioErrorHandler)
        XSetIOErrorHandler (current);
    replacedHandler = nullptr;
}

void X11ConnectionWatch::connectionLost (Display*, void* watch)
{
    static_cast<X11ConnectionWatch*> (watch)->lost = true;
}

} // namespace VSTGUI
