/*
 * Implements the drawing context on cairo and Pango. Each primitive first checks that its
 * coordinates are finite and starts a fresh cairo path. Just before filling or stroking, it
 * applies the context's own fields (antialiasing, colours, width, dash), so most settings never
 * carry over from an earlier primitive. Every colour passes through setSourceColor, which scales
 * its alpha by globalAlpha. Integral mode shapes the stroke geometry: strokeOffset shifts
 * odd-width lines by half a pixel, and drawRect insets its strokes by half the width.
 * saveGlobalState and restoreGlobalState push and pop cairo's stack together with a fixed array of
 * the context's fields, so they must be called in matching pairs.
 */
#include "platform/gui/CDrawContext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace VSTGUI
{
namespace
{
// drawEllipse passes a full turn of 2 * pi radians to cairo_arc.
constexpr double pi = 3.14159265358979323846;
}

// Takes its own reference on the cairo context, so the caller may drop its reference while this
// object still draws.
CDrawContext::CDrawContext (cairo_t* context) : cairo (cairo_reference (context))
{
}

CDrawContext::~CDrawContext()
{
    // Drops the reference taken in the constructor. cairo frees the context only when its last
    // reference goes.
    cairo_destroy (cairo);
}

void CDrawContext::setLineWidth (CCoord width)
{
    // NaN, infinities and negative widths are ignored and the previous width stays. A width of 0
    // is accepted, and then drawLine, drawRect and drawEllipse skip their strokes.
    if (std::isfinite (width) && width >= 0)
        lineWidth = width;
}

void CDrawContext::setGlobalAlpha (float alpha)
{
    // Clamped to the range 0 to 1: for example 1.5 becomes 1 and -0.2 becomes 0. A NaN leaves the
    // old value.
    if (std::isfinite (alpha))
        globalAlpha = std::fmin (1.0f, std::fmax (0.0f, alpha));
}

void CDrawContext::setSourceColor (const CColor& color)
{
    // CColor channels run from 0 to 255 and cairo takes 0 to 1. Alpha is also multiplied by
    // globalAlpha, so a colour with alpha 255 at global alpha 0.5 draws at 0.5.
    cairo_set_source_rgba (cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                           color.alpha / 255.0 * globalAlpha);
}

CCoord CDrawContext::strokeOffset() const
{
    // Non-integral mode draws at the coordinates as given, with no shift.
    if (! isIntegral())
        return 0;
    // A stroke centred on an integer coordinate would straddle two pixels. Odd rounded widths
    // therefore shift by half a pixel to cover whole pixels. Width 1 and width 3 give 0.5; width 2
    // gives 0, because each half already fills whole pixels.
    return std::fmod (std::round (lineWidth), 2.0) == 1.0 ? 0.5 : 0.0;
}

void CDrawContext::applyStroke()
{
    // Antialiasing follows the kAntiAliasing bit of drawMode. The default kAliasing turns it off,
    // which keeps integral strokes sharp.
    cairo_set_antialias (cairo, (drawMode & kAntiAliasing) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width (cairo, lineWidth);
    cairo_set_line_cap (cairo, CAIRO_LINE_CAP_BUTT);
    // A dashed line uses dashes three widths long. Any other non-solid style uses dashes one width
    // long. Because a single value is passed, the on and off lengths are equal.
    const double dash = lineStyle == CLineStyle::kDashed ? 3 * lineWidth : lineWidth;
    if (lineStyle == CLineStyle::kSolid)
        cairo_set_dash (cairo, nullptr, 0, 0);
    else
        cairo_set_dash (cairo, &dash, 1, 0);
    // Strokes are drawn in frameColor; fills use fillColor.
    setSourceColor (frameColor);
}

void CDrawContext::drawLine (const CPoint& start, const CPoint& end)
{
    // A zero width would draw nothing, and a non-finite point would put cairo into its error
    // state.
    if (! start.isFinite() || ! end.isFinite() || lineWidth <= 0)
        return;
    // Both ends get the same shift. For example, a 1-wide line from (0, 3) to (10, 3) is drawn at
    // y = 3.5 and covers pixel row 3 exactly.
    const CCoord o = strokeOffset();
    cairo_new_path (cairo);
    cairo_move_to (cairo, start.x + o, start.y + o);
    cairo_line_to (cairo, end.x + o, end.y + o);
    applyStroke();
    cairo_stroke (cairo);
}

void CDrawContext::drawRect (const CRect& rect, CDrawStyle style)
{
    if (! rect.isFinite())
        return;
    cairo_new_path (cairo);
    // Any style other than kDrawStroked fills, and any style other than kDrawFilled strokes.
    if (style != kDrawStroked)
    {
        cairo_set_antialias (cairo, (drawMode & kAntiAliasing) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_rectangle (cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        setSourceColor (fillColor);
        // cairo_fill consumes the path, so the stroke below starts from a new rectangle.
        cairo_fill (cairo);
    }
    if (style != kDrawFilled && lineWidth > 0)
    {
        // Integral strokes lie inside the rectangle's own pixels.
        const CCoord inset = isIntegral() ? lineWidth / 2 : 0;
        // For a 10 by 10 rectangle at the origin with width 2, the stroke path runs from 1,1 to
        // 9,9. Its 2-point band then covers pixels 0 to 1 and 8 to 9 on each side.
        cairo_rectangle (cairo, rect.left + inset, rect.top + inset,
                         rect.getWidth() - 2 * inset, rect.getHeight() - 2 * inset);
        applyStroke();
        cairo_stroke (cairo);
    }
}

void CDrawContext::drawEllipse (const CRect& rect, CDrawStyle style)
{
    // An empty or inverted rectangle has no ellipse to draw and would give the scale below a zero
    // or negative factor.
    if (! rect.isFinite() || rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    cairo_new_path (cairo);
    // The unit circle is built under a scaled transform, which is restored before stroking. The
    // path keeps the ellipse shape, while the line width stays in unscaled points.
    cairo_save (cairo);
    cairo_translate (cairo, rect.left + rect.getWidth() / 2, rect.top + rect.getHeight() / 2);
    cairo_scale (cairo, rect.getWidth() / 2, rect.getHeight() / 2);
    cairo_arc (cairo, 0, 0, 1, 0, 2 * pi);
    cairo_restore (cairo);
    if (style != kDrawStroked)
    {
        cairo_set_antialias (cairo, (drawMode & kAntiAliasing) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        setSourceColor (fillColor);
        // A plain fill consumes the path. When a stroke follows, fill_preserve keeps the path for
        // it.
        if (style == kDrawFilled)
            cairo_fill (cairo);
        else
            cairo_fill_preserve (cairo);
    }
    if (style != kDrawFilled && lineWidth > 0)
    {
        applyStroke();
        cairo_stroke (cairo);
    }
    // Clears any path left when no stroke ran, for example a stroked ellipse with width 0, so the
    // next primitive starts empty.
    cairo_new_path (cairo);
}

void CDrawContext::drawString (const std::string& text, const CRect& rect, CHoriTxtAlign align)
{
    // A missing font, empty text or non-finite rectangle gives no layout. Only the layout's first
    // line is ever drawn.
    PangoLayout* layout = font != nullptr && ! text.empty() && rect.isFinite() ? font->getLayout (text) : nullptr;
    PangoLayoutLine* line = layout != nullptr ? pango_layout_get_line_readonly (layout, 0) : nullptr;
    if (line == nullptr)
        return;
    PangoRectangle logical;
    pango_layout_get_extents (layout, nullptr, &logical);
    // Pango extents are in Pango units, and dividing by PANGO_SCALE gives points.
    const CCoord width = logical.width / double (PANGO_SCALE);
    CCoord x = rect.left;
    // In a rectangle 100 wide starting at 0, text 40 wide starts at x = 30 when centred and at x =
    // 60 when right-aligned.
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - width) / 2;
    else if (align == kRightText)
        x = rect.right - width;
    // The baseline comes from the family's own face, so that a line keeps its place whichever
    // fallback fonts its characters need.
    const CCoord baseline = rect.top + rect.getHeight() / 2 + (font->getAscent() - font->getDescent()) / 2;
    cairo_new_path (cairo);
    setSourceColor (fontColor);
    // Pango draws a layout line with its baseline at the current point. Rounding to whole points
    // keeps the glyphs on the pixel grid.
    cairo_move_to (cairo, std::round (x), std::round (baseline));
    pango_cairo_show_layout_line (cairo, line);
    cairo_new_path (cairo);
}

CCoord CDrawContext::getStringWidth (const std::string& text) const
{
    // Measures through the font alone and gives 0 when no font is set.
    return font ? font->getStringWidth (text) : 0;
}

void CDrawContext::drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    IPlatformBitmap* pixels = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (pixels == nullptr || ! dest.isFinite() || ! offset.isFinite() || ! std::isfinite (alpha))
        return;
    // The surface holds scaleFactor pixels per point, and scaling by its inverse maps it to
    // points: a 200-pixel-wide surface at scale 2 covers 100 points.
    const double scale = pixels->getScaleFactor();
    cairo_save (cairo);
    cairo_new_path (cairo);
    cairo_rectangle (cairo, dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip (cairo);
    // The bitmap point at offset lands on dest's top-left corner, and the clip above keeps the
    // rest of the bitmap out.
    cairo_translate (cairo, dest.left - offset.x, dest.top - offset.y);
    cairo_scale (cairo, 1 / scale, 1 / scale);
    cairo_set_source_surface (cairo, pixels->getSurface(), 0, 0);
    cairo_pattern_set_filter (cairo_get_source (cairo), CAIRO_FILTER_GOOD);
    // The call's alpha is multiplied by globalAlpha. The surrounding save and restore undo the
    // clip, the transform and the source.
    cairo_paint_with_alpha (cairo, double (alpha) * globalAlpha);
    cairo_restore (cairo);
}

void CDrawContext::fillLinearGradient (CGradient* gradient, const CRect& rect, const CPoint& start, const CPoint& end)
{
    if (gradient == nullptr || ! rect.isFinite() || ! start.isFinite() || ! end.isFinite())
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear (start.x, start.y, end.x, end.y);
    // Only two stops are used, the start and the end. A non-finite stop offset falls back to 0.
    for (int stop = 0; stop < 2; ++stop)
    {
        const CColor& c = stop == 0 ? gradient->getStartColor() : gradient->getEndColor();
        const double offset = stop == 0 ? gradient->getStartStop() : gradient->getEndStop();
        cairo_pattern_add_color_stop_rgba (pattern, std::isfinite (offset) ? offset : 0, c.red / 255.0,
                                           c.green / 255.0, c.blue / 255.0, c.alpha / 255.0 * globalAlpha);
    }
    cairo_new_path (cairo);
    cairo_rectangle (cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_set_source (cairo, pattern);
    cairo_fill (cairo);
    // cairo_set_source holds its own reference to the pattern, so this one can be dropped after
    // the fill.
    cairo_pattern_destroy (pattern);
}

void CDrawContext::saveGlobalState()
{
    // cairo's state (transform and clip) is pushed on every call. Only the first 32 nested saves
    // also record the context's fields; deeper saves are just counted, so restores stay paired
    // with cairo's stack.
    cairo_save (cairo);
    if (savedCount < int32 (std::size (savedStates)))
        savedStates[savedCount] = { frameColor, fillColor, fontColor, font, lineWidth, lineStyle, drawMode, globalAlpha };
    ++savedCount;
}

void CDrawContext::restoreGlobalState()
{
    // An unmatched restore is ignored and does not pop cairo's stack below its first level.
    if (savedCount == 0)
        return;
    cairo_restore (cairo);
    --savedCount;
    // Levels beyond the array restore only cairo's state. The context's fields keep whatever was
    // set inside those levels.
    if (savedCount < int32 (std::size (savedStates)))
    {
        const State& s = savedStates[savedCount];
        frameColor = s.frameColor;
        fillColor = s.fillColor;
        fontColor = s.fontColor;
        font = s.font;
        lineWidth = s.lineWidth;
        lineStyle = s.lineStyle;
        drawMode = s.drawMode;
        globalAlpha = s.globalAlpha;
    }
}

void CDrawContext::translate (CCoord dx, CCoord dy)
{
    // A non-finite offset is ignored, so cairo's transform never leaves its valid state.
    if (std::isfinite (dx) && std::isfinite (dy))
        cairo_translate (cairo, dx, dy);
}

void CDrawContext::clipRect (const CRect& rect)
{
    if (! rect.isFinite())
        return;
    cairo_new_path (cairo);
    cairo_rectangle (cairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    // cairo_clip intersects with the current clip and clears the path, so the clip only narrows
    // until a restore.
    cairo_clip (cairo);
}

} // namespace VSTGUI
