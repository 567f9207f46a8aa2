/*
 * Gives a CFrame its X11 window. create opens a private display connection, makes a child of the
 * host's window and registers the connection and a paint timer with the host's run loop. onEvent
 * drains queued events through the input method and the clipboard, then the mouse, key and expose
 * handling, and afterwards paints the accumulated pendingRedraw region through an off-screen cairo
 * image. Every X call runs inside an X11ErrorTrap, and the X11ConnectionWatch marks a broken
 * connection, after which the frame tells its CFrame and closes itself. close defers the deletion
 * while events are being dispatched.
 */
#include "platform/gui/X11Frame.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/UTF8Text.h"
#include "platform/gui/X11Clipboard.h"
#include "platform/gui/X11ConnectionWatch.h"
#include "platform/gui/X11ErrorTrap.h"
#include "platform/gui/X11Keyboard.h"
#include "platform/gui/X11TextInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

namespace VSTGUI
{
namespace
{
// A press counts as a double click when the same button comes again within 400 ms and within 4
// units, in frame coordinates after zoom, of the previous press.
constexpr unsigned long doubleClickTime = 400;
constexpr CCoord doubleClickDistance = 4;
// About one paint per screen refresh.
constexpr uint32 paintInterval = 16;

// Mod1 is taken as Alt; mouse buttons and modifier keys share one flag set.
int32 buttonsOf (unsigned int state)
{
    int32 buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

int32 buttonFlag (unsigned int button)
{
    return button == Button1 ? kLButton : button == Button2 ? kMButton : button == Button3 ? kRButton : 0;
}

// Keypad navigation keys map to the same virtual keys as the main block, so editing behaves the
// same with either.
VstKeyCode keyCodeOf (KeySym symbol, unsigned int state)
{
    VstKeyCode code;
    code.modifier = uint8_t ((state & ShiftMask ? MODIFIER_SHIFT : 0) | (state & ControlMask ? MODIFIER_CONTROL : 0)
                             | (state & Mod1Mask ? MODIFIER_ALTERNATE : 0));
    switch (symbol)
    {
        case XK_BackSpace: code.virt = VKEY_BACK; return code;
        case XK_Tab: code.virt = VKEY_TAB; return code;
        case XK_Return: code.virt = VKEY_RETURN; return code;
        case XK_KP_Enter: code.virt = VKEY_ENTER; return code;
        case XK_Escape: code.virt = VKEY_ESCAPE; return code;
        case XK_End: code.virt = VKEY_END; return code;
        case XK_Home: code.virt = VKEY_HOME; return code;
        case XK_Left: code.virt = VKEY_LEFT; return code;
        case XK_Up: code.virt = VKEY_UP; return code;
        case XK_Right: code.virt = VKEY_RIGHT; return code;
        case XK_Down: code.virt = VKEY_DOWN; return code;
        case XK_Delete: code.virt = VKEY_DELETE; return code;
        case XK_Page_Up: code.virt = VKEY_PAGEUP; return code;
        case XK_Page_Down: code.virt = VKEY_PAGEDOWN; return code;
        case XK_KP_Home: code.virt = VKEY_HOME; return code;
        case XK_KP_End: code.virt = VKEY_END; return code;
        case XK_KP_Left: code.virt = VKEY_LEFT; return code;
        case XK_KP_Right: code.virt = VKEY_RIGHT; return code;
        case XK_KP_Up: code.virt = VKEY_UP; return code;
        case XK_KP_Down: code.virt = VKEY_DOWN; return code;
        case XK_KP_Delete: code.virt = VKEY_DELETE; return code;
        default: break;
    }
    // Latin-1 key symbols are their code points; Unicode ones carry theirs below 0x1000000.
    if (symbol >= 0x20 && symbol <= 0xff)
        code.character = int32_t (symbol);
    else if (symbol >= 0x1000100 && symbol <= 0x110ffff)
        code.character = int32_t (symbol - 0x1000000);
    return code;
}

// cairo keeps a record of every shared-memory upload the server has not confirmed yet and frees
// the confirmed ones only when it prepares its next upload; a display closed with one pending
// loses it, once per closed window. So the server is caught up with and one more upload buffer
// is made and dropped, which frees them.
void releasePendingUploads (Display* display, cairo_surface_t* windowSurface)
{
    X11ErrorTrap trap (display);
    trap.sync();
    // Making this buffer is what makes cairo free the confirmed uploads; the buffer itself is not
    // used.
    cairo_surface_destroy (cairo_surface_create_similar_image (windowSurface, CAIRO_FORMAT_ARGB32, 64, 64));
    trap.sync();
}
}

// Returns null when there is no parent, no display or window creation fails; on failure the
// half-made frame is deleted, which closes the display. The window's pixel size is the view size
// times the zoom, rounded: 300×200 at zoom 1.5 gives 450×300.
X11Frame* X11Frame::create (CFrame* frame, uintptr_t parentWindow, IRunLoop& runLoop)
{
    if (parentWindow == 0)
        return nullptr;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    auto* platformFrame = new X11Frame (frame, display, runLoop);
    const CRect& size = frame->getViewSize();
    if (! platformFrame->createWindow (parentWindow, int (std::lround (size.getWidth() * frame->getZoom())),
                                       int (std::lround (size.getHeight() * frame->getZoom()))))
    {
        delete platformFrame;
        return nullptr;
    }
    return platformFrame;
}

// The watch is made before any other call on the display, so losing the server cannot end the
// process.
X11Frame::X11Frame (CFrame* owner, Display* openDisplay, IRunLoop& loop)
    : frame (owner), display (openDisplay), connection (new X11ConnectionWatch (openDisplay)), runLoop (loop)
{
}

bool X11Frame::createWindow (uintptr_t parent, int windowWidth, int windowHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return false;
    X11ErrorTrap trap (display);
    XWindowAttributes parentAttributes {};
    // Checking the parent first turns an invalid parent id into a trapped error instead of a
    // failed child window.
    if (XGetWindowAttributes (display, Window (parent), &parentAttributes) == 0 || ! trap.sync())
        return false;

    const int screen = DefaultScreen (display);
    Visual* visual = DefaultVisual (display, screen);
    XSetWindowAttributes attributes {};
    // A background of None keeps the server from clearing exposed areas, so they are never shown
    // blank before redraw paints them.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap (display, screen);
    // No keys until the editor takes the keyboard (X11Keyboard): until then they are the host's.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
                          | StructureNotifyMask | LeaveWindowMask | FocusChangeMask;
    const Window child = XCreateWindow (display, Window (parent), 0, 0, unsigned (windowWidth), unsigned (windowHeight), 0,
                                        DefaultDepth (display, screen), InputOutput, visual,
                                        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (! trap.sync())
        return false;
    window = child;
    width = windowWidth;
    height = windowHeight;
    textInput = new X11TextInput (display, window);
    constexpr long keyEvents = KeyPressMask | KeyReleaseMask;
    const long inputEvents = textInput->eventMask();
    // The keyboard gets the event mask the window has without keys and the key mask to add once it
    // takes the keyboard. Non-key events that the input method wants are selected now; its key
    // events are selected only together with the keyboard.
    keyboard = new X11Keyboard (display, window, Window (parent), attributes.event_mask | (inputEvents & ~keyEvents),
                                keyEvents | (inputEvents & keyEvents));
    if ((inputEvents & ~keyEvents) != 0)
        XSelectInput (display, window, attributes.event_mask | (inputEvents & ~keyEvents));
    clipboard = new X11Clipboard (display, window);
    XMapWindow (display, window);
    if (! trap.sync())
        return false;
    windowSurface = cairo_xlib_surface_create (display, window, visual, width, height);
    registered = runLoop.registerEventHandler (ConnectionNumber (display), this);
    timerRegistered = runLoop.registerTimer (paintInterval, this);
    // False makes create delete the frame, whose destructor unregisters only what did succeed.
    return registered && timerRegistered;
}

// Unregistering from the run loop comes first, so no callback reaches a frame being torn down; the
// surface and its pending uploads are released while the window still exists, and the display is
// closed last.
X11Frame::~X11Frame()
{
    if (registered)
        runLoop.unregisterEventHandler (this);
    if (timerRegistered)
        runLoop.unregisterTimer (this);
    if (windowSurface != nullptr)
    {
        releasePendingUploads (display, windowSurface);
        cairo_surface_finish (windowSurface);
        cairo_surface_destroy (windowSurface);
    }
    {
        X11ErrorTrap trap (display);
        // The keyboard is given back only over a live connection, since calls on a lost one do
        // nothing.
        if (keyboard != nullptr && ! isLost())
            keyboard->giveBack (lastEventTime);
        delete keyboard;
        delete clipboard;
        delete textInput;
        if (window != 0)
            XDestroyWindow (display, window);
        trap.sync();
    }
    delete connection;
    XCloseDisplay (display);
}

void X11Frame::invalidRect (const CRect& rect)
{
    CRect bounded = rect;
    // Bounded to the window and widened to whole pixels: (-5, 10, 20.5, 30) in a 100×50 window
    // becomes (0, 10, 21, 30).
    bounded.bound (CRect (0, 0, width, height));
    if (bounded.isEmpty())
        return;
    pendingRedraw.unite (CRect (std::floor (bounded.left), std::floor (bounded.top), std::ceil (bounded.right),
                                std::ceil (bounded.bottom)));
}

void X11Frame::setSize (const CRect& rect)
{
    // The rect is in window pixels; a size that rounds to zero or less is ignored.
    const int newWidth = int (std::lround (rect.getWidth())), newHeight = int (std::lround (rect.getHeight()));
    if (newWidth <= 0 || newHeight <= 0)
        return;
    X11ErrorTrap trap (display);
    XResizeWindow (display, window, unsigned (newWidth), unsigned (newHeight));
    cairo_xlib_surface_set_size (windowSurface, newWidth, newHeight);
    width = newWidth;
    height = newHeight;
    trap.sync();
    // Invalidates the new area so that it is painted on the next pass.
    invalidRect (rect);
}

void X11Frame::setClipboardText (ClipboardKind kind, const std::string& text)
{
    if (isLost())
        return;
    X11ErrorTrap trap (display);
    // The time of the last input event serves as the ownership timestamp.
    clipboard->own (kind, text, lastEventTime);
}

void X11Frame::requestClipboardText (ClipboardKind kind, std::function<void (const std::string&)> answer)
{
    if (isLost())
        return;
    X11ErrorTrap trap (display);
    clipboard->request (kind, lastEventTime, std::move (answer));
    // Flushed so the conversion request leaves now; the answer arrives later through onEvent.
    XFlush (display);
}

void X11Frame::setKeyboardTaken (bool take)
{
    // Asking for the state the keyboard is already in does nothing.
    if (isLost() || keyboard == nullptr || take == keyboard->isTaken())
        return;
    if (take)
        keyboard->take (lastEventTime);
    else
        keyboard->giveBack (lastEventTime);
}

void X11Frame::close()
{
    if (registered)
        runLoop.unregisterEventHandler (this);
    if (timerRegistered)
        runLoop.unregisterTimer (this);
    registered = timerRegistered = false;
    // Called from inside a handler, the frame is deleted by onEvent once dispatch ends; otherwise
    // it is deleted at once and must not be touched afterwards.
    if (dispatching)
        closeRequested = true;
    else
        delete this;
}

void X11Frame::onEvent()
{
    // Holds a reference so the CFrame outlives any handler that releases it during dispatch.
    SharedPointer<CFrame> keep (frame);
    dispatching = true;
    {
        X11ErrorTrap trap (display);
        // A handler may close the frame, and with it this window.
        while (! closeRequested && ! isLost() && XEventsQueued (display, QueuedAfterReading) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            handleEvent (event);
        }
        // Painting is skipped once the frame is closing or the connection is lost.
        if (! closeRequested && ! isLost())
            redraw();
    }
    dispatching = false;
    // close runs after dispatching is reset, so it deletes the frame immediately; nothing may
    // follow it.
    if (isLost() && ! closeRequested)
    {
        frame->platformFrameLost();
        close();
    }
    else if (closeRequested)
    {
        delete this;
    }
}

void X11Frame::onTimer()
{
    // Nothing queued and nothing to paint: no round trip.
    if (! isLost() && XEventsQueued (display, QueuedAlready) == 0 && pendingRedraw.isEmpty())
        return;
    onEvent();
}

bool X11Frame::isLost() const
{
    return connection->isLost();
}

bool X11Frame::isViewable() const
{
    XWindowAttributes attributes {};
    // This is a round trip; IsViewable also requires every ancestor, including the host's window,
    // to be mapped.
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void X11Frame::handleEvent (XEvent& event)
{
    // The input method sees every event first: a dead key goes no further.
    if (textInput->filter (event) || clipboard->handleEvent (event))
        return;
    const double zoom = frame->getZoom();
    switch (event.type)
    {
        case FocusIn:
            textInput->focusIn();
            break;
        case FocusOut:
            textInput->focusOut();
            keyboard->focusOut (event);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping (&event.xmapping);
            break;
        case Expose:
            // Exposed areas accumulate and are painted together once the queue is drained.
            pendingRedraw.unite (CRect (event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                        event.xexpose.y + event.xexpose.height));
            break;
        case ButtonPress:
        {
            // Window pixels are divided by the zoom: x 300 at zoom 1.5 is 200 in the frame.
            const CPoint where (event.xbutton.x / zoom, event.xbutton.y / zoom);
            const unsigned int button = event.xbutton.button;
            lastEventTime = event.xbutton.time;
            int32 buttons = buttonsOf (event.xbutton.state) & ~(kLButton | kMButton | kRButton);
            // Buttons 4 and 5 scroll vertically and 6 and 7 horizontally; 4 and 6 give +1 and the
            // others -1. Wheel buttons set no press state.
            if (button >= 4 && button <= 7)
            {
                const float distance = (button == 4 || button == 6) ? 1.0f : -1.0f;
                frame->platformOnMouseWheel (where, button <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX, distance, buttons);
                break;
            }
            if (button == lastPressButton && event.xbutton.time - lastPressTime < doubleClickTime
                && std::fabs (where.x - lastPressPoint.x) <= doubleClickDistance
                && std::fabs (where.y - lastPressPoint.y) <= doubleClickDistance)
            {
                buttons |= kDoubleClick;
                // Resetting the button makes a third quick press start a new sequence instead of
                // being a second double click.
                lastPressButton = 0;
            }
            else
            {
                lastPressButton = button;
                lastPressTime = event.xbutton.time;
                lastPressPoint = where;
            }
            pressedButtons |= buttonFlag (button);
            frame->platformOnMouseDown (where, buttons | buttonFlag (button));
            break;
        }
        case ButtonRelease:
            lastEventTime = event.xbutton.time;
            pressedButtons &= ~buttonFlag (event.xbutton.button);
            // Releases of wheel buttons are not reported.
            if (event.xbutton.button <= 3)
                frame->platformOnMouseUp (CPoint (event.xbutton.x / zoom, event.xbutton.y / zoom),
                                          buttonFlag (event.xbutton.button) | (buttonsOf (event.xbutton.state) & ~(kLButton | kMButton | kRButton)));
            break;
        case LeaveNotify:
        case UnmapNotify:
            // Hidden in the middle of a press (the host unmapped its window or ours), the window
            // loses the pointer's grab: the release goes nowhere.
            if (pressedButtons != 0 && (event.type == UnmapNotify || ! isViewable()))
            {
                pressedButtons = 0;
                frame->platformOnMouseCancel();
            }
            break;
        case MotionNotify:
            frame->platformOnMouseMoved (CPoint (event.xmotion.x / zoom, event.xmotion.y / zoom), buttonsOf (event.xmotion.state));
            break;
        case KeyPress:
            lastEventTime = event.xkey.time;
            // A key that the frame does not use is handed to the keyboard's passOn.
            if (! handleKeyPress (event))
                keyboard->passOn (event);
            break;
        case KeyRelease:
            lastEventTime = event.xkey.time;
            keyboard->passOnRelease (event);
            break;
        default:
            break;
    }
}

bool X11Frame::handleKeyPress (XEvent& event)
{
    unsigned long symbol = NoSymbol;
    const std::string typed = textInput->lookup (event, symbol);
    VstKeyCode code = keyCodeOf (symbol, event.xkey.state);
    // Keys that are not characters, and shortcuts with Control or Alt, go by their key symbol.
    if (code.virt != VKEY_NONE || (code.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE)) != 0 || typed.empty())
        return (code.character != 0 || code.virt != VKEY_NONE) && frame->platformOnKeyDown (code);
    // What the input method typed, one character at a time (a compose result may be several).
    const std::vector<size_t> starts = UTF8Text::characterStarts (typed);
    SharedPointer<CFrame> keep (frame);
    bool used = false;
    // starts ends with the text's size, so n characters give n+1 entries. Control characters, DEL
    // and malformed bytes, which decode to -1, are skipped, and the loop stops if a handler closes
    // the frame.
    for (size_t i = 0; i + 1 < starts.size() && ! closeRequested; ++i)
    {
        VstKeyCode character;
        character.character = UTF8Text::decodeAt (typed, starts[i]);
        character.modifier = code.modifier;
        if (character.character >= 0x20 && character.character != 0x7F)
            used = frame->platformOnKeyDown (character) || used;
    }
    return used;
}

void X11Frame::redraw()
{
    CRect rect = pendingRedraw;
    // Cleared before drawing, so invalidations made while drawing wait for the next paint.
    pendingRedraw = CRect();
    // After a shrink the pending region can reach past the window.
    rect.bound (CRect (0, 0, width, height));
    if (rect.isEmpty() || windowSurface == nullptr)
        return;
    // Drawn in a back buffer first, so the window never shows a half-drawn frame.
    const int bufferWidth = int (rect.getWidth()), bufferHeight = int (rect.getHeight());
    cairo_surface_t* buffer = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, bufferWidth, bufferHeight);
    {
        cairo_t* bufferCairo = cairo_create (buffer);
        // Translating before scaling maps a frame point p to p × zoom − rect.left: at zoom 2 with
        // rect.left 100, frame x 60 lands at buffer x 20.
        cairo_translate (bufferCairo, -rect.left, -rect.top);
        cairo_scale (bufferCairo, frame->getZoom(), frame->getZoom());
        CDrawContext context (bufferCairo);
        cairo_destroy (bufferCairo);
        const double zoom = frame->getZoom();
        context.clipRect (CRect (rect.left / zoom, rect.top / zoom, rect.right / zoom, rect.bottom / zoom));
        frame->platformDrawRect (&context, CRect (rect.left / zoom, rect.top / zoom, rect.right / zoom, rect.bottom / zoom));
    }
    cairo_surface_flush (buffer);
    cairo_t* windowCairo = cairo_create (windowSurface);
    // SOURCE replaces the window's pixels, alpha included, instead of blending over what was
    // there.
    cairo_set_operator (windowCairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface (windowCairo, buffer, rect.left, rect.top);
    cairo_rectangle (windowCairo, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill (windowCairo);
    cairo_destroy (windowCairo);
    cairo_surface_destroy (buffer);
    // cairo's output is flushed, then Xlib's, so the image reaches the server now rather than at
    // the next request.
    cairo_surface_flush (windowSurface);
    XFlush (display);
}

} // namespace VSTGUI
