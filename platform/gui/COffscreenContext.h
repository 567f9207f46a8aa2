#pragma once

#include "platform/gui/CDrawContext.h"

namespace VSTGUI
{
/** A draw context on an image in memory, of a size in points and a scale in pixels per point. */
class COffscreenContext : public CDrawContext
{
public:
    /** Null when the size is not positive and finite or the image cannot be made. */
    static COffscreenContext* create (const CPoint& size, double scaleFactor = 1.0);
    ~COffscreenContext() override;

    /** Writes the image as a PNG; false when it cannot. */
    bool writePNG (const std::string& path);
    cairo_surface_t* getSurface() const     { return surface; }

private:
    COffscreenContext (cairo_t* context, cairo_surface_t* image);

    cairo_surface_t* surface;
};

} // namespace VSTGUI
