/*
 * Implements the top-level container that links a platform window to the view tree. Platform
 * events arrive through the platformOn methods, which route them in priority order: an overlay
 * first, then the view holding the mouse capture (mouseTarget), then a modal view, then the
 * ordinary container. SharedPointer keeps the frame and the target alive for the length of each
 * call. The frame keeps several raw pointers into the tree (focus, mouse target, clipboard
 * receiver, tooltip source, modal view), and onViewRemoved clears each one when its view leaves.
 * close tears down in a fixed order: edits end, file selectors cancel, the overlay and tooltip go,
 * children are removed, the platform window closes, and the frame is released.
 */
#include "platform/gui/CFrame.h"

#include "platform/gui/CControl.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTooltipView.h"
#include "platform/gui/X11Frame.h"

#include <algorithm>

namespace VSTGUI
{
CFrame::CFrame (const CRect& rect, VSTGUIEditorInterface* frameEditor)
    : CViewContainer (rect), editor (frameEditor), runLoop (IRunLoop::getCurrent())
{
    frame = this;
}

CFrame::~CFrame()
{
    // Unlike close, the destructor neither ends open edits nor releases the frame.
    cancelFileSelectors();
    hideOverlay();
    hideTooltip();
    if (tooltipTimer != nullptr)
        tooltipTimer->forget();
    modalView = nullptr;
    removeAll (true);
    if (platformFrame != nullptr)
        platformFrame->close();
}

bool CFrame::open (void* parent, PlatformType, IPlatformFrameConfig* config)
{
    // A frame opens only once: a second open, or one without a parent window, fails. The run loop
    // comes from the config when it gives one, else from construction, else from the current one
    // now.
    if (platformFrame != nullptr || parent == nullptr)
        return false;
    if (config != nullptr && config->runLoop != nullptr)
        runLoop = config->runLoop;
    if (runLoop == nullptr)
        runLoop = IRunLoop::getCurrent();
    if (runLoop == nullptr)
        return false;
    // The parent is a native window id handed over as a pointer.
    platformFrame = X11Frame::create (this, reinterpret_cast<uintptr_t> (parent), *runLoop);
    return platformFrame != nullptr;
}

void CFrame::close()
{
    // Open edits end first, while the tree and the platform window still exist.
    endEdits();
    // A late answer must never reach an editor that is going away.
    cancelFileSelectors();
    hideOverlay();
    hideTooltip();
    if (tooltipTimer != nullptr)
        tooltipTimer->stop();
    // Goes through removeView, which releases the modal view and clears modalView.
    setModalView (nullptr);
    removeAll (true);
    // The window unregisters from the run loop before its display goes.
    if (platformFrame != nullptr)
        platformFrame->close();
    platformFrame = nullptr;
    // Releases the frame's reference, and the frame may be destroyed here, so nothing follows this
    // call.
    forget();
}

void CFrame::addFileSelector (CNewFileSelector* selector)
{
    fileSelectors.push_back (selector);
}

void CFrame::removeFileSelector (CNewFileSelector* selector)
{
    // Removes every occurrence of the selector; one that is not in the list is ignored.
    fileSelectors.erase (std::remove (fileSelectors.begin(), fileSelectors.end(), selector), fileSelectors.end());
}

void CFrame::cancelFileSelectors()
{
    // The loop relies on each cancel removing its selector through removeFileSelector; otherwise
    // the same selector would be cancelled without end.
    while (! fileSelectors.empty())
        fileSelectors.back()->cancel();
}

void CFrame::idle()
{
    if (editor != nullptr)
        editor->doIdleStuff();
}

bool CFrame::setZoom (double zoomFactor)
{
    // Zero, negative and non-finite factors are refused. The window becomes the frame's size times
    // the zoom: a 400 by 300 frame at zoom 1.5 becomes 600 by 450.
    if (! std::isfinite (zoomFactor) || zoomFactor <= 0)
        return false;
    zoom = zoomFactor;
    if (platformFrame != nullptr)
        platformFrame->setSize (CRect (0, 0, size.getWidth() * zoom, size.getHeight() * zoom));
    invalid();
    return true;
}

bool CFrame::setModalView (CView* view)
{
    // Null dismisses and releases the current modal view, and succeeds even when there is none.
    if (view == nullptr)
    {
        if (modalView != nullptr)
            removeView (modalView, true);
        return true;
    }
    // Only one modal view may be shown at a time. A second one, or one that addView refuses,
    // fails.
    if (modalView != nullptr || ! addView (view))
    {
        // The caller handed its reference over: a refused view is released here.
        view->forget();
        return false;
    }
    modalView = view;
    hideOverlay();
    // The focus goes to the first visible view in the modal tree that wants it, or to nothing.
    setFocusView (firstFocusWanting (view));
    return true;
}

CView* CFrame::firstFocusWanting (CView* view)
{
    // Searches depth first, children in order, and returns the deepest match before the view
    // itself. Invisible children are skipped with their whole subtrees.
    if (auto* container = dynamic_cast<CViewContainer*> (view))
        for (int32 i = 0; i < container->getNbViews(); ++i)
        {
            CView* child = container->getView (i);
            if (! child->isVisible())
                continue;
            if (CView* found = firstFocusWanting (child); found != nullptr)
                return found;
        }
    return view->getWantsFocus() ? view : nullptr;
}

bool CFrame::removeView (CView* view, bool withForget)
{
    if (view == modalView)
        modalView = nullptr;
    return CViewContainer::removeView (view, withForget);
}

void CFrame::setFocusView (CView* view)
{
    // Setting the same view again does nothing, so looseFocus and takeFocus are not repeated. The
    // old view loses the focus before the new one takes it.
    if (view == focusView)
        return;
    CView* old = focusView;
    focusView = view;
    if (old != nullptr)
        old->looseFocus();
    if (focusView != nullptr)
        focusView->takeFocus();
    updateKeyboard();
}

void CFrame::updateKeyboard()
{
    // A view that types, or the pop-up list that answers the arrows, has the keyboard; nothing else.
    if (platformFrame != nullptr)
        platformFrame->setKeyboardTaken (focusView != nullptr || overlay != nullptr);
}

namespace
{
// Without a platform window, the text is kept in one process-wide string per clipboard kind,
// shared by all frames.
std::string& processClipboard (ClipboardKind kind)
{
    static std::string texts[2];
    return texts[kind == ClipboardKind::kClipboard ? 0 : 1];
}
}

void CFrame::setClipboardText (ClipboardKind kind, const std::string& text)
{
    if (platformFrame != nullptr)
        platformFrame->setClipboardText (kind, text);
    else
        processClipboard (kind) = text;
}

void CFrame::requestClipboardText (ClipboardKind kind, CView* receiver, std::function<void (const std::string&)> answer)
{
    if (platformFrame == nullptr)
    {
        // When the stored text is empty, the request gets no answer at all.
        if (! processClipboard (kind).empty())
            answer (processClipboard (kind));
        return;
    }
    // Keeping the receiver and answer on the frame lets onViewRemoved drop them when the receiver
    // leaves the tree.
    clipboardReceiver = receiver;
    clipboardAnswer = std::move (answer);
    platformFrame->requestClipboardText (kind, [this] (const std::string& text) {
        // Only the latest request is answered, and only while its view is still in the tree.
        auto done = std::move (clipboardAnswer);
        clipboardAnswer = nullptr;
        if (clipboardReceiver != nullptr && done)
            done (text);
        clipboardReceiver = nullptr;
    });
}

bool CFrame::getCurrentMouseLocation (CPoint& where) const
{
    where = mouseLocation;
    // Gives the last point seen by any platform mouse event, and false until one has arrived.
    return hasMouseLocation;
}

void CFrame::enableTooltips (bool state, uint32 delayMilliseconds)
{
    // The delay applies from the next hover on; disabling tooltips hides any tooltip now.
    tooltipsEnabled = state;
    tooltipDelay = delayMilliseconds;
    if (! state)
        hideTooltip();
}

void CFrame::showOverlay (CView* view)
{
    // Any previous overlay and the tooltip go first. The frame takes over the caller's reference
    // and releases it in hideOverlay.
    hideOverlay();
    hideTooltip();
    overlay = view;
    if (overlay != nullptr)
    {
        overlay->attached (this);
        overlay->invalid();
    }
    updateKeyboard();
}

void CFrame::hideOverlay()
{
    if (overlay == nullptr)
        return;
    CView* old = overlay;
    // The field is cleared before the view is told, so code run by removed sees no overlay.
    overlay = nullptr;
    if (mouseTarget == old)
        mouseTarget = nullptr;
    old->invalid();
    old->removed (this);
    old->forget();
    updateKeyboard();
}

void CFrame::invalidRect (const CRect& rect)
{
    // Frame coordinates are scaled by the zoom into window pixels: rect 10,10,20,20 at zoom 2
    // invalidates 20,20,40,40.
    if (platformFrame != nullptr && rect.isFinite())
        platformFrame->invalidRect (CRect (rect.left * zoom, rect.top * zoom, rect.right * zoom, rect.bottom * zoom));
}

bool CFrame::isInside (CView* view, CView* ancestor) const
{
    // True when view is the ancestor itself or lies below it. A null view gives false.
    for (; view != nullptr; view = view->getParentView())
        if (view == ancestor)
            return true;
    return false;
}

void CFrame::onViewRemoved (CView* view)
{
    // Each pointer the frame keeps into the tree is dropped when it lies in the removed subtree.
    if (isInside (focusView, view))
    {
        focusView = nullptr;
        updateKeyboard();
    }
    if (isInside (mouseTarget, view))
        mouseTarget = nullptr;
    if (isInside (clipboardReceiver, view))
    {
        clipboardReceiver = nullptr;
        clipboardAnswer = nullptr;
    }
    if (isInside (tooltipSource, view))
        hideTooltip();
    if (modalView != nullptr && isInside (modalView, view) && view != this)
        modalView = nullptr;
}

void CFrame::platformDrawRect (CDrawContext* context, const CRect& rect)
{
    // The overlay and the tooltip draw after the tree, on top of it, each inside its own saved
    // state so that their settings do not leak out.
    context->saveGlobalState();
    CViewContainer::drawRect (context, rect);
    for (CView* top : { overlay, static_cast<CView*> (tooltipView) })
        if (top != nullptr && top->isVisible())
        {
            context->saveGlobalState();
            top->drawRect (context, rect);
            context->restoreGlobalState();
        }
    context->restoreGlobalState();
}

CMouseEventResult CFrame::platformOnMouseDown (const CPoint& where, const CButtonState& buttons)
{
    // keep holds the frame alive while a handler may close it.
    SharedPointer<CFrame> keep (this);
    noteMouse (where);
    hideTooltip();
    CPoint point = where;
    // An open overlay takes every press, wherever it lands, and captures the mouse for the moves
    // and the release that follow.
    if (overlay != nullptr)
    {
        SharedPointer<CView> target (overlay);
        mouseTarget = overlay;
        return target->onMouseDown (point, buttons);
    }
    CView* root = modalView;
    // While a modal view is shown, a press outside it, or any press when it is hidden, is not
    // handled.
    if (root != nullptr && ! (root->isVisible() && root->hitTest (where, buttons)))
        return kMouseEventNotHandled;

    // A click gives the focus to the innermost view under it that wants it (the view or one of its
    // containers), and takes it from any other.
    CView* clicked = viewUnder (where);
    while (clicked != nullptr && clicked != this && ! clicked->getWantsFocus())
        clicked = clicked->getParentView();
    setFocusView (clicked != this ? clicked : nullptr);
    // A click on the view that has the focus takes the keyboard again, should the host have taken it.
    updateKeyboard();

    if (root == nullptr)
        return CViewContainer::onMouseDown (point, buttons);
    SharedPointer<CView> target (root);
    CMouseEventResult result = target->onMouseDown (point, buttons);
    // The modal view captures the mouse only when it handled the press and is still a direct
    // child, so a handler that removed it leaves no capture.
    if (result == kMouseEventHandled && target->getParentView() == this)
        mouseTarget = root;
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp (const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep (this);
    noteMouse (where);
    CPoint point = where;
    if (mouseTarget != nullptr)
    {
        SharedPointer<CView> target (mouseTarget);
        // The capture ends before onMouseUp runs, so a handler may start a new one.
        mouseTarget = nullptr;
        return target->onMouseUp (point, buttons);
    }
    return CViewContainer::onMouseUp (point, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved (const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep (this);
    noteMouse (where);
    CPoint point = where;
    // Moves go to the capturing view, then to the overlay, then to the tree. Tooltips update only
    // on hovers made without the left button.
    if (mouseTarget != nullptr)
    {
        SharedPointer<CView> target (mouseTarget);
        return target->onMouseMoved (point, buttons);
    }
    if (overlay != nullptr)
    {
        SharedPointer<CView> target (overlay);
        return target->onMouseMoved (point, buttons);
    }
    CMouseEventResult result = CViewContainer::onMouseMoved (point, buttons);
    if (! buttons.isLeftButton())
        updateTooltip (where);
    return result;
}

bool CFrame::platformOnMouseWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep (this);
    noteMouse (where);
    hideTooltip();
    if (overlay != nullptr)
    {
        SharedPointer<CView> target (overlay);
        return target->onWheel (where, axis, distance, buttons);
    }
    if (modalView != nullptr)
    {
        SharedPointer<CView> target (modalView);
        // A wheel turned outside the modal view is not handled.
        return target->hitTest (where, buttons) && target->onWheel (where, axis, distance, buttons);
    }
    return CViewContainer::onWheel (where, axis, distance, buttons);
}

bool CFrame::platformOnKeyDown (VstKeyCode& keyCode)
{
    SharedPointer<CFrame> keep (this);
    if (overlay != nullptr)
    {
        // An open overlay takes every key, and it is the only view to see the key.
        SharedPointer<CView> target (overlay);
        return target->onKeyDown (keyCode) == 1;
    }
    // A view that lets a key pass hands it on to its parents; one that leaves the tree ends the walk.
    CView* const focusBefore = focusView;
    // The walk starts at the focus view, or at the modal view when nothing has the focus, and
    // climbs toward the frame.
    SharedPointer<CView> view (focusView != nullptr ? focusView : modalView);
    while (view && view.get() != this)
    {
        if (view->onKeyDown (keyCode) == 1)
            return true;
        view.reset (view->getParentView());
    }
    // A key that ended the typing (Return or Escape in a field) was used, though it went on.
    return focusView != focusBefore;
}

void CFrame::platformOnMouseCancel()
{
    SharedPointer<CFrame> keep (this);
    if (mouseTarget != nullptr)
    {
        // The capture ends before the target hears the cancel.
        SharedPointer<CView> target (mouseTarget);
        mouseTarget = nullptr;
        target->onMouseCancel();
    }
    else
        CViewContainer::onMouseCancel();
}

void CFrame::platformFrameLost()
{
    // The platform window is already gone, so the pointer is dropped without closing it, and then
    // the edits end.
    platformFrame = nullptr;
    endEdits();
}

namespace
{
void collectOpenEdits (CViewContainer* container, std::vector<SharedPointer<CControl>>& open)
{
    for (int32 i = 0; i < container->getNbViews(); ++i)
    {
        CView* view = container->getView (i);
        // An editing control is collected without searching inside it; other containers are
        // searched recursively.
        if (auto* control = dynamic_cast<CControl*> (view); control != nullptr && control->isEditing())
            open.emplace_back (control);
        else if (auto* inner = dynamic_cast<CViewContainer*> (view))
            collectOpenEdits (inner, open);
    }
}
}

void CFrame::endEdits()
{
    SharedPointer<CFrame> keep (this);
    // Any mouse capture is cancelled before the edits end.
    platformOnMouseCancel();
    // The listeners hearing the ends may change the tree: the controls are found first.
    std::vector<SharedPointer<CControl>> open;
    collectOpenEdits (this, open);
    for (const SharedPointer<CControl>& control : open)
        control->endOpenEdit();
}

void CFrame::noteMouse (const CPoint& where)
{
    mouseLocation = where;
    hasMouseLocation = true;
}

CView* CFrame::viewUnder (const CPoint& where) const
{
    // Without a modal view the whole tree is searched. With one, only points inside it count,
    // converted to its own coordinates: for a modal view at 100,50, a point at 110,60 searches its
    // children at 10,10.
    if (modalView == nullptr)
        return getViewAt (where, true);
    if (! modalView->isVisible() || ! modalView->hitTest (where))
        return nullptr;
    if (auto* container = dynamic_cast<CViewContainer*> (modalView))
        if (CView* inner = container->getViewAt (where - modalView->getViewSize().getTopLeft(), true))
            return inner;
    return modalView;
}

void CFrame::updateTooltip (const CPoint& where)
{
    if (! tooltipsEnabled)
        return;
    CView* hovered = viewUnder (where);
    // Moving within the same view keeps the pending timer or the tooltip already shown.
    if (hovered == tooltipSource)
        return;
    hideTooltip();
    if (hovered == nullptr || hovered->getTooltipText().empty())
        return;
    tooltipSource = hovered;
    // A single timer is created lazily and reused, and its delay is set again on each hover.
    if (tooltipTimer == nullptr)
        tooltipTimer = new CVSTGUITimer (this, tooltipDelay);
    tooltipTimer->setFireTime (tooltipDelay);
    tooltipTimer->start();
}

void CFrame::hideTooltip()
{
    tooltipSource = nullptr;
    if (tooltipTimer != nullptr)
        tooltipTimer->stop();
    if (tooltipView != nullptr)
    {
        invalidRect (tooltipView->getViewSize());
        tooltipView->forget();
        tooltipView = nullptr;
    }
}

CMessageResult CFrame::notify (CBaseObject* sender, IdStringPtr message)
{
    if (sender == tooltipTimer && isSameMessage (message, kMsgTimer))
    {
        // The timer is stopped so that it fires once per hover. The tooltip appears at the last
        // mouse location, and only when none is already shown.
        tooltipTimer->stop();
        if (tooltipSource != nullptr && tooltipView == nullptr)
        {
            tooltipView = new CTooltipView (tooltipSource->getTooltipText(), mouseLocation, size);
            invalidRect (tooltipView->getViewSize());
        }
        return kMessageNotified;
    }
    return CViewContainer::notify (sender, message);
}

} // namespace VSTGUI
