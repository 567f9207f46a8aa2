/*
 * Tracks, for CLIPBOARD (slot 0) and PRIMARY (slot 1), whether this window really owns the
 * selection, the text it offers and the time it took ownership. Other clients' SelectionRequest
 * events are answered from that state, and a SelectionClear empties the slot. A paste stores a
 * single pending callback and asks the owner to convert into the incoming property as UTF8_STRING.
 * receive reads that property when the SelectionNotify arrives, retries once as STRING if refused,
 * and runs the callback. A new request replaces a callback still waiting, which then never runs.
 */
#include "platform/gui/X11Clipboard.h"

#include "platform/gui/UTF8Text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>

namespace VSTGUI
{
// Atoms are interned once per connection; passing False creates any that the server does not know
// yet.
X11Clipboard::X11Clipboard (Display* openDisplay, unsigned long ownWindow) : display (openDisplay), window (ownWindow)
{
    selections[0] = XInternAtom (display, "CLIPBOARD", False);
    selections[1] = XA_PRIMARY;
    targets = XInternAtom (display, "TARGETS", False);
    utf8String = XInternAtom (display, "UTF8_STRING", False);
    textTarget = XInternAtom (display, "TEXT", False);
    incremental = XInternAtom (display, "INCR", False);
    incoming = XInternAtom (display, "VELTO_SELECTION", False);
}

int X11Clipboard::indexOf (unsigned long selection) const
{
    // Any other selection gives -1, which handleEvent ignores on SelectionClear and answerRequest
    // treats as not owned.
    return selection == selections[0] ? 0 : selection == selections[1] ? 1 : -1;
}

void X11Clipboard::own (ClipboardKind kind, const std::string& text, unsigned long time)
{
    const int index = kind == ClipboardKind::kClipboard ? 0 : 1;
    XSetSelectionOwner (display, selections[index], window, time);
    Owned& selection = owned[index];
    // Ownership is read back because the server can refuse it, so text is kept only for a
    // selection the window actually holds.
    selection.owned = XGetSelectionOwner (display, selections[index]) == window;
    selection.text = selection.owned ? text : std::string();
    // Requests stamped earlier than this time are refused in answerRequest.
    selection.since = time;
}

void X11Clipboard::request (ClipboardKind kind, unsigned long time, std::function<void (const std::string&)> answer)
{
    // Only one paste can be pending: an earlier callback is dropped here without running.
    pending = std::move (answer);
    pendingSelection = selections[kind == ClipboardKind::kClipboard ? 0 : 1];
    pendingTime = time;
    // The property is cleared first so receive cannot read data left over from an earlier
    // transfer.
    XDeleteProperty (display, window, incoming);
    XConvertSelection (display, pendingSelection, utf8String, incoming, window, time);
}

bool X11Clipboard::handleEvent (XEvent& event)
{
    switch (event.type)
    {
        case SelectionRequest:
            answerRequest (event);
            return true;
        case SelectionClear:
            if (const int index = indexOf (event.xselectionclear.selection); index >= 0)
                owned[index] = Owned();
            return true;
        case SelectionNotify:
            receive (event);
            return true;
        default:
            return false;
    }
}

void X11Clipboard::answerRequest (XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Clients from before the conventions name no property: the target serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    // None is the refusal: it stays unless one of the branches below stores the text.
    reply.xselection.property = None;

    const int index = indexOf (request.selection);
    // Example: owned since time 1000, a request stamped 900 is refused, one stamped 1200 or
    // CurrentTime is answered.
    const bool current = index >= 0 && owned[index].owned
                      && (request.time == CurrentTime || request.time >= owned[index].since);
    // Our texts are one line long; one far beyond a request's size would need the incremental transfer.
    const std::string& text = current ? owned[index].text : std::string();
    // XMaxRequestSize counts 4-byte units: with 65535 units the limit is 262140 bytes, so text up
    // to 262075 bytes is sent in one piece.
    const bool fits = text.size() + 64 < size_t (XMaxRequestSize (display)) * 4;
    if (current && request.target == targets)
    {
        // Format 32 data is passed to Xlib as an array of longs, which an Atom array is; the count
        // is 4 atoms.
        const Atom offered[] = { targets, utf8String, XA_STRING, textTarget };
        XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (offered), 4);
        reply.xselection.property = property;
    }
    else if (current && fits && (request.target == utf8String || request.target == textTarget))
    {
        // A TEXT request is answered with UTF8_STRING as the property type.
        XChangeProperty (display, request.requestor, property, utf8String, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (text.data()), int (text.size()));
        reply.xselection.property = property;
    }
    else if (current && fits && request.target == XA_STRING)
    {
        const std::string latin1 = UTF8Text::toLatin1 (text);
        XChangeProperty (display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (latin1.data()), int (latin1.size()));
        reply.xselection.property = property;
    }
    // A reply is sent even when refused, so the requestor never waits for an answer that does not
    // come.
    XSendEvent (display, request.requestor, False, NoEventMask, &reply);
}

void X11Clipboard::receive (XEvent& event)
{
    const XSelectionEvent& notice = event.xselection;
    // Ignores notices for other windows and selections, and any that arrive when no paste is
    // waiting.
    if (! pending || notice.requestor != window || notice.selection != pendingSelection)
        return;
    if (notice.property == None)
    {
        // An owner without UTF-8 may still have Latin-1 text.
        if (notice.target == utf8String)
            XConvertSelection (display, pendingSelection, XA_STRING, incoming, window, pendingTime);
        else
            pending = nullptr;
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads the whole property (length in 32-bit units) and deletes it in the same call.
    const bool read = XGetWindowProperty (display, window, incoming, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                                          &count, &after, &data) == Success;
    std::string text;
    // Only 8-bit text of the two types is taken; an INCR reply or any other type leaves text
    // empty.
    if (read && data != nullptr && format == 8 && (type == utf8String || type == XA_STRING))
    {
        text.assign (reinterpret_cast<const char*> (data), count);
        if (type == XA_STRING)
            text = UTF8Text::fromLatin1 (text);
    }
    if (data != nullptr)
        XFree (data);
    // An incremental transfer (for texts far longer than a field's) is not taken.
    auto answer = std::move (pending);
    pending = nullptr;
    // On empty or unreadable text the callback is dropped without being run.
    if (! text.empty() && type != incremental)
        answer (text);
}

} // namespace VSTGUI
