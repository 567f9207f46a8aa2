/*
 * Creates a drawing context over an ARGB32 image held in memory and can save that image as a PNG.
 * The surface is owned by this object and destroyed with it.
 */
#include "platform/gui/COffscreenContext.h"

#include <cairo.h>

namespace VSTGUI
{
COffscreenContext* COffscreenContext::create (const CPoint& size, double scaleFactor)
{
    // Rejects sizes that are not finite or not positive, and any side above 16384 pixels after
    // scaling.
    if (! size.isFinite() || ! std::isfinite (scaleFactor) || size.x <= 0 || size.y <= 0 || scaleFactor <= 0
        || size.x * scaleFactor > 16384 || size.y * scaleFactor > 16384)
        return nullptr;
    // Pixel sizes round up: 100.2 × 50 points at scale 1.5 gives 151 × 75 pixels.
    cairo_surface_t* image = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, int (std::ceil (size.x * scaleFactor)),
                                                         int (std::ceil (size.y * scaleFactor)));
    if (cairo_surface_status (image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy (image);
        return nullptr;
    }
    cairo_t* context = cairo_create (image);
    // The scale lets drawing use points while the image holds pixels.
    cairo_scale (context, scaleFactor, scaleFactor);
    auto* result = new COffscreenContext (context, image);
    // Releases the reference that cairo_create returned.
    cairo_destroy (context);
    return result;
}

COffscreenContext::COffscreenContext (cairo_t* context, cairo_surface_t* image)
    : CDrawContext (context), surface (image)
{
}

COffscreenContext::~COffscreenContext()
{
    cairo_surface_destroy (surface);
}

bool COffscreenContext::writePNG (const std::string& path)
{
    // Pending drawing is flushed to the surface before its pixels are written.
    cairo_surface_flush (surface);
    return cairo_surface_write_to_png (surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace VSTGUI
