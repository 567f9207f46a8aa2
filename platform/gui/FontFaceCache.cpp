/*
 * Turns a family name with bold and italic into a cairo face through fontconfig, and caches each
 * result for the life of the process, null included. It also gives the fixed font options the kit
 * renders with. Each face is built from the matched file and index alone, with antialiasing on and
 * hinting off set in its pattern.
 */
#include "platform/gui/FontFaceCache.h"

#include "platform/gui/CFontDesc.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>

namespace VSTGUI
{
namespace
{
// The face of the file fontconfig picks, with the options that rendering must not take from the
// machine's configuration written into the pattern itself.
cairo_font_face_t* createFace (const std::string& family, int32 style)
{
    FcPattern* request = FcPatternCreate();
    FcPatternAddString (request, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.c_str()));
    // Only weight and slant are requested; the substitutions that follow fill in everything else.
    FcPatternAddInteger (request, FC_WEIGHT, (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (request, FC_SLANT, (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute (nullptr, request, FcMatchPattern);
    FcDefaultSubstitute (request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch (nullptr, request, &result);
    FcPatternDestroy (request);
    if (match == nullptr)
        return nullptr;

    FcChar8* file = nullptr;
    int index = 0;
    cairo_font_face_t* face = nullptr;
    // Without a file name no face is made; the match is still freed below.
    if (FcPatternGetString (match, FC_FILE, 0, &file) == FcResultMatch)
    {
        FcPatternGetInteger (match, FC_INDEX, 0, &index);
        FcPattern* fixed = FcPatternCreate();
        FcPatternAddString (fixed, FC_FILE, file);
        FcPatternAddInteger (fixed, FC_INDEX, index);
        FcPatternAddBool (fixed, FC_ANTIALIAS, FcTrue);
        FcPatternAddBool (fixed, FC_HINTING, FcFalse);
        FcPatternAddInteger (fixed, FC_HINT_STYLE, FC_HINT_NONE);
        FcPatternAddInteger (fixed, FC_RGBA, FC_RGBA_NONE);
        FcPatternAddBool (fixed, FC_AUTOHINT, FcFalse);
        face = cairo_ft_font_face_create_for_pattern (fixed);
        FcPatternDestroy (fixed);
        // A face in an error state is destroyed and null is returned in its place.
        if (cairo_font_face_status (face) != CAIRO_STATUS_SUCCESS)
        {
            cairo_font_face_destroy (face);
            face = nullptr;
        }
    }
    FcPatternDestroy (match);
    return face;
}
}

cairo_font_face_t* FontFaceCache::faceFor (const std::string& family, int32 style)
{
    // Faces stay for the life of the process and are let go at its end.
    struct Faces : std::map<std::pair<std::string, int32>, cairo_font_face_t*>
    {
        // Runs at static destruction and destroys each cached face; null entries are skipped.
        ~Faces()
        {
            for (auto& entry : *this)
                if (entry.second != nullptr)
                    cairo_font_face_destroy (entry.second);
        }
    };
    static Faces faces;
    // Only the bold and italic bits form the key, so styles that differ in any other bit share one
    // face.
    auto key = std::make_pair (family, style & (kBoldFace | kItalicFace));
    auto found = faces.find (key);
    if (found != faces.end())
        return found->second;
    cairo_font_face_t* face = createFace (family, key.second);
    // A null face is cached too, so a family with no font file is not looked up again.
    faces.emplace (key, face);
    return face;
}

cairo_font_options_t* FontFaceCache::createOptions()
{
    cairo_font_options_t* options = cairo_font_options_create();
    // These agree with the settings written into each face's pattern: antialiasing on, hinting
    // off, no subpixel order. Text then looks the same whatever the machine is configured to do.
    cairo_font_options_set_antialias (options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order (options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    return options;
}

} // namespace VSTGUI
