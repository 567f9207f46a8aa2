/*
 * Checks how an embedded editor shares the keyboard with its host window. Keys go to the host
 * unless a text field is being typed in. While the field is typing, the editor's child window
 * holds the X input focus and passes on the keys the field does not use. HostWithEditor gives the
 * host window key events and focus, opens a frame with a knob and a text field, and saves and
 * restores LC_CTYPE around each test. hostKeys drains the host's connection after letting the
 * editor run, so each call returns only the key presses that arrived since the previous call.
 */
#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CTextEdit.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include "support/HostWindow.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <X11/keysym.h>

using namespace VSTGUI;

namespace
{
struct EditListener : IControlListener
{
    void valueChanged (CControl*) override {}
    // Only end edits are counted. A click on the knob completes one edit, and the first test waits
    // for it before typing.
    void controlEndEdit (CControl*) override { ++ends; }
    int ends = 0;
};

/** A host's window that has the keyboard, with an editor in it: a knob and a text field. */
struct HostWithEditor : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (host.display, nullptr) << "no X server: the test script starts one";
        previousLocale = std::setlocale (LC_CTYPE, nullptr);
        // The UTF-8 locale is set before the frame opens, and TearDown restores the previous one.
        std::setlocale (LC_CTYPE, "C.UTF-8");
        // The host window asks for key events and takes the focus, so any key the editor leaves
        // alone shows up on the host's own connection.
        XSelectInput (host.display, host.window, KeyPressMask | KeyReleaseMask);
        XSetInputFocus (host.display, host.window, RevertToParent, CurrentTime);
        XSync (host.display, False);
        frame = new CFrame (CRect (0, 0, 400, 120), nullptr);
        knob = new CKnob (CRect (20, 20, 80, 80), &listener, 1, nullptr, nullptr);
        frame->addView (knob);
        field = new CTextEdit (CRect (120, 40, 380, 60), &listener, 2, "");
        frame->addView (field);
        ASSERT_TRUE (frame->open (host.parent()));
        child = host.children().at (0);
        pointer = std::make_unique<XTestPointer> (host.display, child);
        // A few turns let the frame handle its opening events before a test starts pressing keys.
        turns (5);
    }

    void TearDown() override
    {
        if (frame != nullptr)
            frame->close();
        std::setlocale (LC_CTYPE, previousLocale.c_str());
    }

    void turns (int count)
    {
        for (int i = 0; i < count; ++i)
            runLoop.turn (10);
    }

    /** The keys the host's window got pressed since the last call, after the editor had its turns. */
    std::vector<KeySym> hostKeys()
    {
        // The editor runs first so that any key it forwards reaches the server. XSync then makes
        // the server's resulting events pending on the host's connection.
        turns (10);
        XSync (host.display, False);
        std::vector<KeySym> keys;
        while (XPending (host.display) > 0)
        {
            XEvent event;
            XNextEvent (host.display, &event);
            if (event.type == KeyPress)
                keys.push_back (XLookupKeysym (&event.xkey, 0));
        }
        return keys;
    }

    Window focused() const
    {
        Window window = 0;
        int revert = 0;
        XGetInputFocus (host.display, &window, &revert);
        return window;
    }

    bool until (const std::function<bool()>& done)
    {
        return runLoop.turnUntil (done);
    }

    HostWindow host { 400, 120 };
    XTestKeyboard keyboard { host.display };
    TestRunLoop runLoop;
    EditListener listener;
    CFrame* frame = nullptr;
    CKnob* knob = nullptr;
    CTextEdit* field = nullptr;
    Window child = 0;
    std::unique_ptr<XTestPointer> pointer;
    std::string previousLocale;
};
}

TEST_F (HostWithEditor, KeysReachTheHostWithThePointerOverAKnobAndAfterClickingIt)
{
    pointer->moveTo (50, 50);
    keyboard.tap (XK_space);
    EXPECT_EQ (hostKeys(), std::vector<KeySym> { XK_space });

    // Clicking the knob is a full begin and end edit. After it, the keyboard focus must still
    // belong to the host's window.
    pointer->click (50, 50);
    ASSERT_TRUE (until ([&] { return listener.ends == 1; }));
    keyboard.tap (XK_space);
    EXPECT_EQ (hostKeys(), std::vector<KeySym> { XK_space });
    EXPECT_EQ (focused(), host.window);
}

TEST_F (HostWithEditor, AFieldHasTheKeyboardWhileItTypesAndPassesOnWhatItDoesNotUse)
{
    pointer->click (200, 50);
    // Clicking the field makes it the focus view and moves the X focus to the editor's child
    // window.
    ASSERT_TRUE (until ([&] { return frame->getFocusView() == field; }));
    EXPECT_EQ (focused(), child);
    keyboard.type ("Cab 1");
    EXPECT_TRUE (until ([&] { return field->getText() == "Cab 1"; })) << field->getText();
    // The field consumes every typed character, so none of them reach the host.
    EXPECT_EQ (hostKeys(), std::vector<KeySym> {});

    // A key the field has no use for is the host's, as is Control with one.
    keyboard.tap (XK_F5);
    keyboard.tap (XK_s, { XK_Control_L });
    // Only the presence of each passed key is checked, not their order or how many events arrive.
    const std::vector<KeySym> passed = hostKeys();
    EXPECT_NE (std::find (passed.begin(), passed.end(), XK_F5), passed.end());
    EXPECT_NE (std::find (passed.begin(), passed.end(), XK_s), passed.end());

    // Return ends the typing: the field used it, and the host has its keyboard again.
    keyboard.tap (XK_Return);
    // The focus view clearing shows that editing ended. The X focus must then be back on the
    // host's window.
    EXPECT_TRUE (until ([&] { return frame->getFocusView() == nullptr; }));
    EXPECT_EQ (hostKeys(), std::vector<KeySym> {});
    EXPECT_EQ (focused(), host.window);
    keyboard.tap (XK_space);
    EXPECT_EQ (hostKeys(), std::vector<KeySym> { XK_space });
    EXPECT_EQ (field->getText(), "Cab 1");
}

TEST_F (HostWithEditor, AClickOutsideTheFieldGivesTheKeyboardBack)
{
    pointer->click (200, 50);
    ASSERT_TRUE (until ([&] { return focused() == child; }));
    pointer->click (50, 50);
    // A click on the knob, outside the field, ends the typing and returns the X focus to the host
    // without changing the text.
    EXPECT_TRUE (until ([&] { return focused() == host.window; }));
    keyboard.tap (XK_space);
    EXPECT_EQ (hostKeys(), std::vector<KeySym> { XK_space });
    EXPECT_EQ (field->getText(), "");
}
