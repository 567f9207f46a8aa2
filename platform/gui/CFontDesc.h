#pragma once

#include "platform/gui/CBaseObject.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace VSTGUI
{
class TextLayoutCache;

enum CTxtFace { kNormalFace = 0, kBoldFace = 1 << 1, kItalicFace = 1 << 2 };

/**
    A font by family name, size in points and style, in which the kit lays text out with Pango
    (TextLayoutContext). fontconfig resolves the family ("Arial" is Liberation Sans on Debian)
    and supplies each character that face lacks from the next font that has it.
*/
class CFontDesc : public CBaseObject
{
public:
    CFontDesc (const std::string& name = "", CCoord size = 0, int32 style = kNormalFace);
    ~CFontDesc() override;

    const std::string& getName() const     { return name; }
    CCoord getSize() const                  { return size; }
    int32 getStyle() const                  { return style; }

    /** The width of UTF-8 text laid out on one line, in points; 0 when the font has no size. */
    CCoord getStringWidth (const std::string& text) const;

    /** Where the caret goes between the characters of text (UTF8Text's characters) laid out on
        one line: from 0 to its width, one more value than text has characters. One layout. */
    std::vector<CCoord> getCaretOffsets (const std::string& text) const;

    /** Text laid out on one line; owned by the font and valid until the font lays out other
        text; null when the font has no size. */
    PangoLayout* getLayout (const std::string& text) const;
    /** The ascent and descent of the family's own face in points, where lines place their baseline. */
    CCoord getAscent() const;
    CCoord getDescent() const;

private:
    bool hasSize() const;
    TextLayoutCache& layoutCache() const;
    void measureFace() const;

    std::string name;
    CCoord size;
    int32 style;
    mutable std::unique_ptr<TextLayoutCache> layouts;
    mutable CCoord ascent = -1, descent = 0;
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
