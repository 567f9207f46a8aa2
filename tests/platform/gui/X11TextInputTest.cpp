/*
 * Drives a text field embedded in a host window with synthetic keyboard and pointer input, and
 * checks its text entry and selection handling against another client on the same X server.
 * OtherApplication is that client: it owns selections with text it offers, answers UTF8_STRING
 * requests for them, and asks for the field's selections, keeping the reply in received.
 * EmbeddedField sets a UTF-8 LC_CTYPE and makes sure the compose keys have key codes before it
 * opens the frame. Its pumpUntil alternates between serving the other client and turning the run
 * loop, so a selection transfer in either direction can complete while a test waits.
 */
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/FileDialogView.h"
#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"
#include "SelectorDelegate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

// After gtest: Xlib's macros (None, Bool, Status) would change its code.
#include "support/HostWindow.h"
#include "support/XTestKeyboard.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace VSTGUI;

namespace
{
/** Another application on the same X server, with a clipboard of its own to offer and to ask for. */
struct OtherApplication
{
    OtherApplication()
    {
        // The other client connects through DISPLAY, and its unmapped 1x1 window serves as both
        // the selection owner and the requestor whose property receives answers.
        display = XOpenDisplay (nullptr);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        utf8 = XInternAtom (display, "UTF8_STRING", False);
        targets = XInternAtom (display, "TARGETS", False);
        clipboard = XInternAtom (display, "CLIPBOARD", False);
        // Answers to this client's own requests are written to this property on its window, and
        // read then takes them from there.
        property = XInternAtom (display, "OTHER_APPLICATION", False);
        XSync (display, False);
    }
    ~OtherApplication()
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    void own (Atom selection, const std::string& text)
    {
        // The text is kept per selection so answer can serve the right one when this client owns
        // both PRIMARY and CLIPBOARD.
        offered[selection] = text;
        XSetSelectionOwner (display, selection, window, CurrentTime);
        XSync (display, False);
    }

    void ask (Atom selection, Atom target)
    {
        // Clearing received lets a caller wait on has_value to know that this request's answer has
        // arrived.
        received.reset();
        XConvertSelection (display, selection, target, property, window, CurrentTime);
        XFlush (display);
    }

