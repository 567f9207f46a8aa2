#pragma once

#include "platform/gui/CBaseObject.h"

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace VSTGUI
{
enum CTxtFace { kNormalFace = 0, kBoldFace = 1 << 1, kItalicFace = 1 << 2 };

/**
    A font by family name, size in points and style. Its face is found through fontconfig
    ("Arial" resolves to Liberation Sans on Debian) and rendered with fixed options, grey
    antialiasing and no hinting, so text looks and measures the same on every machine.
*/
class CFontDesc : public CBaseObject
{
public:
    CFontDesc (const std::string& name = "", CCoord size = 0, int32 style = kNormalFace);
    ~CFontDesc() override;

    const std::string& getName() const     { return name; }
    CCoord getSize() const                  { return size; }
    int32 getStyle() const                  { return style; }

    /** The width of UTF-8 text in points, 0 when the font cannot be found. */
    CCoord getStringWidth (const std::string& text) const;

    /** The font at its size with the kit's options; owned by this description. */
    cairo_scaled_font_t* getScaledFont() const;

private:
    std::string name;
    CCoord size;
    int32 style;
    mutable cairo_scaled_font_t* scaledFont = nullptr;
};

using CFontRef = CFontDesc*;

/** The kit's standard fonts. */
extern const CFontRef kSystemFont;          // "Lucida Grande" 12
extern const CFontRef kNormalFontVeryBig;   // Arial 18
extern const CFontRef kNormalFontBig;       // Arial 14
extern const CFontRef kNormalFont;          // Arial 12
extern const CFontRef kNormalFontSmall;     // Arial 11
extern const CFontRef kNormalFontSmaller;   // Arial 10
extern const CFontRef kNormalFontVerySmall; // Arial 9
extern const CFontRef kSymbolFont;          // "Symbol" 12

} // namespace VSTGUI
