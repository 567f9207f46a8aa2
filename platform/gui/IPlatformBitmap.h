#pragma once

#include "platform/gui/CBaseObject.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
/**
    The pixels of a bitmap as a cairo image surface, with the scale factor that says how many
    pixels make one point (2 for double-resolution pictures). The pixels may be shared with other
    bitmaps of the same file (DecodedBitmaps) and are only read; the scale factor is this one's.
*/
class IPlatformBitmap : public CBaseObject
{
public:
    /** The picture of a PNG file; null when it is missing or not a readable PNG. */
    static IPlatformBitmap* createFromPNG (const std::string& path);
    ~IPlatformBitmap() override;

    CPoint getPixelSize() const;
    double getScaleFactor() const           { return scaleFactor; }
    /** Ignored unless finite and positive. */
    void setScaleFactor (double factor);
    cairo_surface_t* getSurface() const     { return surface; }

private:
    explicit IPlatformBitmap (cairo_surface_t* pixels) : surface (pixels) {}

    cairo_surface_t* surface;
    double scaleFactor = 1.0;
};

} // namespace VSTGUI
