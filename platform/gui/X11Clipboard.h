#pragma once

#include "platform/gui/IPlatformFrame.h"

typedef struct _XDisplay Display;
union _XEvent;

namespace VSTGUI
{
/**
    The desktop's CLIPBOARD and PRIMARY selections for one window, as the X11 conventions
    (ICCCM) have them: owning a selection means answering every other application's requests
    for its text (as UTF8_STRING, STRING or TEXT, and the list of TARGETS), and pasting means
    asking the owner to convert it into a property of our window, which arrives later as an
    event. So nothing here waits: the window hands its selection events to handleEvent.

    The text lives as long as the window: like any X application without a clipboard manager,
    a closed editor takes what it copied with it.
*/
class X11Clipboard
{
public:
    X11Clipboard (Display* display, unsigned long window);
    X11Clipboard (const X11Clipboard&) = delete;
    X11Clipboard& operator= (const X11Clipboard&) = delete;

    /** Owns the selection with text from time (the event that asked for it). */
    void own (ClipboardKind kind, const std::string& text, unsigned long time);
    /** Asks the selection's owner for its text; answer runs when it arrives. */
    void request (ClipboardKind kind, unsigned long time, std::function<void (const std::string&)> answer);
    /** Handles a selection event of this window; false for any other event. */
    bool handleEvent (_XEvent& event);

private:
    struct Owned
    {
        bool owned = false;
        std::string text;
        unsigned long since = 0;
    };

    int indexOf (unsigned long selection) const;
    void answerRequest (_XEvent& event);
    void receive (_XEvent& event);

    Display* display;
    unsigned long window;
    unsigned long selections[2];
    unsigned long targets, utf8String, textTarget, incremental, incoming;
    Owned owned[2];
    std::function<void (const std::string&)> pending;
    unsigned long pendingSelection = 0, pendingTime = 0;
};

} // namespace VSTGUI
