/*
 * Opens frames as child windows of a real host window on an X server and checks several things:
 * the child's size and mapping, that its pixels match an offscreen render of the same frame, and
 * that a synthetic click drives a kick button. It also checks that bad parents fail without
 * disturbing the host's error handler, that opening needs a run loop, and that hiding the host in
 * the middle of a drag ends the edit once. CountingListener records what the controls report, and
 * buildScene gives each frame the same views so the window and offscreen images can be compared.
 * Each test closes its frame, and the tests expect that to unregister the frame from the run loop.
 */
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CTextLabel.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include "support/HostWindow.h"
#include "support/XTestPointer.h"

#include <X11/Xutil.h>

using namespace VSTGUI;

namespace
{
// Keeps every reported value in order and counts begin and end edits, so a test can check both the
// sequence a click produces and that an edit ends only once.
struct CountingListener : IControlListener
{
    void valueChanged (CControl* control) override { values.push_back (control->getValue()); }
    void controlBeginEdit (CControl*) override { ++begins; }
    void controlEndEdit (CControl*) override { ++ends; }
    std::vector<float> values;
    int begins = 0, ends = 0;
};

int hostErrors = 0;
// Counts X errors that reach the host's handler. The invalid-parent test expects zero, because the
// frame's own errors must not land here.
int hostErrorHandler (Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// The kick button with tag 7 covers (200,20)-(240,60), which is where the click test aims.
void buildScene (CFrame* frame, IControlListener* listener)
{
    frame->setBackgroundColor (CColor (30, 60, 90, 255));
    auto* panel = new CViewContainer (CRect (20, 20, 120, 80));
    panel->setBackgroundColor (CColor (200, 100, 0, 255));
    frame->addView (panel);
    auto* label = new CTextLabel (CRect (10, 100, 150, 130), "Velto Xvfb");
    frame->addView (label);
    frame->addView (new CKickButton (CRect (200, 20, 240, 60), listener, 7, nullptr));
}
}

TEST (X11Frame, OpensAMappedChildOfExactSizeAndDrawsLikeTheOffscreenImage)
{
    HostWindow host (300, 200);
    ASSERT_NE (host.display, nullptr) << "no X server: the test script starts one";
    TestRunLoop runLoop;
    CountingListener listener;
    auto* frame = new CFrame (CRect (0, 0, 250, 150), nullptr);
    buildScene (frame, &listener);
    ASSERT_TRUE (frame->open (host.parent()));
    // Opening registers one event handler and one timer with the run loop, and closing must take
    // both away again.
    EXPECT_EQ (runLoop.eventHandlerCount(), 1u);
    EXPECT_EQ (runLoop.timerCount(), 1u);

    const std::vector<Window> children = host.children();
    ASSERT_EQ (children.size(), 1u);
    XWindowAttributes attributes {};
    ASSERT_NE (XGetWindowAttributes (host.display, children[0], &attributes), 0);
    EXPECT_EQ (attributes.width, 250);
    EXPECT_EQ (attributes.height, 150);
    EXPECT_EQ (attributes.map_state, IsViewable);

    // The same frame drawn offscreen is the reference. The window is polled until the server's
    // image matches, because the first paint only arrives after some turns of the run loop.
    auto expected = renderOffscreen (frame);
    ImageComparison comparison;
    runLoop.turnUntil ([&] {
        cairo_surface_t* shown = windowImage (host.display, children[0], 250, 150);
        comparison = compareImages (shown, expected->getSurface(), "x11-window");
        cairo_surface_destroy (shown);
        return comparison.matches;
    });
    EXPECT_TRUE (comparison.matches) << comparison.message;

    frame->close();
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ (runLoop.timerCount(), 0u);
    // Syncing first makes the server handle the child window's destruction before the host lists
    // its children.
    XSync (host.display, False);
    EXPECT_TRUE (host.children().empty());
}

TEST (X11Frame, AnXTestClickReachesAKickButton)
{
    HostWindow host (300, 200);
    ASSERT_NE (host.display, nullptr);
    TestRunLoop runLoop;
    CountingListener listener;
    auto* frame = new CFrame (CRect (0, 0, 250, 150), nullptr);
    buildScene (frame, &listener);
    ASSERT_TRUE (frame->open (host.parent()));
    const Window child = host.children().at (0);
    // The first paint: the window is up before the pointer moves.
    auto expected = renderOffscreen (frame);
    runLoop.turnUntil ([&] {
        cairo_surface_t* shown = windowImage (host.display, child, 250, 150);
        const bool painted = compareImages (shown, expected->getSurface(), "x11-click").matches;
        cairo_surface_destroy (shown);
        return painted;
    });

    // The point (210, 30) lies inside the kick button's rectangle.
    XTestPointer (host.display, child).click (210, 30);
    EXPECT_TRUE (runLoop.turnUntil ([&] { return listener.values.size() >= 2; }));
    // The test expects the press to report 1 and the release to report 0, with no other values in
    // between.
    EXPECT_EQ (listener.values, (std::vector<float> { 1, 0 }));
    frame->close();
}

TEST (X11Frame, InvalidParentGivesFalseAndKeepsTheHostsErrorHandler)
{
    HostWindow host (300, 200);
    ASSERT_NE (host.display, nullptr);
    TestRunLoop runLoop;
    XErrorHandler previous = XSetErrorHandler (hostErrorHandler);
    hostErrors = 0;
    // Three parents that open must reject: two fixed numbers and an id offset from the host's real
    // window.
    for (uintptr_t parent : { uintptr_t (0x7ffffff), uintptr_t (1), uintptr_t (host.window + 12345) })
    {
        auto* frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
        EXPECT_FALSE (frame->open (reinterpret_cast<void*> (parent))) << parent;
        EXPECT_FALSE (frame->isOpen());
        frame->close();
    }
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
    // Our own errors never reach the host's handler, and its handler is back in place.
    EXPECT_EQ (hostErrors, 0);
    // Restoring the previous handler hands back the one installed here, which shows that the frame
    // put the host's handler back after each failed open.
    EXPECT_EQ (XSetErrorHandler (previous), hostErrorHandler);
}

TEST (X11Frame, OpeningNeedsARunLoop)
{
    HostWindow host (300, 200);
    ASSERT_NE (host.display, nullptr);
    auto* frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
    // This test creates no TestRunLoop, so open must fail and leave no child window under the
    // host.
    EXPECT_FALSE (frame->open (host.parent()));
    frame->close();
    EXPECT_TRUE (host.children().empty());
}

TEST (X11Frame, AWindowHiddenInTheMiddleOfADragEndsTheEditOnce)
{
    HostWindow host (300, 200);
    ASSERT_NE (host.display, nullptr);
    TestRunLoop runLoop;
    CountingListener listener;
    auto* frame = new CFrame (CRect (0, 0, 250, 150), nullptr);
    frame->addView (new CKnob (CRect (20, 20, 80, 80), &listener, 1, nullptr, nullptr));
    ASSERT_TRUE (frame->open (host.parent()));
    XTestPointer pointer (host.display, host.children().at (0));
    pointer.moveTo (50, 50);
    pointer.press();
    pointer.moveTo (50, 30);
    ASSERT_TRUE (runLoop.turnUntil ([&] { return listener.begins == 1; }));

    // The host hides its window: ours is no longer viewable, and the release goes nowhere.
    XUnmapWindow (host.display, host.window);
    // Unmapping the host's window makes ours unviewable, and the test expects the knob's edit to
    // end without any release event.
    XSync (host.display, False);
    EXPECT_TRUE (runLoop.turnUntil ([&] { return listener.ends == 1; }));
    pointer.release();
    XMapWindow (host.display, host.window);
    XSync (host.display, False);
    // After the release and the remap, extra turns give the frame a chance to report a second
    // begin or end if it would. Both counts must stay at one.
    for (int i = 0; i < 10; ++i)
        runLoop.turn (10);
    EXPECT_EQ (listener.begins, 1);
    EXPECT_EQ (listener.ends, 1);
    frame->close();
}
