/*
 * Compares cairo images. pixelAt reads one pixel as plain colour. compareImages counts the pixels
 * whose raw premultiplied channels differ by more than a tolerance, and fails when they exceed a
 * share of the image. On failure it writes the actual image and a diff into gui-failures, named
 * after the comparison. compareWithReference loads the reference PNG from the test data folder and
 * hands on to compareImages.
 */
#include "support/ImageComparison.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace
{
// Largest difference per channel, out of 255, that still counts as equal.
constexpr int channelTolerance = 8;
constexpr double pixelFraction = 0.005;

uint32_t rawPixel (cairo_surface_t* image, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data (image);
    const int stride = cairo_image_surface_get_stride (image);
    return *reinterpret_cast<const uint32_t*> (data + y * stride + x * 4);
}

// Premultiplied ARGB to plain red, green, blue, alpha.
Pixel unpremultiply (uint32_t argb)
{
    Pixel p;
    p.alpha = int (argb >> 24);
    auto channel = [&] (int shift) {
        const int v = int ((argb >> shift) & 0xFF);
        // Rounds to nearest: alpha 128 with a stored 64 gives (16320 + 64) / 128 = 128. Fully
        // transparent pixels give 0.
        return p.alpha == 0 ? 0 : (v * 255 + p.alpha / 2) / p.alpha;
    };
    p.red = channel (16);
    p.green = channel (8);
    p.blue = channel (0);
    return p;
}
}

Pixel pixelAt (cairo_surface_t* image, int x, int y)
{
    // Flushes so that pending drawing is in the data before it is read.
    cairo_surface_flush (image);
    // Positions outside the image give -1 in all four fields.
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width (image) || y >= cairo_image_surface_get_height (image))
        return { -1, -1, -1, -1 };
    return unpremultiply (rawPixel (image, x, y));
}

std::ostream& operator<< (std::ostream& stream, const Pixel& p)
{
    return stream << "(" << p.red << ", " << p.green << ", " << p.blue << ", " << p.alpha << ")";
}

bool operator== (const Pixel& a, const Pixel& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

ImageComparison compareWithReference (cairo_surface_t* actual, const std::string& referenceName)
{
    const std::string referencePath = std::string (VELTO_TEST_DATA_DIR) + "/gui/" + referenceName + ".png";
    cairo_surface_t* reference = cairo_image_surface_create_from_png (referencePath.c_str());
    ImageComparison result = compareImages (actual, reference, referenceName);
    // A missing or unreadable PNG gives an error surface, which compareImages treats as a size
    // mismatch; the prefix names the path.
    if (cairo_surface_status (reference) != CAIRO_STATUS_SUCCESS)
        result.message = "reference " + referencePath + " missing; " + result.message;
    cairo_surface_destroy (reference);
    return result;
}

ImageComparison compareImages (cairo_surface_t* actual, cairo_surface_t* reference, const std::string& name)
{
    ImageComparison result;
    cairo_surface_flush (actual);
    cairo_surface_flush (reference);
    std::filesystem::create_directories ("gui-failures");
    const std::string actualPath = "gui-failures/" + name + ".actual.png";
    const std::string diffPath = "gui-failures/" + name + ".diff.png";

    const int width = cairo_image_surface_get_width (actual), height = cairo_image_surface_get_height (actual);
    // A reference in error or of another size fails at once, and only the actual image is written.
    if (cairo_surface_status (reference) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width (reference) != width
        || cairo_image_surface_get_height (reference) != height)
    {
        cairo_surface_write_to_png (actual, actualPath.c_str());
        result.message = "expected image of another size; actual written to " + actualPath;
        return result;
    }

    cairo_surface_t* diff = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* diffData = cairo_image_surface_get_data (diff);
    const int diffStride = cairo_image_surface_get_stride (diff);
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t a = rawPixel (actual, x, y), b = rawPixel (reference, x, y);
            int largest = 0;
            // All four bytes, alpha included, are compared as stored, still premultiplied.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max (largest, std::abs (int ((a >> shift) & 0xFF) - int ((b >> shift) & 0xFF)));
            worst = std::max (worst, largest);
            const bool differs = largest > channelTolerance;
            // In the diff, differing pixels become opaque red and the others stay opaque, taken
            // from the actual pixel.
            differing += differs ? 1 : 0;
            *reinterpret_cast<uint32_t*> (diffData + y * diffStride + x * 4) = differs ? 0xFFFF0000u : 0xFF000000u | ((a & 0xFEFEFE) >> 2);
        }
    cairo_surface_mark_dirty (diff);
    // Example: a 200 by 100 image allows long(0.005 * 20000) = 100 differing pixels.
    const long allowed = long (pixelFraction * width * height);
    result.matches = differing <= allowed;
    // Image files are written only on failure, so a passing test leaves none.
    if (! result.matches)
    {
        cairo_surface_write_to_png (actual, actualPath.c_str());
        cairo_surface_write_to_png (diff, diffPath.c_str());
        result.message = std::to_string (differing) + " pixels differ by more than " + std::to_string (channelTolerance)
                       + " (allowed " + std::to_string (allowed) + ", worst " + std::to_string (worst) + "); see "
                       + actualPath + " and " + diffPath;
    }
    cairo_surface_destroy (diff);
    return result;
}
