#pragma once

typedef struct _PangoContext PangoContext;

namespace VSTGUI
{
/**
    The one Pango context the kit lays text out in: a fontconfig font map of the kit's own (a
    host that uses Pango keeps its default one to itself), one unit per point, grey antialiasing,
    no hinting and unrounded glyph positions, so text looks and measures the same on every
    machine whatever its fontconfig settings. Pango takes each character the first font lacks
    from the next font fontconfig lists for it, shapes the runs and orders right-to-left ones.
    Made on first use, kept for the life of the process; main thread only, like the whole kit.
*/
class TextLayoutContext
{
public:
    /** Null only when Pango cannot make a font map. */
    static PangoContext* get();
};

} // namespace VSTGUI
