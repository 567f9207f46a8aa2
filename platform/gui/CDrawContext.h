#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CGradient.h"

#include <string>

typedef struct _cairo cairo_t;

namespace VSTGUI
{
/**
    Draws lines, rectangles, ellipses, strings, bitmaps and gradients on a cairo context. The
    same context type paints an offscreen image and a window, so both look the same.

    In the default integral mode strokes of odd width sit on pixel centres (a 1-point line at
    x = 3 fills pixel column 3) and nothing is antialiased but text; kNonIntegralMode takes
    coordinates as given. A primitive with a coordinate that is not finite is skipped, because
    cairo would fall into its error state and draw nothing more.
*/
class CDrawContext
{
public:
    /** Draws through the given context, which it references for its own life. */
    explicit CDrawContext (cairo_t* context);
    virtual ~CDrawContext();
    CDrawContext (const CDrawContext&) = delete;
    CDrawContext& operator= (const CDrawContext&) = delete;

    void setFrameColor (const CColor& color)    { frameColor = color; }
    void setFillColor (const CColor& color)     { fillColor = color; }
    void setFontColor (const CColor& color)     { fontColor = color; }
    void setFont (CFontRef newFont)             { font = newFont; }
    void setLineWidth (CCoord width);
    void setLineStyle (CLineStyle style)        { lineStyle = style; }
    void setDrawMode (int32 mode)               { drawMode = mode; }
    /** Multiplies every colour's alpha; ignored unless finite. */
    void setGlobalAlpha (float alpha);

    const CColor& getFrameColor() const         { return frameColor; }
    const CColor& getFillColor() const          { return fillColor; }
    CCoord getLineWidth() const                 { return lineWidth; }
    int32 getDrawMode() const                   { return drawMode; }
    float getGlobalAlpha() const                { return globalAlpha; }

    void drawLine (const CPoint& start, const CPoint& end);
    void drawRect (const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse (const CRect& rect, CDrawStyle style = kDrawStroked);
    /** UTF-8 text laid out on one line in the current font (CFontDesc) and font colour,
        vertically centred in rect: its baseline is where the font's own face centres. Bytes
        that are not UTF-8 show as U+FFFD; control characters draw nothing. */
    void drawString (const std::string& text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    /** The width drawString lays text out to in the current font, in points. */
    CCoord getStringWidth (const std::string& text) const;
    /** The part of the bitmap that starts at offset (points), drawn into dest and clipped to it. */
    void drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset = {}, float alpha = 1.0f);
    void fillLinearGradient (CGradient* gradient, const CRect& rect, const CPoint& start, const CPoint& end);

    /** Saves the state (colours, widths, transform, clip) for a matching restoreGlobalState. */
    void saveGlobalState();
    void restoreGlobalState();
    /** Moves the origin, inside the saved state. */
    void translate (CCoord dx, CCoord dy);
    /** Narrows the clip to rect, inside the saved state. */
    void clipRect (const CRect& rect);

    cairo_t* getCairo() const                   { return cairo; }

private:
    void setSourceColor (const CColor& color);
    void applyStroke();
    bool isIntegral() const                     { return (drawMode & kNonIntegralMode) != kNonIntegralMode; }
    CCoord strokeOffset() const;

    struct State
    {
        CColor frameColor, fillColor, fontColor;
        CFontRef font;
        CCoord lineWidth;
        CLineStyle lineStyle;
        int32 drawMode;
        float globalAlpha;
    };

    cairo_t* cairo;
    CColor frameColor = kBlackCColor, fillColor = kWhiteCColor, fontColor = kWhiteCColor;
    CFontRef font = kSystemFont;
    CCoord lineWidth = 1;
    CLineStyle lineStyle = CLineStyle::kSolid;
    int32 drawMode = kAliasing;
    float globalAlpha = 1.0f;
    State savedStates[32];
    int32 savedCount = 0;
};

} // namespace VSTGUI
