#pragma once

#include "platform/gui/CVSTGUITimer.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/IPlatformFrame.h"
#include "platform/gui/VSTGUIEditorInterface.h"

namespace VSTGUI
{
class CNewFileSelector;
class CTooltipView;

/**
    The root view of an editor: it owns the view tree, draws it and hands it the mouse and key
    events of its window. Opened on a host window it draws into a child window of its own; never
    opened it still draws into any context (an offscreen image in tests) and takes the same
    events through the platform entries below.

    At most one modal view exists at a time; while it does, only it gets the mouse, and the first
    view inside it that wants the focus has it from the start. A pop-up overlay (an option menu's
    list) sits above everything and takes every mouse event until it closes.

    Keys go to the focus view (to the modal view when none has the focus); one it does not handle
    goes on to its parents in turn, so a dialog hears the Return and Escape its field lets pass.
    The window takes the keyboard from the host only while a view has the focus or a pop-up list
    is shown, and gives it back when that ends; a key no view uses is the host's.
*/
class CFrame : public CViewContainer
{
public:
    CFrame (const CRect& size, VSTGUIEditorInterface* editor);

    /** Opens a child window of the host window parent (an X11 window id); false when it cannot. */
    bool open (void* parent, PlatformType type = PlatformType::kDefaultNative, IPlatformFrameConfig* config = nullptr);
    /** Removes every view, closes the window and releases the frame. */
    void close();
    bool isOpen() const                             { return platformFrame != nullptr; }
    void idle();
    bool setZoom (double zoomFactor);
    double getZoom() const                          { return zoom; }
    VSTGUIEditorInterface* getEditor() const        { return editor; }

    /** Adds view as the modal view and takes over the caller's reference. A second modal view is
        refused and released; null ends the modal state. */
    bool setModalView (CView* view);
    CView* getModalView() const                     { return modalView; }
    bool removeView (CView* view, bool withForget = true) override;

    void setFocusView (CView* view);
    CView* getFocusView() const                     { return focusView; }

    /** Offers text on the desktop's clipboard or primary selection. A frame without a window
        keeps it in the process, where other such frames find it. */
    void setClipboardText (ClipboardKind kind, const std::string& text);
    /** Asks for the text of a clipboard. answer runs later (at once without a window), and not
        at all when there is none or receiver leaves the view tree first; a new request replaces
        one still waiting. */
    void requestClipboardText (ClipboardKind kind, CView* receiver, std::function<void (const std::string&)> answer);
    /** The last mouse position (frame coordinates); false before any mouse event. */
    bool getCurrentMouseLocation (CPoint& where) const;
    void enableTooltips (bool state, uint32 delayMilliseconds = 1000);

    /** Shows view above everything, taking its reference, until hideOverlay; one at a time. */
    void showOverlay (CView* view);
    void hideOverlay();
    CView* getOverlay() const                       { return overlay; }

    void invalidRect (const CRect& rect);
    /** Drops every pointer the frame keeps into a view that leaves the tree. */
    void onViewRemoved (CView* view);
    IRunLoop* getRunLoop() const                    { return runLoop; }
    /** A running file selector, cancelled when the frame closes. */
    void addFileSelector (CNewFileSelector* selector);
    void removeFileSelector (CNewFileSelector* selector);

    // Entries through which the window, or a test, drives the frame (frame coordinates).
    void platformDrawRect (CDrawContext* context, const CRect& rect);
    CMouseEventResult platformOnMouseDown (const CPoint& where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseUp (const CPoint& where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseMoved (const CPoint& where, const CButtonState& buttons);
    bool platformOnMouseWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons);
    /** The window lost the pointer in the middle of a press: the release will not come. */
    void platformOnMouseCancel();
    /** Whether a view used the key. */
    bool platformOnKeyDown (VstKeyCode& keyCode);
    /** The window went away without being closed (its display was lost): the frame stays, closed,
        and the edits open in it end. */
    void platformFrameLost();

    /** Ends every edit still open in the view tree, the press in progress included, each once:
        what closes the editor calls it first, while its listeners still have their views. */
    void endEdits();

    CMessageResult notify (CBaseObject* sender, IdStringPtr message) override;

protected:
    ~CFrame() override;

private:
    bool isInside (CView* view, CView* ancestor) const;
    void noteMouse (const CPoint& where);
    /** The deepest view under where that may get the mouse: inside the modal view while one exists. */
    CView* viewUnder (const CPoint& where) const;
    void updateTooltip (const CPoint& where);
    void hideTooltip();
    void cancelFileSelectors();
    void updateKeyboard();
    /** The first view inside view, in drawing order, that wants the focus; else view itself if it does. */
    static CView* firstFocusWanting (CView* view);

    VSTGUIEditorInterface* editor;
    IPlatformFrame* platformFrame = nullptr;
    IRunLoop* runLoop = nullptr;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CView* overlay = nullptr;
    CView* mouseTarget = nullptr;
    CView* tooltipSource = nullptr;
    CTooltipView* tooltipView = nullptr;
    CVSTGUITimer* tooltipTimer = nullptr;
    bool tooltipsEnabled = false;
    uint32 tooltipDelay = 1000;
    CPoint mouseLocation;
    bool hasMouseLocation = false;
    double zoom = 1.0;
    std::vector<CNewFileSelector*> fileSelectors;
    CView* clipboardReceiver = nullptr;
    std::function<void (const std::string&)> clipboardAnswer;
};

} // namespace VSTGUI
