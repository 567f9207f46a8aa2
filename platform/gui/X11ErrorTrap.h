#pragma once

typedef struct _XDisplay Display;

namespace VSTGUI
{
/**
    Catches the X errors of our own display connection for as long as it lives, and puts the
    host's handler back afterwards. Xlib's default handler exits the process, so none of our
    requests may run without a trap; errors on the host's own connections still go to the host's
    handler.
*/
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap (Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap (const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;

    /** Waits for the server to answer every request so far; true when none of them failed. */
    bool sync();
    bool hadError() const;
};

} // namespace VSTGUI
