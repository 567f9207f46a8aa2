/*
 * Wraps a cairo surface loaded by DecodedBitmaps, reports its size in pixels, releases the surface
 * reference on deletion and keeps a per-bitmap scale factor.
 */
#include "platform/gui/IPlatformBitmap.h"

#include "platform/gui/DecodedBitmaps.h"

#include <cairo.h>

namespace VSTGUI
{
IPlatformBitmap* IPlatformBitmap::createFromPNG (const std::string& path)
{
    cairo_surface_t* surface = DecodedBitmaps::load (path);
    return surface != nullptr ? new IPlatformBitmap (surface) : nullptr;
}

IPlatformBitmap::~IPlatformBitmap()
{
    // This drops only this bitmap's reference to the surface, so pixels that another bitmap of the
    // same file also holds stay alive.
    cairo_surface_destroy (surface);
}

CPoint IPlatformBitmap::getPixelSize() const
{
    return { double (cairo_image_surface_get_width (surface)), double (cairo_image_surface_get_height (surface)) };
}

void IPlatformBitmap::setScaleFactor (double factor)
{
    if (std::isfinite (factor) && factor > 0)
        scaleFactor = factor;
}

} // namespace VSTGUI
