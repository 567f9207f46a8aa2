/*
 * Tests a plug-in's editor in a real X server window, comparing it with a reference picture and
 * driving it with synthetic pointer input through XTest. WindowPlan::parse reads the file paths
 * and the screen positions of the add button, a knob and the value label. runWindowChecks loads
 * the module and state, makes the view and checks its platform types and size. It then runs three
 * sequences on one parent window, in order: the attached view's picture, drag, label fade, restart
 * and removal; twenty attach and remove cycles; and a second instance destroyed under its view.
 * Each outcome goes to the report.
 */
#include "WindowChecks.h"

#include "BlockRunner.h"
#include "HostFrame.h"
#include "HostSession.h"
#include "Renderer.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/ImageComparison.h"

#include <cairo.h>
#include <cstdio>
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

// Operands 0 to 2 are kept as text. Operands 3 to 5 must yield 2, 3 and 4 integers, such as
// "120,40" for the add button, "200,150,60" for the knob and drag distance, and "10,10,80,20" for
// the label rectangle. Any shortfall gives false.
bool WindowPlan::parse (char** operands)
{
    bundle = operands[0];
    stateFile = operands[1];
    referenceImage = operands[2];
    return std::sscanf (operands[3], "%d,%d", &addX, &addY) == 2
        && std::sscanf (operands[4], "%d,%d,%d", &knobX, &knobY, &dragDistance) == 3
        && std::sscanf (operands[5], "%d,%d,%d,%d", &labelX, &labelY, &labelWidth, &labelHeight) == 4;
}

