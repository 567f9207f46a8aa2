/*
 * Checks a controller's editor view under X11. It opens the display, asks the controller for a
 * view, checks the view's platform type and size, then embeds it in a fresh top-level parent
 * window driven by a HostFrame run loop. It waits for a viewable child of the view's size and for
 * timer ticks. It then clicks the child to see that the edit reaches the next processed block, and
 * clicks again to undo it. Last, it detaches the view and checks that no run-loop handler is left.
 * Once the display opens, it is closed whether or not a view was made.
 */
#include "BlockRunner.h"
#include "HostFrame.h"
#include "HostSession.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
/** A mapped child of the parent with the given size, or 0. */
Window mappedChild (Display* display, Window parent, int width, int height)
{
    // XQueryTree fills these, and the children array it allocates is freed with XFree below.
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    // Stops at the first viewable child whose size equals the requested size exactly, so a child
    // of any other size is not counted.
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width == width && attributes.height == height)
            found = children[i];
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

/** A click in the middle of a window, as the server would deliver it. */
void click (Display* display, Window window, int width, int height)
{
    // A synthetic ButtonPress at the centre: for a 400 x 300 view that is (200, 150). XFlush sends
    // it without waiting for the server to answer.
    XEvent event {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.x = width / 2;
    event.xbutton.y = height / 2;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent (display, window, True, ButtonPressMask, &event);
    XFlush (display);
}
}

void runEditorChecks (HostSession& session, PluginInstance& instance)
{
    CheckReport& report = session.report;
    // DISPLAY is read only for the report text; XOpenDisplay with a null name uses the same
    // variable itself.
    const char* displayName = std::getenv ("DISPLAY");
    Display* display = XOpenDisplay (nullptr);
    if (!report.check ("Editor: an X server for the parent window", display != nullptr, "a display",
                       std::string ("DISPLAY=") + (displayName != nullptr ? displayName : "(unset)")
                           + (display != nullptr ? "" : ", cannot open")))
        return;

    IPlugView* view = instance.controller->createView (ViewType::kEditor);
    if (report.check ("Editor: the controller makes a view", view != nullptr, "a view", view != nullptr ? "a view" : "none"))
    {
        const tresult supported = view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID);
        report.check ("Editor: accepts \"X11EmbedWindowID\"", supported == kResultTrue, "0 (ok)", resultText (supported));
        ViewRect size {};
        const tresult sized = view->getSize (&size);
        report.check ("Editor: answers getSize", sized == kResultOk && size.getWidth() > 0 && size.getHeight() > 0,
                      "0 (ok) and a size", resultText (sized) + format (", %d x %d", int (size.getWidth()), int (size.getHeight())));

        // A zero or negative size from getSize still yields a 1 x 1 parent, since X does not
        // create zero-sized windows.
        const int width = std::max (1, int (size.getWidth()));
        const int height = std::max (1, int (size.getHeight()));
        const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, unsigned (width),
                                                   unsigned (height), 0, 0, 0);
        XMapWindow (display, parent);
        // XSync makes sure the parent exists and is mapped on the server before the view is
        // attached to it.
        XSync (display, False);

        HostFrame frame;
        // The frame is set before attached, so the view can already reach the run loop through the
        // frame's queryInterface while attaching.
        view->setFrame (&frame);
        const tresult attached = view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID);
        report.check ("Editor: attaches to the parent window", attached == kResultOk, "0 (ok)", resultText (attached));

        Window child = 0;
        // Pumps the run loop for up to 3 s, until a matching child is viewable and at least 3
        // timer ticks have fired. The XSync each round lets the window tree seen here catch up
        // with the server.
        frame.runFor (3000, [&] {
            XSync (display, False);
            child = mappedChild (display, parent, width, height);
            return child != 0 && frame.timerTicks() >= 3;
        });
        report.check ("Editor: a mapped child window of the view's size", child != 0, format ("%d x %d, viewable", width, height),
                      child != 0 ? "found" : "no such child");
        report.check ("Editor: timer ticks arrive", frame.timerTicks() >= 3, "at least 3 within 3 s", format ("%d", frame.timerTicks()));

        if (child != 0)
        {
            // The handler's perform count is taken before the click, so only the edits from the
            // click are compared with what the runner feeds.
            const int performsBefore = instance.handler.performs();
            click (display, child, width, height);
            frame.runFor (500, [&] { return instance.handler.performs() > performsBefore; });
            // The processor is prepared after the click, at 44100 Hz with 512-sample blocks, and
            // one block is run so that the edits queued since the click are fed in.
            instance.prepare (kSample32, 44100.0, 512);
            BlockRunner runner (instance);
            runner.run (512);
            const int performed = instance.handler.performs() - performsBefore;
            // Passes when begins equal ends and the runner fed exactly as many values as were
            // performed since the click: 1 begin, 1 end, 2 performed and 2 fed passes.
            report.check ("Editor: edits reach the next block", instance.handler.begins() == instance.handler.ends() && runner.fedEdits() == performed,
                          "begin and end paired, every performed value fed to the next block",
                          format ("%d begins, %d ends, %d performed, %d fed", instance.handler.begins(), instance.handler.ends(),
                                  performed, runner.fedEdits()));
            // Undo the click's edit the same way, so later checks find the instance as it was.
            click (display, child, width, height);
            // Waits for a perform beyond those of the first click, so it returns early only on the
            // second click's edit.
            frame.runFor (500, [&] { return instance.handler.performs() > performsBefore + performed; });
            BlockRunner after (instance);
            after.run (512);
            // The processor is stopped again, so later groups find it as it was before this block.
            instance.stop();
        }

        const tresult removed = view->removed();
        // Counted after removed, when the view should have unregistered its descriptors and
        // timers; any that are left are released by clear below.
        const int left = frame.handlerCount();
        report.check ("Editor: after removed, no handler remains", removed == kResultOk && left == 0,
                      "0 (ok) and 0 handlers", resultText (removed) + format (" and %d handlers", left));
        // The frame is detached and its leftover handler references dropped before the view's
        // reference is released.
        view->setFrame (nullptr);
        frame.clear();
        view->release();
        XDestroyWindow (display, parent);
    }
    XCloseDisplay (display);
}
