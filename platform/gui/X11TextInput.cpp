/*
 * Opens the locale's input method and one input context for a window, and turns key presses into
 * UTF-8 text through it. If the locale is unsupported, the method will not open, neither wanted
 * style is offered or the context fails, nothing is kept. Every later call checks the context:
 * without one, filter takes no event, the focus calls do nothing and lookup gives only the key
 * symbol.
 */
#include "platform/gui/X11TextInput.h"

#include "platform/gui/UTF8Text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace VSTGUI
{
X11TextInput::X11TextInput (Display* display, unsigned long window)
{
    if (! XSupportsLocale())
        return;
    method = XOpenIM (display, nullptr, nullptr, nullptr);
    if (method == nullptr)
        return;
    // Only styles that draw nothing of their own in our window: the field shows the text. The
    // "nothing" style is the one in which Xlib's own method composes; "none" may not compose at all.
    XIMStyles* styles = nullptr;
    XIMStyle chosen = 0;
    if (XGetIMValues (method, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr)
    {
        // Styles are tried in this order, and the inner loop stops once one matches, so the first
        // style wins even when the method lists the second one earlier.
        for (const XIMStyle wanted : { XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone })
            for (unsigned short i = 0; i < styles->count_styles && chosen == 0; ++i)
                if (styles->supported_styles[i] == wanted)
                    chosen = wanted;
        XFree (styles);
    }
    if (chosen != 0)
        context = XCreateIC (method, XNInputStyle, chosen, XNClientWindow, Window (window), XNFocusWindow, Window (window),
                             nullptr);
    // Without a context the method is closed too, so the object holds both or neither.
    if (context == nullptr)
    {
        XCloseIM (method);
        method = nullptr;
    }
}

X11TextInput::~X11TextInput()
{
    if (context != nullptr)
        XDestroyIC (context);
    if (method != nullptr)
        XCloseIM (method);
}

long X11TextInput::eventMask() const
{
    long mask = 0;
    // XGetICValues gives null on success; on failure the mask goes back to 0 and adds no events.
    if (context != nullptr && XGetICValues (context, XNFilterEvents, &mask, nullptr) != nullptr)
        mask = 0;
    return mask;
}

bool X11TextInput::filter (XEvent& event)
{
    return context != nullptr && XFilterEvent (&event, None);
}

void X11TextInput::focusIn()
{
    if (context != nullptr)
        XSetICFocus (context);
}

void X11TextInput::focusOut()
{
    if (context != nullptr)
        XUnsetICFocus (context);
}

std::string X11TextInput::lookup (XEvent& keyPress, unsigned long& symbol)
{
    KeySym found = NoSymbol;
    if (context == nullptr)
    {
        char ignored[8];
        XLookupString (&keyPress.xkey, ignored, sizeof (ignored), &found, nullptr);
        symbol = found;
        return {};
    }
    std::vector<char> text (64);
    Status status = 0;
    int length = Xutf8LookupString (context, &keyPress.xkey, text.data(), int (text.size()), &found, &status);
    if (status == XBufferOverflow)
    {
        // On overflow the returned length is the size needed, so the second call fits: a 100-byte
        // text grows the buffer to 101.
        text.resize (size_t (length) + 1);
        length = Xutf8LookupString (context, &keyPress.xkey, text.data(), int (text.size()), &found, &status);
    }
    symbol = (status == XLookupKeySym || status == XLookupBoth) ? found : NoSymbol;
    if (status != XLookupChars && status != XLookupBoth)
        return {};
    return UTF8Text::displayable (std::string (text.data(), size_t (length)));
}

} // namespace VSTGUI
