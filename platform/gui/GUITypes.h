#pragma once

#include <cmath>
#include <cstdint>

/**
    The plain value types of the GUI kit: coordinates, points, rectangles, colours and the small
    enumerations that views and the draw context share.

    Coordinates are doubles in points; y grows downwards. A rectangle is its left, top, right and
    bottom edges.
*/
namespace VSTGUI
{
using CCoord = double;
using int32 = int32_t;
using uint32 = uint32_t;

struct CPoint
{
    CCoord x = 0, y = 0;

    CPoint() = default;
    CPoint (CCoord px, CCoord py) : x (px), y (py) {}

    CPoint operator+ (const CPoint& other) const    { return { x + other.x, y + other.y }; }
    CPoint operator- (const CPoint& other) const    { return { x - other.x, y - other.y }; }
    CPoint& offset (CCoord dx, CCoord dy)           { x += dx; y += dy; return *this; }
    bool operator== (const CPoint& other) const     { return x == other.x && y == other.y; }
    bool isFinite() const                           { return std::isfinite (x) && std::isfinite (y); }
};

struct CRect
{
    CCoord left = 0, top = 0, right = 0, bottom = 0;

    CRect() = default;
    CRect (CCoord l, CCoord t, CCoord r, CCoord b) : left (l), top (t), right (r), bottom (b) {}
    CRect (const CPoint& origin, const CPoint& size)
        : left (origin.x), top (origin.y), right (origin.x + size.x), bottom (origin.y + size.y) {}

    CCoord getWidth() const     { return right - left; }
    CCoord getHeight() const    { return bottom - top; }
    CPoint getTopLeft() const   { return { left, top }; }
    CPoint getCenter() const    { return { (left + right) / 2, (top + bottom) / 2 }; }
    bool isEmpty() const        { return ! (right > left && bottom > top); }
    bool isFinite() const
    {
        return std::isfinite (left) && std::isfinite (top) && std::isfinite (right) && std::isfinite (bottom);
    }

    CRect& offset (CCoord dx, CCoord dy)    { left += dx; right += dx; top += dy; bottom += dy; return *this; }
    CRect& inset (CCoord dx, CCoord dy)     { left += dx; right -= dx; top += dy; bottom -= dy; return *this; }
    CRect& setWidth (CCoord width)          { right = left + width; return *this; }
    CRect& setHeight (CCoord height)        { bottom = top + height; return *this; }
    CRect& moveTo (CCoord x, CCoord y)      { return offset (x - left, y - top); }

    /** Left and top edges inclusive, right and bottom exclusive. */
    bool pointInside (const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool rectOverlap (const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    CRect& bound (const CRect& other);
    CRect& unite (const CRect& other);
    bool operator== (const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

inline CRect& CRect::bound (const CRect& other)
{
    left = std::fmax (left, other.left);
    top = std::fmax (top, other.top);
    right = std::fmin (right, other.right);
    bottom = std::fmin (bottom, other.bottom);
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return *this;
}

inline CRect& CRect::unite (const CRect& other)
{
    if (other.isEmpty()) return *this;
    if (isEmpty()) return *this = other;
    left = std::fmin (left, other.left);
    top = std::fmin (top, other.top);
    right = std::fmax (right, other.right);
    bottom = std::fmax (bottom, other.bottom);
    return *this;
}

/** Red, green, blue and alpha, 0 to 255 each. */
struct CColor
{
    uint8_t red = 255, green = 255, blue = 255, alpha = 255;

    constexpr CColor() = default;
    constexpr CColor (uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red (r), green (g), blue (b), alpha (a) {}
    constexpr bool operator== (const CColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

inline constexpr CColor kTransparentCColor (255, 255, 255, 0);
inline constexpr CColor kBlackCColor (0, 0, 0, 255);
inline constexpr CColor kWhiteCColor (255, 255, 255, 255);
inline constexpr CColor kGreyCColor (127, 127, 127, 255);
inline constexpr CColor kRedCColor (255, 0, 0, 255);
inline constexpr CColor kBlueCColor (0, 0, 255, 255);

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };

/** Draw modes: aliased on whole pixels by default; antialiasing and non-integral coordinates are flags. */
enum CDrawModeFlags : int32 { kAliasing = 0, kAntiAliasing = 1, kNonIntegralMode = 0xF000000 };

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

enum class CLineStyle { kSolid, kDashed, kDotted };

/** Mouse buttons and modifier keys of an event. */
enum CButton : int32
{
    kLButton = 1 << 1, kMButton = 1 << 2, kRButton = 1 << 3,
    kShift = 1 << 4, kControl = 1 << 5, kAlt = 1 << 6, kApple = 1 << 7,
    kDoubleClick = 1 << 8
};

struct CButtonState
{
    int32 state = 0;

    CButtonState (int32 s = 0) : state (s) {}
    bool isLeftButton() const       { return (state & kLButton) != 0; }
    bool isDoubleClick() const      { return (state & kDoubleClick) != 0; }
    bool operator& (int32 flag) const { return (state & flag) != 0; }
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents
};

enum CMouseWheelAxis { kMouseWheelAxisX = 0, kMouseWheelAxisY };

enum CMessageResult { kMessageUnknown = 0, kMessageNotified };

/** Keys that are not characters. */
enum VirtualKey : uint8_t
{
    VKEY_NONE = 0, VKEY_BACK, VKEY_TAB, VKEY_RETURN, VKEY_ESCAPE, VKEY_SPACE, VKEY_END, VKEY_HOME,
    VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_DELETE, VKEY_ENTER, VKEY_PAGEUP, VKEY_PAGEDOWN
};

/** The modifier keys held during a key press (VstKeyCode::modifier); Control is the command key. */
enum VstModifierKey : uint8_t { MODIFIER_SHIFT = 1 << 0, MODIFIER_ALTERNATE = 1 << 1, MODIFIER_CONTROL = 1 << 2 };

/** A key press: a Unicode character, or a virtual key when character is 0. */
struct VstKeyCode
{
    int32_t character = 0;
    uint8_t virt = VKEY_NONE;
    uint8_t modifier = 0;
};

} // namespace VSTGUI