namespace
{
// Root-window position of the parent window that runWindowChecks creates for the editor.
constexpr int parentX = 380, parentY = 530;

using Image = std::unique_ptr<cairo_surface_t, decltype (&cairo_surface_destroy)>;

// An empty holder that still carries the deleter, given when a capture fails.
Image noImage()
{
    return Image (nullptr, cairo_surface_destroy);
}

/** The first viewable child of the parent, or 0. */
Window viewWindow (Display* display, Window parent)
{
    // Waits for the server to handle pending requests, so the tree shows windows the plug-in has
    // just mapped or destroyed.
    XSync (display, False);
    Window root = 0, up = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A failed query counts as no child.
    if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// Counts the zero bits below a mask's lowest set bit. For example, 0xFF0000 gives 16, and a zero
// mask gives 0.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

/** The top-level window that holds window, raised above every other. */
void raiseTopLevel (Display* display, Window window)
{
    // Walks up the parents until the next one is the root, freeing each children list that
    // XQueryTree allocates. A failed query raises the window reached so far.
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    while (XQueryTree (display, window, &root, &up, &children, &count) != 0)
    {
        if (children != nullptr)
            XFree (children);
        if (up == root || up == 0)
            break;
        window = up;
    }
    // XGetImage gives undefined contents for parts of a window hidden by others, so the top-level
    // window is raised before each capture and pointer move.
    XRaiseWindow (display, window);
    XSync (display, False);
}

/** What the server shows of a window's rectangle, as an opaque image. */
Image capture (Display* display, Window window, int x, int y, int width, int height)
{
    raiseTopLevel (display, window);
    // Returns an empty image if the server cannot give the rectangle.
    XImage* pixels = XGetImage (display, window, x, y, unsigned (width), unsigned (height), AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return noImage();
    Image image (cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    // cairo needs a flush before its pixel memory is written directly and a mark_dirty afterwards.
    cairo_surface_flush (image.get());
    unsigned char* data = cairo_image_surface_get_data (image.get());
    const int stride = cairo_image_surface_get_stride (image.get());
    // Each channel is masked, shifted down by its mask's offset and kept to 8 bits, and alpha is
    // set opaque. For example, with red mask 0xFF0000, the pixel 0x336699 gives r = 0x33.
    const int red = shiftOf (pixels->red_mask), green = shiftOf (pixels->green_mask), blue = shiftOf (pixels->blue_mask);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel (pixels, column, row);
            const uint32_t r = uint32_t ((pixel & pixels->red_mask) >> red) & 0xFF;
            const uint32_t g = uint32_t ((pixel & pixels->green_mask) >> green) & 0xFF;
            const uint32_t b = uint32_t ((pixel & pixels->blue_mask) >> blue) & 0xFF;
            *reinterpret_cast<uint32_t*> (data + row * stride + column * 4) = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    cairo_surface_mark_dirty (image.get());
    XDestroyImage (pixels);
    return image;
}

/** A rectangle of an image, as an image of its own. */
Image crop (cairo_surface_t* source, int x, int y, int width, int height)
{
    // The source is offset by -x and -y, so the rectangle's corner lands at the part's origin. The
    // SOURCE operator copies pixels, alpha included, rather than blending them.
    Image part (cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_t* cairo = cairo_create (part.get());
    cairo_set_source_surface (cairo, source, -x, -y);
    cairo_set_operator (cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint (cairo);
    cairo_destroy (cairo);
    return part;
}

/** Real pointer input through XTest, at window coordinates. */
struct Pointer
{
    Display* display;
    // Coordinates given to moveTo are relative to this window.
    Window window;

    // XTest moves the pointer in root coordinates, so the position is translated first. A screen
    // of -1 means the current screen.
    void moveTo (int x, int y) const
    {
        raiseTopLevel (display, window);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XFlush (display);
    }

    void button (bool press) const
    {
        // Presses or releases button 1, flushing so the server gets the event before the frame's
        // loop runs.
        XTestFakeButtonEvent (display, 1, press ? True : False, CurrentTime);
        XFlush (display);
    }
};

// True when any entry at index from or later has the bit set. Passing an earlier count of entries
// therefore considers only the restarts requested since then.
bool hasFlag (const std::vector<int32>& flags, size_t from, int32 flag)
{
    for (size_t i = from; i < flags.size(); ++i)
        if ((flags[i] & flag) != 0)
            return true;
    return false;
}

/** The checks on one attached view, from its picture to its removal. */
void checkAttachedView (CheckReport& report, const WindowPlan& plan, PluginInstance& instance, IPlugView* view,
                        Display* display, Window parent, cairo_surface_t* reference)
{
    // The frame belongs to this function, so every exit path clears the view's frame before it
    // goes.
    HostFrame frame;
    view->setFrame (&frame);
    // The X11 window ID is passed as the parent pointer's value.
    const tresult attached = view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID);
    report.check ("Window: attaches to the parent window", attached == kResultOk, "0 (ok)", resultText (attached));
    Window child = 0;
    // Waits, within runFor's limit, until a viewable child exists and at least ten timer ticks
    // have passed, so the editor has had time to draw.
    frame.runFor (10000, [&] {
        child = viewWindow (display, parent);
        return child != 0 && frame.timerTicks() >= 10;
    });
    if (!report.check ("Window: the view maps its window", child != 0, "a viewable child", child != 0 ? "found" : "none"))
    {
        view->removed();
        view->setFrame (nullptr);
        return;
    }
    frame.runFor (300, [] { return false; });
    // The capture takes the reference's size from the child's top-left corner.
    const int width = cairo_image_surface_get_width (reference), height = cairo_image_surface_get_height (reference);
    {
        Image shown = capture (display, child, 0, 0, width, height);
        const ImageComparison compared = shown ? compareImages (shown.get(), reference, "velto-editor-window") : ImageComparison { false, "no picture" };
        report.check ("Window: the window shows the offscreen picture of the editor", compared.matches,
                      "within the kit's tolerance", compared.matches ? "it does" : compared.message);
    }
    // The label area of the reference is the picture at rest. The label counts as shown while a
    // live capture differs from it, and as faded once a capture matches again.
    Image labelAtRest = crop (reference, plan.labelX, plan.labelY, plan.labelWidth, plan.labelHeight);
    auto labelMatches = [&] {
        Image label = capture (display, child, plan.labelX, plan.labelY, plan.labelWidth, plan.labelHeight);
        return label && compareImages (label.get(), labelAtRest.get(), "velto-editor-label").matches;
    };

    // A knob dragged with the real pointer.
    const Pointer pointer { display, child };
    // Counts taken before the drag, so only this drag's edits are compared.
    const int begins = instance.handler.begins(), ends = instance.handler.ends(), performs = instance.handler.performs();
    pointer.moveTo (plan.knobX, plan.knobY);
    frame.runFor (100, [] { return false; });
    pointer.button (true);
    frame.runFor (100, [] { return false; });
    // Moves upward in five steps. For example, a distance of 50 gives positions 10, 20, 30, 40 and
    // 50 above the knob, each followed by a pause so the editor sees separate motions.
    for (int step = 1; step <= 5; ++step)
    {
        pointer.moveTo (plan.knobX, plan.knobY - plan.dragDistance * step / 5);
        frame.runFor (60, [] { return false; });
    }
    // The label is captured while the button is still held down.
    const bool labelShown = !labelMatches();
    pointer.button (false);
    // Waits for the end edit that the release should bring.
    frame.runFor (300, [&] { return instance.handler.ends() > ends; });
    const int performed = instance.handler.performs() - performs;
    report.check ("Window: a knob drag is one begin, some performs and one end edit",
                  instance.handler.begins() == begins + 1 && instance.handler.ends() == ends + 1 && performed > 0,
                  "1 begin, 1 end, performs",
                  format ("%d begins, %d ends, %d performs", instance.handler.begins() - begins, instance.handler.ends() - ends, performed));
    report.check ("Window: the drag shows the value label", labelShown, "the label differs from the picture at rest",
                  labelShown ? "shown" : "not shown");
    instance.prepare (kSample32, 44100.0, 512);
    {
        BlockRunner runner (instance);
        runner.run (512);
        // Every perform during the drag must reach the processor as one fed value in the next
        // block.
        report.check ("Window: the next block carries the dragged values", runner.fedEdits() == performed,
                      format ("%d values fed", performed), format ("%d", runner.fedEdits()));
    }
    instance.stop();

    // The label fades over the ticks that follow.
    const int ticks = frame.timerTicks();
    // The label may count as faded only after at least 40 ticks since the drag. If the limit ends
    // the wait first, the final capture below decides.
    frame.runFor (10000, [&] { return frame.timerTicks() - ticks >= 40 && labelMatches(); });
    const bool faded = labelMatches();
    report.check ("Window: timer ticks fade the value label out", faded, "the picture at rest again",
                  format (faded ? "faded within %d ticks" : "still shown after %d ticks", frame.timerTicks() - ticks));

    // A value changed through the blocks alone, as some hosts automate, then a click on the
    // button that adds a program: the program added plays that value, which the host's controller
    // does not show yet, so the host is asked on a tick of its run loop to read the values again.
    ParameterInfo automated {};
    // Stops at the first automatable parameter that is not the bypass, leaving its info in
    // automated.
    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
        if (instance.controller->getParameterInfo (i, automated) == kResultOk && (automated.flags & ParameterInfo::kCanAutomate) != 0
            && (automated.flags & ParameterInfo::kIsBypass) == 0)
            break;
    const ParamValue shown = instance.controller->getParamNormalized (automated.id);
    instance.prepare (kSample32, 44100.0, 512);
    {
        BlockRunner runner (instance);
        // Sends a value on the far side of the shown one. For example, 0.3 gives 0.875 and 0.7
        // gives 0.125, so the change is large either way.
        runner.changes().add (automated.id, 0, shown < 0.5 ? 0.875 : 0.125);
        runner.run (512);
    }
    instance.stop();
    // Restart requests made before the click are left out of the count.
    const size_t restartsBefore = instance.handler.restartFlags().size();
    pointer.moveTo (plan.addX, plan.addY);
    frame.runFor (100, [] { return false; });
    pointer.button (true);
    frame.runFor (100, [] { return false; });
    pointer.button (false);
    // kParamValuesChanged is the flag 4 that the report names.
    frame.runFor (1000, [&] { return hasFlag (instance.handler.restartFlags(), restartsBefore, kParamValuesChanged); });
    const bool restarted = hasFlag (instance.handler.restartFlags(), restartsBefore, kParamValuesChanged);
    report.check ("Window: after automation through the blocks alone, a click on the add button restarts the host with flag 4",
                  restarted, "restart (4)", restarted ? "restart (4)" : "none");

    // After removal, the frame must hold no handlers and the parent must have no viewable child.
    const tresult removed = view->removed();
    report.check ("Window: after removed, no handler remains and the window is gone",
                  removed == kResultOk && frame.handlerCount() == 0 && viewWindow (display, parent) == 0,
                  "0 (ok), 0 handlers, no child",
                  resultText (removed) + format (", %d handlers", frame.handlerCount()));
    view->setFrame (nullptr);
}

// Attaches and removes the same view up to 20 times with one frame, stopping at the first cycle
// that fails or leaves something behind.
void checkOpenCloseCycles (CheckReport& report, IPlugView* view, Display* display, Window parent)
{
    HostFrame frame;
    view->setFrame (&frame);
    int cycle = 0;
    std::string problem;
    // Because ++cycle runs before the loop ends, a failure in the first pass is reported as cycle
    // 1. Success leaves cycle at 20.
    for (; cycle < 20 && problem.empty(); ++cycle)
    {
        if (view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID) != kResultOk)
            problem = "attached refused";
        else
        {
            // Timer ticks add up across cycles on this frame, so pass n, counting from 0, waits
            // for 2(n+1) ticks: two more per cycle.
            frame.runFor (200, [&] { return frame.timerTicks() >= 2 * (cycle + 1); });
            if (view->removed() != kResultOk)
                problem = "removed refused";
            else if (frame.handlerCount() != 0 || viewWindow (display, parent) != 0)
                problem = format ("%d handlers left", frame.handlerCount());
        }
    }
    report.check ("Window: 20 open and close cycles", problem.empty(), "each attaches, removes and leaves nothing",
                  problem.empty() ? "they do" : format ("cycle %d: ", cycle) + problem);
    view->setFrame (nullptr);
    frame.clear();
}

// Destroys a second instance while its view is attached. The editor window must close, and the
// view must still be removable with no handlers left.
void checkProcessorReleasedFirst (CheckReport& report, HostSession& session, Display* display, Window parent)
{
    std::unique_ptr<PluginInstance> instance = session.createInstance ("the processor released first");
    if (instance == nullptr)
        return;
    IPlugView* view = instance->controller->createView (ViewType::kEditor);
    if (!report.check ("Window: a second instance makes a view", view != nullptr, "a view", view != nullptr ? "a view" : "none"))
        return;
    HostFrame frame;
    view->setFrame (&frame);
    const tresult attached = view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID);
    frame.runFor (300, [&] { return frame.timerTicks() >= 3; });
    instance->destroy();
    // The window is checked straight after destroy, before the frame runs again.
    const bool closed = viewWindow (display, parent) == 0;
    frame.runFor (300, [&] { return frame.handlerCount() == 0; });
    const int left = frame.handlerCount();
    const tresult removed = view->removed();
    view->setFrame (nullptr);
    view->release();
    report.check ("Window: releasing the processor first closes the editor and leaves the view safe",
                  attached == kResultOk && closed && left == 0 && removed == kResultOk && frame.handlerCount() == 0,
                  "attached, window closed, 0 handlers, removed 0 (ok)",
                  format ("attached %s, window %s, %d handlers, removed %s", resultText (attached).c_str(), closed ? "closed" : "open",
                          left, resultText (removed).c_str()));
    frame.clear();
}
}

int runWindowChecks (const WindowPlan& plan)
{
    CheckReport report;
    report.setScope ("editor window");
    PluginModule module;
    // FFTW, under the plug-in, keeps its plans for the whole process.
    const std::string error = module.open (plan.bundle, true);
    if (!report.check ("Module: loads", error.empty(), "loaded", error.empty() ? "loaded" : error))
        return report.finish();
    Display* display = XOpenDisplay (nullptr);
    int event = 0, firstError = 0, major = 0, minor = 0;
    // The synthetic pointer input needs XTest, so without it nothing else runs.
    if (!report.check ("Window: an X server with XTest", display != nullptr && XTestQueryExtension (display, &event, &firstError, &major, &minor),
                       "a display with XTest", display == nullptr ? "no display" : "checked"))
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return report.finish();
    }
    // The reference picture sets both the capture size and the size getSize must report.
    Image reference (cairo_image_surface_create_from_png (plan.referenceImage.c_str()), cairo_surface_destroy);
    const bool referenceRead = cairo_surface_status (reference.get()) == CAIRO_STATUS_SUCCESS;
    report.check ("Window: the reference picture", referenceRead, "a PNG file", plan.referenceImage);

    // host outlives the session scope and every instance made in it.
    HostApplication host;
    {
        HostSession session { report, module, {}, &host };
        std::unique_ptr<PluginInstance> instance;
        // Without the reference or a processor class no instance is made. The state check then
        // fails with no instance, and no view is created.
        if (referenceRead && findProcessorClass (report, module.factory(), session.processorClass))
            instance = session.createInstance ("the window checks");
        const std::string stateProblem = instance != nullptr ? Renderer::loadState (*instance, plan.stateFile.c_str()) : "no instance";
        IPlugView* view = nullptr;
        // Only reached with a successful load, which needs an instance, so instance is non-null
        // here.
        if (report.check ("Window: the instance takes the state", stateProblem.empty(), "taken", stateProblem.empty() ? "taken" : stateProblem))
            view = instance->controller->createView (ViewType::kEditor);
        if (report.check ("Window: createView (\"editor\") gives the view", view != nullptr, "a view", view != nullptr ? "a view" : "none"))
        {
            // Only X11 embedding must be supported. Every other platform type, and null, must
            // answer kResultFalse.
            const struct
            {
                const char* name;
                FIDString type;
                tresult expected;
            } types[] = { { "X11EmbedWindowID", kPlatformTypeX11EmbedWindowID, kResultTrue },
                          { "NSView", kPlatformTypeNSView, kResultFalse },
                          { "HIView", kPlatformTypeHIView, kResultFalse },
                          { "HWND", kPlatformTypeHWND, kResultFalse },
                          { "null", nullptr, kResultFalse } };
            for (const auto& type : types)
            {
                const tresult answer = view->isPlatformTypeSupported (type.type);
                report.check (std::string ("Window: platform type ") + type.name, answer == type.expected,
                              resultText (type.expected), resultText (answer));
            }
            const int width = cairo_image_surface_get_width (reference.get()), height = cairo_image_surface_get_height (reference.get());
            ViewRect size {};
            view->getSize (&size);
            report.check ("Window: getSize is the picture's size", size.getWidth() == width && size.getHeight() == height,
                          format ("%d x %d", width, height), format ("%d x %d", int (size.getWidth()), int (size.getHeight())));

            // Away from the corner where other window tests put theirs, should they run alongside.
            const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), parentX, parentY, unsigned (width),
                                                       unsigned (height), 0, 0, 0);
            // Mapped and synced before any attach, so the parent exists on the server when the
            // plug-in embeds into it.
            XMapWindow (display, parent);
            XSync (display, False);
            // The order matters: the cycles reuse the view that the first check removed, and that
            // view is released before a second instance's view is embedded in the same parent.
            checkAttachedView (report, plan, *instance, view, display, parent, reference.get());
            checkOpenCloseCycles (report, view, display, parent);
            view->release();
            checkProcessorReleasedFirst (report, session, display, parent);
            XDestroyWindow (display, parent);
        }
    }
    // The display is closed only after every view and window made on it is done.
    XCloseDisplay (display);
    module.close();
    return report.finish();
}