    // Answers requests for what it offers and reads the answers to its own.
    void pump()
    {
        // Requests and notices are handled in one loop, because while the field pastes it is
        // waiting for this client to answer.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == SelectionRequest)
                answer (event.xselectionrequest);
            else if (event.type == SelectionNotify)
                read (event.xselection);
        }
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // For a selection never offered, operator[] yields an empty string.
        const std::string& text = offered[request.selection];
        // Only UTF8_STRING is served. For any other target the zero-initialized reply keeps
        // property as None, which tells the requestor the conversion was refused.
        if (request.target == utf8)
        {
            XChangeProperty (display, request.requestor, request.property, utf8, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (text.data()), int (text.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    void read (const XSelectionEvent& notice)
    {
        receivedType = None;
        // A None property in the notice means the owner refused, which is recorded as the literal
        // <refused>.
        if (notice.property == None)
        {
            received = std::string ("<refused>");
            return;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Passing True deletes the property once it is read, so a later answer is not mixed with
        // this one. The length is given in 32-bit units.
        XGetWindowProperty (display, window, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after, &data);
        receivedType = type;
        // A TARGETS reply is a list of atoms, and their names are joined with single spaces in the
        // order given. The copy test compares that as one string.
        if (type == XA_ATOM)
        {
            std::string names;
            for (unsigned long i = 0; i < count; ++i)
            {
                char* name = XGetAtomName (display, reinterpret_cast<Atom*> (data)[i]);
                names += std::string (names.empty() ? "" : " ") + name;
                XFree (name);
            }
            received = names;
        }
        else
            received = std::string (reinterpret_cast<const char*> (data), count);
        XFree (data);
    }

    Display* display;
    Window window;
    Atom utf8, targets, clipboard, property;
    std::map<Atom, std::string> offered;
    std::optional<std::string> received;
    Atom receivedType = None;
};

struct FieldListener : IControlListener
{
    void valueChanged (CControl*) override {}
};

/** An editor embedded in a host's window: a frame with one text field, opened on a real window. */
struct EmbeddedField : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (host.display, nullptr) << "no X server: the test script starts one";
        // The host's locale: compose sequences are read for it when the window opens.
        previousLocale = std::setlocale (LC_CTYPE, nullptr);
        std::setlocale (LC_CTYPE, "C.UTF-8");
        // The keys a user's layout has for composing, on spare key codes before the window opens.
        for (KeySym symbol : { XK_dead_acute, XK_dead_diaeresis, XK_Multi_key })
            ASSERT_NE (keyboard.codeFor (symbol), 0);
        frame = new CFrame (CRect (0, 0, 600, 420), nullptr);
        frame->setBackgroundColor (kBlackCColor);
        field = new CTextEdit (CRect (20, 20, 280, 40), &listener, 1, "");
        field->setHoriAlign (kLeftText);
        frame->addView (field);
        ASSERT_TRUE (frame->open (host.parent()));
        child = host.children().at (0);
        // A condition that is never true simply runs five turns, so the opening can settle.
        pumpUntil ([] { return false; }, 5);
    }

    void TearDown() override
    {
        if (frame != nullptr)
            frame->close();
        std::setlocale (LC_CTYPE, previousLocale.c_str());
    }

    // The other client is served before each check, because a paste only completes once that
    // client answers. A final pump and check after the last turn catch an answer that arrived
    // during it.
    bool pumpUntil (const std::function<bool()>& done, int turns = 300)
    {
        for (int turn = 0; turn < turns; ++turn)
        {
            other.pump();
            if (done())
                return true;
            runLoop.turn (10);
        }
        other.pump();
        return done();
    }

    void moveTo (int x, int y)
    {
        Window unused = 0;
        int rootX = 0, rootY = 0;
        // XTest motion works in root coordinates, so the point inside the child window is
        // translated first. A screen of -1 means the current screen.
        XTranslateCoordinates (host.display, child, DefaultRootWindow (host.display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent (host.display, -1, rootX, rootY, CurrentTime);
    }

    void click (int x, int y, unsigned int button = 1, int times = 1)
    {
        moveTo (x, y);
        for (int i = 0; i < times; ++i)
        {
            // Each repetition is a press followed by a release, so a times value of 2 makes a
            // double click.
            XTestFakeButtonEvent (host.display, button, True, CurrentTime);
            XTestFakeButtonEvent (host.display, button, False, CurrentTime);
        }
        XFlush (host.display);
    }

    bool textIs (const std::string& expected)
    {
        return pumpUntil ([&] { return field->getText() == expected; });
    }

    HostWindow host { 600, 420 };
    OtherApplication other;
    XTestKeyboard keyboard { host.display };
    TestRunLoop runLoop;
    FieldListener listener;
    CFrame* frame = nullptr;
    CTextEdit* field = nullptr;
    Window child = 0;
    std::string previousLocale;
};
}

TEST_F (EmbeddedField, TakesTheKeyboardOnlyWhenClickedAndTypesComposedCharacters)
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (host.display, &focused, &revert);
    EXPECT_NE (focused, child) << "opening must not take the keyboard from the host";

    click (30, 30);
    ASSERT_TRUE (pumpUntil ([&] { return frame->getFocusView() == field; }));
    XGetInputFocus (host.display, &focused, &revert);
    EXPECT_EQ (focused, child);

    keyboard.type ("Cab ");
    // A dead key, then a compose sequence.
    keyboard.tap (XK_dead_acute);
    keyboard.tap (XK_e);
    keyboard.tap (XK_Multi_key);
    keyboard.tap (XK_quotedbl);
    keyboard.tap (XK_u);
    EXPECT_TRUE (textIs ("Cab \xC3\xA9\xC3\xBC")) << field->getText();

    // Control+Left moves to the start of the last word and Backspace removes the space before it,
    // giving "Cab" followed by the composed pair. Shift+End then selects that pair, and typing X
    // replaces it, leaving CabX.
    keyboard.tap (XK_Left, { XK_Control_L });
    keyboard.tap (XK_BackSpace);
    keyboard.tap (XK_End, { XK_Shift_L });
    keyboard.type ("X");
    EXPECT_TRUE (textIs ("CabX")) << field->getText();
}

TEST_F (EmbeddedField, CopiesToAndPastesFromAnotherApplication)
{
    click (30, 30);
    ASSERT_TRUE (pumpUntil ([&] { return frame->getFocusView() == field; }));
    keyboard.type ("Bank");
    keyboard.tap (XK_dead_diaeresis);
    keyboard.tap (XK_u);
    ASSERT_TRUE (textIs ("Bank\xC3\xBC"));
    keyboard.tap (XK_a, { XK_Control_L });
    keyboard.tap (XK_c, { XK_Control_L });
    // Control+A then Control+C must make the field's child window the CLIPBOARD owner, as seen
    // from the other client's connection.
    ASSERT_TRUE (pumpUntil ([&] { return XGetSelectionOwner (other.display, other.clipboard) == child; }));

    // Each target is asked for in turn. UTF8_STRING returns the text as typed, STRING returns its
    // own byte form, and TARGETS returns the four targets the field offers, in that order.
    for (const auto& [target, expected] : std::vector<std::pair<Atom, std::string>> {
             { other.utf8, "Bank\xC3\xBC" }, { XA_STRING, "Bank\xFC" }, { other.targets, "TARGETS UTF8_STRING STRING TEXT" } })
    {
        other.ask (other.clipboard, target);
        ASSERT_TRUE (pumpUntil ([&] { return other.received.has_value(); }));
        EXPECT_EQ (*other.received, expected);
    }

    // Now the other client owns CLIPBOARD, so Control+V at the end of the text makes the field ask
    // that client and append the offered bytes.
    other.own (other.clipboard, "Cab\xE2\x9C\x93");
    keyboard.tap (XK_End);
    keyboard.tap (XK_v, { XK_Control_L });
    EXPECT_TRUE (textIs ("Bank\xC3\xBC" "Cab\xE2\x9C\x93")) << field->getText();

    // Cut empties the selection and offers it.
    keyboard.tap (XK_Home);
    // Control+Shift+Right from Home is expected to select the whole text as one word, so cutting
    // it empties the field.
    keyboard.tap (XK_Right, { XK_Control_L, XK_Shift_L });
    keyboard.tap (XK_x, { XK_Control_L });
    ASSERT_TRUE (textIs ("")) << field->getText();
    // After the cut, the field still owns CLIPBOARD and offers the text it cut.
    other.ask (other.clipboard, other.utf8);
    ASSERT_TRUE (pumpUntil ([&] { return other.received.has_value(); }));
    EXPECT_EQ (*other.received, "Bank\xC3\xBC" "Cab\xE2\x9C\x93");
}

TEST_F (EmbeddedField, SelectionIsThePrimarySelectionAndTheMiddleButtonPastesIt)
{
    field->setText ("Brown cabinet");
    click (30, 30);
    ASSERT_TRUE (pumpUntil ([&] { return frame->getFocusView() == field; }));
    // A double click on the second word selects it and offers it as the primary selection.
    const int x = 20 + int (kNormalFont->getStringWidth ("Brown ca"));
    click (x, 30, 1, 2);
    ASSERT_TRUE (pumpUntil ([&] { return XGetSelectionOwner (other.display, XA_PRIMARY) == child; }));
    other.ask (XA_PRIMARY, other.utf8);
    ASSERT_TRUE (pumpUntil ([&] { return other.received.has_value(); }));
    EXPECT_EQ (*other.received, "cabinet");

    other.own (XA_PRIMARY, "big ");
    // Stepping back by the width of "ca" puts the button 2 click at the start of "cabinet", where
    // the primary selection's text is inserted.
    click (x - int (kNormalFont->getStringWidth ("ca")), 30, 2);
    EXPECT_TRUE (textIs ("Brown big cabinet")) << field->getText();
}

TEST_F (EmbeddedField, TheKitsFileDialogOpensAndChoosesInTheWindow)
{
    TemporaryFolder banks, searchPath;
    writeFileBytes (banks / "First.json", "{}");
    writeFileBytes (banks / "Second.json", "{}");
    const std::string savedPath = std::getenv ("PATH") ? std::getenv ("PATH") : "";
    // run sees a PATH that holds only an empty folder, and the test then expects a FileDialogView
    // as the frame's modal view. The saved PATH is put back right after run.
    setenv ("PATH", searchPath.path().c_str(), 1);
    SelectorDelegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame);
    selector->setInitialDirectory (banks.path().c_str());
    ASSERT_TRUE (selector->run (&delegate));
    // The selector is released as soon as run returns, while the dialog stays open as the frame's
    // modal view.
    selector->forget();
    setenv ("PATH", savedPath.c_str(), 1);
    auto* dialog = dynamic_cast<FileDialogView*> (frame->getModalView());
    ASSERT_NE (dialog, nullptr);

    // The test expects a double click on the centre of row 2, converted to frame coordinates, to
    // choose Second.json and close the modal view.
    CPoint row = dialog->getList()->getCellBounds (2, 0).getCenter();
    dialog->getList()->localToFrame (row);
    click (int (row.x), int (row.y), 1, 2);
    EXPECT_TRUE (pumpUntil ([&] { return ! delegate.chosen.empty(); }));
    EXPECT_EQ (delegate.chosen, banks / "Second.json");
    EXPECT_EQ (frame->getModalView(), nullptr);
}
