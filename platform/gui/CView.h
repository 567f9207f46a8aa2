#pragma once

#include "platform/gui/CDrawContext.h"

#include <string>

namespace VSTGUI
{
class CFrame;
class CViewContainer;

/**
    A rectangle of the window that draws itself and may take mouse and key events. Its size and
    the points of its mouse events are in its parent container's coordinates. A container owns
    its views; a view is reference counted, so that an event dispatch can keep it alive while it
    is being removed.
*/
class CView : public CBaseObject
{
public:
    explicit CView (const CRect& size);
    ~CView() override;

    virtual void draw (CDrawContext* context);
    virtual void drawRect (CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons);
    /** The press this view handled will get no release (the window lost the pointer): whatever
        the press began ends here, without the release's effect. */
    virtual CMouseEventResult onMouseCancel();
    virtual bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons);
    /** 1 when handled, -1 when not. */
    virtual int32 onKeyDown (VstKeyCode& keyCode);

    /** Whether where (parent coordinates) lies in the mouseable area. */
    virtual bool hitTest (const CPoint& where, const CButtonState& buttons = -1);

    virtual void setViewSize (const CRect& rect, bool invalidate = true);
    const CRect& getViewSize() const                { return size; }
    CCoord getWidth() const                         { return size.getWidth(); }
    CCoord getHeight() const                        { return size.getHeight(); }
    virtual void setMouseableArea (const CRect& rect) { mouseableArea = rect; }
    const CRect& getMouseableArea() const           { return mouseableArea; }

    virtual void setVisible (bool state);
    bool isVisible() const                          { return visible && alphaValue > 0; }
    virtual void setMouseEnabled (bool state)       { mouseEnabled = state; }
    bool getMouseEnabled() const                    { return mouseEnabled; }
    virtual void setAlphaValue (float alpha);
    float getAlphaValue() const                     { return alphaValue; }
    void setWantsFocus (bool state)                 { wantsFocus = state; }
    bool getWantsFocus() const                      { return wantsFocus; }
    void setTooltipText (const char* text)          { tooltip = text ? text : ""; }
    const std::string& getTooltipText() const       { return tooltip; }

    /** The background bitmap, shared: the view takes a reference. */
    virtual void setBackground (CBitmap* bitmap);
    CBitmap* getBackground() const                  { return background; }

    virtual void setDirty (bool state = true);
    bool isDirty() const                            { return dirty; }
    /** Asks the frame to redraw this view. */
    virtual void invalid();

    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual bool attached (CView* parent);
    virtual bool removed (CView* parent);
    bool isAttached() const                         { return parentView != nullptr; }
    CFrame* getFrame() const                        { return frame; }
    CView* getParentView() const                    { return parentView; }

    /** Converts a point of this view's parent coordinates to frame coordinates and back. */
    CPoint& localToFrame (CPoint& point) const;
    CPoint& frameToLocal (CPoint& point) const;

protected:
    CRect size;
    CRect mouseableArea;
    CFrame* frame = nullptr;
    CView* parentView = nullptr;
    CBitmap* background = nullptr;

private:
    bool visible = true;
    bool mouseEnabled = true;
    bool wantsFocus = false;
    bool dirty = false;
    float alphaValue = 1.0f;
    std::string tooltip;
};

} // namespace VSTGUI
