#pragma once

#include "platform/gui/CView.h"

#include <vector>

namespace VSTGUI
{
/**
    A view that owns child views, draws its background and then its children in the order they
    were added, and passes mouse events to the topmost child under the pointer. Children are
    placed in the container's own coordinates (its top left corner is 0, 0).
*/
class CViewContainer : public CView
{
public:
    explicit CViewContainer (const CRect& size);
    ~CViewContainer() override;

    /** Takes over the caller's reference to view. */
    virtual bool addView (CView* view);
    /** Detaches view and, with withForget, drops the container's reference. */
    virtual bool removeView (CView* view, bool withForget = true);
    virtual bool removeAll (bool withForget = true);
    int32 getNbViews() const                        { return int32 (children.size()); }
    CView* getView (int32 index) const;
    bool isChild (CView* view) const;
    /** The topmost visible, mouse-enabled view at where (container coordinates), searched down
        through nested containers when deep. */
    CView* getViewAt (const CPoint& where, bool deep = false) const;

    void setBackgroundColor (const CColor& color)   { backgroundColor = color; setDirty (true); }
    const CColor& getBackgroundColor() const        { return backgroundColor; }
    void setBackgroundColorDrawStyle (CDrawStyle style) { backgroundColorDrawStyle = style; setDirty (true); }
    CDrawStyle getBackgroundColorDrawStyle() const  { return backgroundColorDrawStyle; }

    void draw (CDrawContext* context) override;
    void drawRect (CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    /** Passed to the child that took the press. */
    CMouseEventResult onMouseCancel() override;
    bool onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance, const CButtonState& buttons) override;
    bool attached (CView* parent) override;
    bool removed (CView* parent) override;

protected:
    /** Background colour and bitmap, in the container's own coordinates. */
    virtual void drawBackgroundRect (CDrawContext* context, const CRect& rect);
    void drawChildren (CDrawContext* context, const CRect& updateRect);

private:
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    CDrawStyle backgroundColorDrawStyle = kDrawFilledAndStroked;
};

} // namespace VSTGUI
