#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CTextLabel.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace VSTGUI;

namespace
{
// The host's side: its own display connection and a top-level window that it gives the
// plug-in as parent. The test script runs a private Xvfb, so DISPLAY is always set.
struct Host
{
    Host()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~Host()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    std::vector<Window> children() const
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
            result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
        return result;
    }

    void* parent() const    { return reinterpret_cast<void*> (uintptr_t (window)); }

    Display* display = nullptr;
    Window window = 0;
};

// Turns the run loop until done says so, or gives up after a few seconds of no progress.
bool pumpUntil (TestRunLoop& runLoop, const std::function<bool()>& done)
{
    for (int turn = 0; turn < 300; ++turn)
    {
        if (done())
            return true;
        runLoop.turn (10);
    }
    return done();
}

cairo_surface_t* windowImage (Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage (display, window, 0, 0, unsigned (width), unsigned (height), AllPlanes, ZPixmap);
    cairo_surface_t* surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
    if (image == nullptr)
        return surface;
    unsigned char* data = cairo_image_surface_get_data (surface);
    const int stride = cairo_image_surface_get_stride (surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<uint32_t*> (data + y * stride + x * 4) = 0xFF000000u | uint32_t (XGetPixel (image, x, y) & 0xFFFFFF);
    cairo_surface_mark_dirty (surface);
    XDestroyImage (image);
    return surface;
}

struct CountingListener : IControlListener
{
    void valueChanged (CControl* control) override { values.push_back (control->getValue()); }
    std::vector<float> values;
};

int hostErrors = 0;
int hostErrorHandler (Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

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
    Host host;
    ASSERT_NE (host.display, nullptr) << "no X server: the test script starts one";
    TestRunLoop runLoop;
    CountingListener listener;
    auto* frame = new CFrame (CRect (0, 0, 250, 150), nullptr);
    buildScene (frame, &listener);
    ASSERT_TRUE (frame->open (host.parent()));
    EXPECT_EQ (runLoop.eventHandlerCount(), 1u);
    EXPECT_EQ (runLoop.timerCount(), 1u);

    const std::vector<Window> children = host.children();
    ASSERT_EQ (children.size(), 1u);
    XWindowAttributes attributes {};
    ASSERT_NE (XGetWindowAttributes (host.display, children[0], &attributes), 0);
    EXPECT_EQ (attributes.width, 250);
    EXPECT_EQ (attributes.height, 150);
    EXPECT_EQ (attributes.map_state, IsViewable);

    auto expected = renderOffscreen (frame);
    ImageComparison comparison;
    pumpUntil (runLoop, [&] {
        cairo_surface_t* shown = windowImage (host.display, children[0], 250, 150);
        comparison = compareImages (shown, expected->getSurface(), "x11-window");
        cairo_surface_destroy (shown);
        return comparison.matches;
    });
    EXPECT_TRUE (comparison.matches) << comparison.message;

    frame->close();
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ (runLoop.timerCount(), 0u);
    XSync (host.display, False);
    EXPECT_TRUE (host.children().empty());
}

TEST (X11Frame, AnXTestClickReachesAKickButton)
{
    Host host;
    ASSERT_NE (host.display, nullptr);
    TestRunLoop runLoop;
    CountingListener listener;
    auto* frame = new CFrame (CRect (0, 0, 250, 150), nullptr);
    buildScene (frame, &listener);
    ASSERT_TRUE (frame->open (host.parent()));
    const Window child = host.children().at (0);
    // The first paint: the window is up before the pointer moves.
    auto expected = renderOffscreen (frame);
    pumpUntil (runLoop, [&] {
        cairo_surface_t* shown = windowImage (host.display, child, 250, 150);
        const bool painted = compareImages (shown, expected->getSurface(), "x11-click").matches;
        cairo_surface_destroy (shown);
        return painted;
    });

    Window unused = 0;
    int x = 0, y = 0;
    XTranslateCoordinates (host.display, child, DefaultRootWindow (host.display), 210, 30, &x, &y, &unused);
    XTestFakeMotionEvent (host.display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (host.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (host.display, 1, False, CurrentTime);
    XFlush (host.display);
    EXPECT_TRUE (pumpUntil (runLoop, [&] { return listener.values.size() >= 2; }));
    EXPECT_EQ (listener.values, (std::vector<float> { 1, 0 }));
    frame->close();
}

TEST (X11Frame, InvalidParentGivesFalseAndKeepsTheHostsErrorHandler)
{
    Host host;
    ASSERT_NE (host.display, nullptr);
    TestRunLoop runLoop;
    XErrorHandler previous = XSetErrorHandler (hostErrorHandler);
    hostErrors = 0;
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
    EXPECT_EQ (XSetErrorHandler (previous), hostErrorHandler);
}

TEST (X11Frame, OpeningNeedsARunLoop)
{
    Host host;
    ASSERT_NE (host.display, nullptr);
    auto* frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
    EXPECT_FALSE (frame->open (host.parent()));
    frame->close();
    EXPECT_TRUE (host.children().empty());
}
