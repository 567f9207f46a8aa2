/*
 * Finds the first character of a UTF-8 text that a font draws as its missing-glyph box. Each
 * character is drawn alone onto an offscreen canvas, and the canvas becomes an Ink: its dark
 * pixels and the rectangle around them. The inks of two reference code points act as the boxes. A
 * character counts as the box when its ink matches one in size and covers its outline; four-byte
 * characters are compared with the box beyond the basic plane.
 */
#include "support/MissingGlyphBox.h"

#include "platform/gui/COffscreenContext.h"

#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace VSTGUI;

namespace
{
constexpr int canvasWidth = 160, canvasHeight = 96;
constexpr CCoord drawingSize = 48;

/** Where a drawing is dark, and the rectangle around it. */
struct Ink
{
    std::vector<bool> dark = std::vector<bool> (canvasWidth * canvasHeight);
    // The bounds start inverted, so the first dark pixel sets all four of them, and right stays -1
    // when no pixel is dark, which any() tests.
    int left = canvasWidth, top = canvasHeight, right = -1, bottom = -1;

    bool any() const                { return right >= 0; }
    int width() const               { return right - left + 1; }
    int height() const              { return bottom - top + 1; }
    // Pixels off the canvas count as light, so neighbour checks at the edges need no bounds test.
    bool at (int x, int y) const    { return x >= 0 && y >= 0 && x < canvasWidth && y < canvasHeight && dark[size_t (y * canvasWidth + x)]; }
};

Ink inkOf (const std::string& character, CFontDesc& font)
{
    std::unique_ptr<COffscreenContext> context (COffscreenContext::create (CPoint (canvasWidth, canvasHeight)));
    const CRect canvas (0, 0, canvasWidth, canvasHeight);
    context->setFillColor (kWhiteCColor);
    context->drawRect (canvas, kDrawFilled);
    context->setFont (&font);
    context->setFontColor (kBlackCColor);
    context->drawString (character, canvas);
    cairo_surface_t* surface = context->getSurface();
    cairo_surface_flush (surface);
    const unsigned char* data = cairo_image_surface_get_data (surface);
    const int stride = cairo_image_surface_get_stride (surface);
    Ink ink;
    // Rows are addressed by stride. A pixel is dark when its second byte (green in Cairo's
    // little-endian ARGB layout) is below 128.
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x)
            if (data[y * stride + x * 4 + 1] < 128)
            {
                ink.dark[size_t (y * canvasWidth + x)] = true;
                ink.left = std::min (ink.left, x);
                ink.top = std::min (ink.top, y);
                ink.right = std::max (ink.right, x);
                ink.bottom = std::max (ink.bottom, y);
            }
    return ink;
}

// The glyph's ink, laid on the box's, is as large and covers the box's outline within a pixel.
bool isBox (const Ink& glyph, const Ink& box)
{
    // Each dimension may differ by two pixels. For example, a box 30 wide and 40 tall accepts
    // glyph ink 28 to 32 wide and 38 to 42 tall.
    if (! glyph.any() || std::abs (glyph.width() - box.width()) > 2 || std::abs (glyph.height() - box.height()) > 2)
        return false;
    int outline = 0, covered = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
        {
            const bool edge = box.at (x, y) && (x - box.left < 2 || box.right - x < 2 || y - box.top < 2 || box.bottom - y < 2);
            if (! edge)
                continue;
            ++outline;
            // The box pixel is aligned with the glyph's top-left corner. It counts as covered when
            // the glyph is dark there or one pixel up, down, left or right.
            const int gx = x - box.left + glyph.left, gy = y - box.top + glyph.top;
            covered += glyph.at (gx, gy) || glyph.at (gx - 1, gy) || glyph.at (gx + 1, gy) || glyph.at (gx, gy - 1) || glyph.at (gx, gy + 1);
        }
    // With integer division, 57 outline pixels need 51 covered.
    return outline > 0 && covered >= outline * 9 / 10;
}

size_t characterLength (unsigned char lead)
{
    // A continuation byte or ASCII gives 1.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
}

std::string firstMissingGlyph (const std::string& text, const std::string& family, int32 style)
{
    CFontDesc font (family, drawingSize, style);
    const Ink basicBox = inkOf ("\u0378", font), beyondBox = inkOf ("\U0010FFFD", font);
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = characterLength (static_cast<unsigned char> (text[i]));
        const std::string character = text.substr (i, length);
        if (isBox (inkOf (character, font), length == 4 ? beyondBox : basicBox))
            return character;
        i += length;
    }
    return "";
}
