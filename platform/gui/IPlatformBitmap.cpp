#include "platform/gui/IPlatformBitmap.h"

#include <cairo.h>

namespace VSTGUI
{
IPlatformBitmap* IPlatformBitmap::createFromPNG (const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png (path.c_str());
    if (cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS
        || cairo_image_surface_get_width (surface) <= 0 || cairo_image_surface_get_height (surface) <= 0)
    {
        cairo_surface_destroy (surface);
        return nullptr;
    }
    return new IPlatformBitmap (surface);
}

IPlatformBitmap::~IPlatformBitmap()
{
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
