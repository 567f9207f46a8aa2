#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// After gtest in the tests that include this: Xlib's macros (None, Bool, Status) would change its code.
#include <X11/Xlib.h>

/**
    The X server's real keyboard, typed on through XTest as a user would; spare key codes get the
    symbols a test needs (dead keys, Compose) and are given back at the end.
*/
class XTestKeyboard
{
public:
    explicit XTestKeyboard (Display* keyboardDisplay) : display (keyboardDisplay) {}
    ~XTestKeyboard();
    XTestKeyboard (const XTestKeyboard&) = delete;
    XTestKeyboard& operator= (const XTestKeyboard&) = delete;

    /** The key code that types symbol, lending a spare one when no key has it; 0 when none is spare. */
    KeyCode codeFor (KeySym symbol);
    /** Presses and releases the key of symbol (with Shift where the symbol needs it) while the
        modifiers are held. */
    void tap (KeySym symbol, std::initializer_list<KeySym> held = {});
    /** Taps the keys of Latin-1 text. */
    void type (const std::string& text);

private:
    Display* display;
    std::vector<KeyCode> borrowed;
};
