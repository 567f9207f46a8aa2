#include "platform/gui/CFontDesc.h"

#include "platform/gui/FontFaceCache.h"

#include <cairo.h>

namespace VSTGUI
{
CFontDesc::CFontDesc (const std::string& fontName, CCoord fontSize, int32 fontStyle)
    : name (fontName), size (fontSize), style (fontStyle)
{
}

CFontDesc::~CFontDesc()
{
    if (scaledFont != nullptr)
        cairo_scaled_font_destroy (scaledFont);
}

cairo_scaled_font_t* CFontDesc::getScaledFont() const
{
    if (scaledFont != nullptr || ! std::isfinite (size) || size <= 0)
        return scaledFont;
    cairo_font_face_t* face = FontFaceCache::faceFor (name, style);
    if (face == nullptr)
        return nullptr;
    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale (&fontMatrix, size, size);
    cairo_matrix_init_identity (&identity);
    cairo_font_options_t* options = FontFaceCache::createOptions();
    cairo_scaled_font_t* font = cairo_scaled_font_create (face, &fontMatrix, &identity, options);
    cairo_font_options_destroy (options);
    if (cairo_scaled_font_status (font) != CAIRO_STATUS_SUCCESS)
    {
        cairo_scaled_font_destroy (font);
        return nullptr;
    }
    scaledFont = font;
    return scaledFont;
}

CCoord CFontDesc::getStringWidth (const std::string& text) const
{
    cairo_scaled_font_t* font = getScaledFont();
    if (font == nullptr || text.empty())
        return 0;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents (font, text.c_str(), &extents);
    return extents.x_advance;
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
