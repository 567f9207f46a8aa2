/*
 * Builds Pango font descriptions from a family name, size and style, and lays text out through a
 * TextLayoutCache that each font creates on first use. Widths, caret offsets and layouts all come
 * from that cache. Ascent and descent come separately, from loading the family's own face once and
 * keeping the result, so vertical placement does not depend on which fallback faces a string
 * needs. A font whose size is not finite, not positive or too large has no layout: its widths are
 * 0, its carets are all 0 and its metrics are 0.
 */
#include "platform/gui/CFontDesc.h"

#include "platform/gui/TextLayoutCache.h"
#include "platform/gui/TextLayoutContext.h"
#include "platform/gui/UTF8Text.h"

#include <pango/pangocairo.h>

namespace VSTGUI
{
namespace
{
// Sizes are absolute: one Pango unit of the kit's context is one point.
PangoFontDescription* describe (const std::string& name, CCoord size, int32 style)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family (font, name.c_str());
    pango_font_description_set_absolute_size (font, size * PANGO_SCALE);
    // Bold and italic come from their style bits, and any other bits are ignored.
    pango_font_description_set_weight (font, (style & kBoldFace) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style (font, (style & kItalicFace) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return font;
}
}

CFontDesc::CFontDesc (const std::string& fontName, CCoord fontSize, int32 fontStyle)
    : name (fontName), size (fontSize), style (fontStyle)
{
}

CFontDesc::~CFontDesc() = default;

// A zero, negative or NaN size, or one above 16384 points, counts as no size.
bool CFontDesc::hasSize() const
{
    // Pango keeps sizes in integers of 1/1024 point.
    return std::isfinite (size) && size > 0 && size <= 16384;
}

TextLayoutCache& CFontDesc::layoutCache() const
{
    // The cache is made lazily from a temporary description, which is freed right after the cache
    // is made from it.
    if (layouts == nullptr)
    {
        PangoFontDescription* font = describe (name, size, style);
        layouts = std::make_unique<TextLayoutCache> (font);
        pango_font_description_free (font);
    }
    return *layouts;
}

PangoLayout* CFontDesc::getLayout (const std::string& text) const
{
    return hasSize() ? layoutCache().layoutFor (text) : nullptr;
}

std::vector<CCoord> CFontDesc::getCaretOffsets (const std::string& text) const
{
    // With no size, every caret sits at 0, one zero for each entry UTF8Text::characterStarts
    // returns.
    if (! hasSize())
        return std::vector<CCoord> (UTF8Text::characterStarts (text).size(), 0);
    return layoutCache().caretOffsets (text);
}

CCoord CFontDesc::getStringWidth (const std::string& text) const
{
    // Empty text skips layout and measures 0.
    PangoLayout* layout = text.empty() ? nullptr : getLayout (text);
    if (layout == nullptr)
        return 0;
    PangoRectangle logical;
    pango_layout_get_extents (layout, nullptr, &logical);
    return logical.width / double (PANGO_SCALE);
}

void CFontDesc::measureFace() const
{
    // An ascent of -1 means not yet measured. It is set to 0 before any early return, so a failed
    // measurement is not retried on every call.
    if (ascent >= 0)
        return;
    ascent = descent = 0;
    PangoContext* context = TextLayoutContext::get();
    if (! hasSize() || context == nullptr)
        return;
    PangoFontDescription* font = describe (name, size, style);
    PangoFont* face = pango_context_load_font (context, font);
    pango_font_description_free (font);
    if (face == nullptr)
        return;
    // Takes the metrics for the default language. Dividing the Pango units by PANGO_SCALE gives
    // points.
    PangoFontMetrics* metrics = pango_font_get_metrics (face, nullptr);
    ascent = pango_font_metrics_get_ascent (metrics) / double (PANGO_SCALE);
    descent = pango_font_metrics_get_descent (metrics) / double (PANGO_SCALE);
    pango_font_metrics_unref (metrics);
    g_object_unref (face);
}

CCoord CFontDesc::getAscent() const
{
    measureFace();
    return ascent;
}

CCoord CFontDesc::getDescent() const
{
    measureFace();
    return descent;
}

namespace
{
// Never released: the standard fonts live as long as the process.
CFontDesc systemFont ("Lucida Grande", 12);
CFontDesc normalFontVeryBig ("Arial", 18);
CFontDesc normalFontBig ("Arial", 14);
CFontDesc normalFont ("Arial", 12);
CFontDesc normalFontSmall ("Arial", 11);
CFontDesc normalFontSmaller ("Arial", 10);
CFontDesc normalFontVerySmall ("Arial", 9);
CFontDesc symbolFont ("Symbol", 12);
}

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;
const CFontRef kSymbolFont = &symbolFont;

} // namespace VSTGUI
