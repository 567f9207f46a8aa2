#include "platform/gui/TextLayoutContext.h"

#include "platform/system/ResidentLibrary.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <initializer_list>

namespace VSTGUI
{
namespace
{
// Runs on every font pattern after the machine's configuration: what it says about
// antialiasing and hinting gives way to the kit's fixed options.
void fixRendering (FcPattern* pattern, gpointer)
{
    for (const char* object : { FC_ANTIALIAS, FC_HINTING, FC_HINT_STYLE, FC_RGBA, FC_AUTOHINT })
        FcPatternDel (pattern, object);
    FcPatternAddBool (pattern, FC_ANTIALIAS, FcTrue);
    FcPatternAddBool (pattern, FC_HINTING, FcFalse);
    FcPatternAddInteger (pattern, FC_HINT_STYLE, FC_HINT_NONE);
    FcPatternAddInteger (pattern, FC_RGBA, FC_RGBA_NONE);
    FcPatternAddBool (pattern, FC_AUTOHINT, FcFalse);
}

cairo_font_options_t* createOptions()
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias (options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order (options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return options;
}

struct SharedContext
{
    SharedContext()
    {
        // Pango's object types stay registered with GObject, which is never unloaded, and its font
        // map starts fontconfig in a thread of its own: Pango must outlive an unloaded plug-in.
        ResidentLibrary::keep (reinterpret_cast<const void*> (&pango_layout_new));
        ResidentLibrary::keep (reinterpret_cast<const void*> (&pango_fc_font_map_set_default_substitute));
        ResidentLibrary::keep (reinterpret_cast<const void*> (&pango_cairo_font_map_new_for_font_type));
        PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type (CAIRO_FONT_TYPE_FT);
        if (fontMap == nullptr)
            return;
        pango_fc_font_map_set_default_substitute (PANGO_FC_FONT_MAP (fontMap), fixRendering, nullptr, nullptr);
        context = pango_font_map_create_context (fontMap);
        g_object_unref (fontMap);
        cairo_font_options_t* options = createOptions();
        pango_cairo_context_set_font_options (context, options);
        cairo_font_options_destroy (options);
        pango_context_set_round_glyph_positions (context, FALSE);
    }
    ~SharedContext()
    {
        if (context != nullptr)
            g_object_unref (context);
    }
    SharedContext (const SharedContext&) = delete;
    SharedContext& operator= (const SharedContext&) = delete;

    PangoContext* context = nullptr;
};
}

PangoContext* TextLayoutContext::get()
{
    static SharedContext shared;
    return shared.context;
}

} // namespace VSTGUI
