#pragma once

typedef struct _XDisplay Display;

namespace VSTGUI
{
/**
    Keeps a broken connection of ours (the X server gone) from ending the host's process. Xlib
    hands a fatal I/O error first to the process's I/O error handler, then to the connection's
    exit handler, and both defaults exit. While a connection is watched, our handler answers for
    it (passing any other connection on to the handler it replaced) and the connection's exit
    handler only marks it lost: the Xlib call returns, every later one on that connection does
    nothing, and the owner closes its window instead. Main thread only, like all our X calls.
*/
class X11ConnectionWatch
{
public:
    explicit X11ConnectionWatch (Display* display);
    ~X11ConnectionWatch();
    X11ConnectionWatch (const X11ConnectionWatch&) = delete;
    X11ConnectionWatch& operator= (const X11ConnectionWatch&) = delete;

    bool isLost() const     { return lost; }

private:
    static void connectionLost (Display* display, void* watch);

    Display* display;
    bool lost = false;
};

} // namespace VSTGUI
