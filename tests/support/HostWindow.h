#pragma once

#include <vector>

// After gtest in the tests that include this: Xlib's macros (None, Bool, Status) would change its code.
#include <X11/Xlib.h>

typedef struct _cairo_surface cairo_surface_t;

/**
    A host's side of an editor window: its own display connection and a mapped top-level window
    that it gives the plug-in as parent. display is null when no X server answers (the test
    script runs a private Xvfb, so DISPLAY is always set there).
*/
struct HostWindow
{
    HostWindow (int width, int height);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    std::vector<Window> children() const;
    void* parent() const;

    Display* display = nullptr;
    Window window = 0;
};

/** What a window shows now, as an opaque ARGB image the caller destroys. */
cairo_surface_t* windowImage (Display* display, Window window, int width, int height);
