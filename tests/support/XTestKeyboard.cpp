/*
 * Types on the X server's keyboard through XTest. codeFor returns a key code already mapped to a
 * symbol, or maps the symbol onto the highest unused key code and records it; the destructor
 * clears every recorded code again. tap presses the held modifiers and, for a symbol on its key's
 * second level, Shift. It then presses and releases the key, and releases Shift and the modifiers
 * before flushing.
 */
#include "support/XTestKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestKeyboard::~XTestKeyboard()
{
    if (display == nullptr)
        return;
    for (KeyCode code : borrowed)
    {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping (display, code, 1, &none, 1);
    }
    XSync (display, False);
}

KeyCode XTestKeyboard::codeFor (KeySym symbol)
{
    if (KeyCode code = XKeysymToKeycode (display, symbol); code != 0)
        return code;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes (display, &first, &last);
    // A code counts as spare when every symbol on it is NoSymbol; the search goes from the highest
    // code down.
    for (int code = last; code >= first; --code)
    {
        KeySym* symbols = XGetKeyboardMapping (display, KeyCode (code), 1, &perCode);
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && symbols[i] == NoSymbol;
        XFree (symbols);
        if (! empty)
            continue;
        XChangeKeyboardMapping (display, code, 1, &symbol, 1);
        // The sync gets the new mapping to the server before any key event uses it.
        XSync (display, False);
        borrowed.push_back (KeyCode (code));
        return KeyCode (code);
    }
    return 0;
}

void XTestKeyboard::tap (KeySym symbol, std::initializer_list<KeySym> held)
{
    for (KeySym modifier : held)
        XTestFakeKeyEvent (display, codeFor (modifier), True, CurrentTime);
    const KeyCode code = codeFor (symbol);
    // A symbol on the shifted level of its key is typed with Shift.
    const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol && XkbKeycodeToKeysym (display, code, 0, 1) == symbol;
    if (shifted)
        XTestFakeKeyEvent (display, codeFor (XK_Shift_L), True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent (display, codeFor (XK_Shift_L), False, CurrentTime);
    for (KeySym modifier : held)
        XTestFakeKeyEvent (display, codeFor (modifier), False, CurrentTime);
    XFlush (display);
}

void XTestKeyboard::type (const std::string& text)
{
    // Each byte is used as its own keysym, which matches for Latin-1 characters.
    for (char c : text)
        tap (KeySym (static_cast<unsigned char> (c)));
}
