#pragma once

#include "platform/gui/GUITypes.h"

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace VSTGUI
{
/**
    Resolves font family names to cairo faces through fontconfig, once per name and style, and
    holds the kit's fixed rendering options. Main thread only, like the whole kit.
*/
class FontFaceCache
{
public:
    /** The face for a family and style, or null when fontconfig finds no font file. */
    static cairo_font_face_t* faceFor (const std::string& family, int32 style);

    /** Grey antialiasing, no hinting, unhinted metrics; the caller destroys the options. */
    static cairo_font_options_t* createOptions();
};

} // namespace VSTGUI
