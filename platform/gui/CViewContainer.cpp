/*
 * Keeps child views in add order with the last added on top: drawing walks them first to last in a
 * translated, clipped context, and hit tests walk them last to first. A press goes to the topmost
 * child under the pointer, which is remembered so later moves, the release or a cancel reach it
 * alone; each dispatch holds a reference so a callback that removes the view does not destroy it
 * mid-call.
 */
#include "platform/gui/CViewContainer.h"

#include <algorithm>

namespace VSTGUI
{
CViewContainer::CViewContainer (const CRect& rect) : CView (rect)
{
}

CViewContainer::~CViewContainer()
{
    removeAll (true);
}

bool CViewContainer::addView (CView* view)
{
    if (view == nullptr || view->isAttached())
        return false;
    children.push_back (view);
    // An unattached container only stores the view; its own attached() attaches the children
    // later.
    if (isAttached() || getFrame() != nullptr)
        view->attached (this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView (CView* view, bool withForget)
{
    auto found = std::find (children.begin(), children.end(), view);
    if (found == children.end())
        return false;
    // Invalidated while still in the tree, when its frame coordinates can still be worked out.
    view->invalid();
    children.erase (found);
    // Later moves or a release must not reach a view that is no longer here.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (view->isAttached())
        view->removed (this);
    // The reference goes last, after removed() has run on a live view.
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll (bool withForget)
{
    while (! children.empty())
        removeView (children.back(), withForget);
    return true;
}

CView* CViewContainer::getView (int32 index) const
{
    return index >= 0 && index < getNbViews() ? children[size_t (index)] : nullptr;
}

bool CViewContainer::isChild (CView* view) const
{
    return std::find (children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getViewAt (const CPoint& where, bool deep) const
{
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        CView* view = *child;
        if (! view->isVisible() || ! view->getMouseEnabled() || ! view->hitTest (where))
            continue;
        if (deep)
            if (auto* container = dynamic_cast<CViewContainer*> (view))
            {
                // A hit inside a nested container is searched in its own coordinates; if no inner
                // child takes the point, the container itself is the answer.
                CPoint local = where - container->getViewSize().getTopLeft();
                if (CView* inner = container->getViewAt (local, true))
                    return inner;
            }
        return view;
    }
    return nullptr;
}

void CViewContainer::drawBackgroundRect (CDrawContext* context, const CRect& rect)
{
    // A fully transparent colour draws nothing, leaving only the bitmap if there is one.
    if (backgroundColor.alpha != 0)
    {
        context->setFillColor (backgroundColor);
        context->setFrameColor (backgroundColor);
        context->setLineWidth (1);
        context->setDrawMode (kAliasing);
        context->drawRect (rect, backgroundColorDrawStyle);
    }
    if (background != nullptr)
        context->drawBitmap (background, rect);
}

void CViewContainer::draw (CDrawContext* context)
{
    drawRect (context, size);
}

void CViewContainer::drawRect (CDrawContext* context, const CRect& updateRect)
{
    context->saveGlobalState();
    // Children are laid out from the container's top-left, so the context moves there and the
    // update rectangle moves by the same amount: for a container at (100, 50), an update at (120,
    // 60) becomes (20, 10).
    context->translate (size.left, size.top);
    CRect local (0, 0, size.getWidth(), size.getHeight());
    context->clipRect (local);
    drawBackgroundRect (context, local);
    CRect childUpdate = updateRect;
    childUpdate.offset (-size.left, -size.top);
    drawChildren (context, childUpdate);
    context->restoreGlobalState();
    setDirty (false);
}

void CViewContainer::drawChildren (CDrawContext* context, const CRect& updateRect)
{
    for (CView* view : children)
    {
        // Children outside the update area are skipped; each one is clipped to its own rectangle
        // and drawn with its alpha multiplied into the container's.
        if (! view->isVisible() || ! view->getViewSize().rectOverlap (updateRect))
            continue;
        context->saveGlobalState();
        context->clipRect (view->getViewSize());
        context->setGlobalAlpha (context->getGlobalAlpha() * view->getAlphaValue());
        view->drawRect (context, updateRect);
        context->restoreGlobalState();
    }
}

CMouseEventResult CViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    CPoint local = where - size.getTopLeft();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        if (! (*child)->isVisible() || ! (*child)->getMouseEnabled() || ! (*child)->hitTest (local, buttons))
            continue;
        // The dispatch keeps the view alive: its own callback may remove it.
        SharedPointer<CView> view (*child);
        CPoint point = local;
        CMouseEventResult result = view->onMouseDown (point, buttons);
        // The press is remembered only when handled and when the view is still a child after its
        // callback.
        if (result == kMouseEventHandled && view->getParentView() == this)
            mouseDownView = view.get();
        // Only the topmost hit child gets the press: a result of not handled or not implemented
        // still ends the search.
        if (result != kMouseEventNotImplemented && result != kMouseEventNotHandled)
            return result;
        return kMouseEventNotHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp (CPoint& where, const CButtonState& buttons)
{
    if (mouseDownView == nullptr)
        return kMouseEventNotHandled;
    SharedPointer<CView> view (mouseDownView);
    // Cleared first, so the release ends the press whatever the child does.
    mouseDownView = nullptr;
    CPoint point = where - size.getTopLeft();
    view->onMouseUp (point, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (mouseDownView == nullptr)
        return kMouseEventNotHandled;
    // Moves keep the press target; only a release, a cancel or removal clears it.
    SharedPointer<CView> view (mouseDownView);
    CPoint point = where - size.getTopLeft();
    return view->onMouseMoved (point, buttons);
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    if (mouseDownView == nullptr)
        return kMouseEventNotHandled;
    SharedPointer<CView> view (mouseDownView);
    mouseDownView = nullptr;
    view->onMouseCancel();
    return kMouseEventHandled;
}

bool CViewContainer::onWheel (const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons)
{
    CPoint local = where - size.getTopLeft();
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        if (! (*child)->isVisible() || ! (*child)->getMouseEnabled() || ! (*child)->hitTest (local, buttons))
            continue;
        SharedPointer<CView> view (*child);
        // Only the topmost hit child gets the wheel, whether it handles it or not.
        return view->onWheel (local, axis, distance, buttons);
    }
    return false;
}

bool CViewContainer::attached (CView* parent)
{
    CView::attached (parent);
    // Children are attached with this container as parent, taking the frame it has just taken.
    for (CView* view : children)
        view->attached (this);
    return true;
}

bool CViewContainer::removed (CView* parent)
{
    // A child that ends its edit on leaving tells its listener, who may change the tree meanwhile.
    const std::vector<SharedPointer<CView>> leaving (children.begin(), children.end());
    // A child the listener has already moved elsewhere is skipped; the snapshot's references keep
    // removed children alive through the loop.
    for (const SharedPointer<CView>& view : leaving)
        if (view->getParentView() == this)
            view->removed (this);
    mouseDownView = nullptr;
    return CView::removed (parent);
}

} // namespace VSTGUI
