/*
 * Opens its own X display connection with a mapped top-level window, hands the window's id to a
 * plug-in as a pointer and lists its children. windowImage copies what a window shows into a cairo
 * image.
 */
#include "support/HostWindow.h"

#include <cairo.h>
#include <cstdint>

#include <X11/Xutil.h>

HostWindow::HostWindow (int width, int height)
{
    display = XOpenDisplay (nullptr);
    // Without a server, display stays null and window stays 0, which the destructor checks.
    if (display == nullptr)
        return;
    window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, unsigned (width), unsigned (height), 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

std::vector<Window> HostWindow::children() const
{
    Window root = 0, parentOfWindow = 0, *list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree (display, window, &root, &parentOfWindow, &list, &count) != 0)
        result.assign (list, list + count);
    if (list != nullptr)
        XFree (list);
    return result;
}

void* HostWindow::parent() const
{
    // The window id travels as the pointer-sized parent handle.
    return reinterpret_cast<void*> (uintptr_t (window));
}

cairo_surface_t* windowImage (Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage (display, window, 0, 0, unsigned (width), unsigned (height), AllPlanes, ZPixmap);
    cairo_surface_t* surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
    // A failed capture still returns the new surface, left as created.
    if (image == nullptr)
        return surface;
    unsigned char* data = cairo_image_surface_get_data (surface);
    const int stride = cairo_image_surface_get_stride (surface);
    // Only the low 24 bits of each X pixel are kept, with alpha forced to 255, so the image is
    // opaque and its premultiplied form equals the plain colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<uint32_t*> (data + y * stride + x * 4) = 0xFF000000u | uint32_t (XGetPixel (image, x, y) & 0xFFFFFF);
    // Tells cairo that its data was written directly.
    cairo_surface_mark_dirty (surface);
    XDestroyImage (image);
    return surface;
}
