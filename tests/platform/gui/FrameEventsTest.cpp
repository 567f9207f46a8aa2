/*
 * Drives a frame through its platform entry points (mouse press, move, release, wheel, cancel and
 * keys) and checks what its controls report to a RecordingListener. The listener collects values,
 * texts and a "b"/"e" string of edit begins and ends, so each test can compare whole sequences.
 * KnobModeEditor is handed to the frame to fix the knob mode per case. CountedView counts
 * destructions, so the modal tests can see a refused or removed view released once. Every test
 * builds its own frame and sends events in the press, move, release order a platform would.
 */
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/COptionMenuPopup.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/GenericStringListDataBrowserSource.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{
// Records every report of the controls it listens to.
struct RecordingListener : IControlListener
{
    // Records the value first, and the text for text edits, then runs the hook, so a hook that
    // inspects or changes the frame sees the record already updated.
    void valueChanged (CControl* control) override
    {
        values.push_back (control->getValue());
        if (auto* edit = dynamic_cast<CTextEdit*> (control))
            texts.push_back (edit->getText());
        // Calling an empty std::function throws std::bad_function_call, so the hook runs only when
        // a test has set one.
        if (onChange)
            onChange (control);
    }
    // Begins and ends go into one string, so a complete edit reads "be" and a missing or doubled
    // end shows up as "b" or "bee".
    void controlBeginEdit (CControl*) override  { events += "b"; }
    void controlEndEdit (CControl*) override    { events += "e"; }

    std::vector<float> values;
    std::vector<std::string> texts;
    std::string events;
    std::function<void (CControl*)> onChange;
};

// Editor stub whose only job is to return a fixed knob mode; each knob case passes one to its
// frame.
struct KnobModeEditor : VSTGUIEditorInterface
{
    explicit KnobModeEditor (int32 knobMode) : mode (knobMode) {}
    int32 getKnobMode() const override  { return mode; }
    int32 mode;
};

constexpr double pi = 3.14159265358979323846;
// Left button with no modifiers, shared by the presses that need no other flags.
const CButtonState left (kLButton);

// The angle is in radians and y grows downward, so a rising angle turns clockwise on screen;
// onCircle ((50, 50), 40, -pi / 2) gives (50, 10), straight above the centre.
CPoint onCircle (CPoint centre, double radius, double angle)
{
    return CPoint (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
}

// Counts destructions, to see that refused or removed views are released exactly once.
struct CountedView : CViewContainer
{
    explicit CountedView (int& counter) : CViewContainer (CRect (0, 0, 50, 50)), destroyed (counter) {}
    ~CountedView() override     { ++destroyed; }
    // A reference, so the counter must outlive the view.
    int& destroyed;
};
}

TEST (FrameEvents, KickButtonSendsOneOnPressAndZeroOnRelease)
{
    ScopedFrame frame (CRect (0, 0, 100, 100));
    RecordingListener listener;
    frame->addView (new CKickButton (CRect (10, 10, 30, 30), &listener, 1, nullptr));
    frame->platformOnMouseDown (CPoint (15, 15), left);
    frame->platformOnMouseUp (CPoint (15, 15), left);
    EXPECT_EQ (listener.values, (std::vector<float> { 1, 0 }));
    // The press begins the edit and the release ends it.
    EXPECT_EQ (listener.events, "be");
    // Outside the button nothing happens.
    frame->platformOnMouseDown (CPoint (50, 50), left);
    frame->platformOnMouseUp (CPoint (50, 50), left);
    // Still two values, so the click outside reported nothing.
    EXPECT_EQ (listener.values.size(), 2u);
}

TEST (FrameEvents, KnobDragsFollowTheEditorsKnobMode)
{
    // The knob's centre is (50, 50); its arc starts at 3π/4 and spans 3π/2 clockwise.
    const CPoint centre (50, 50);
    struct Case
    {
        int32 mode;
        float startValue;
        CPoint press, move;
        float expected;
    };
    // In circular mode the value is 3π/4 + value * 3π/2: -π/2 ≡ 3π/2 is halfway, giving 0.5, and
    // π/4 ≡ 9π/4 is the end, giving 1. π/2 - 0.1 lies in the gap, π/4 - 0.1 from the end and π/4 +
    // 0.1 from the start, so 1. Relative mode adds the swept angle: π/2 of 3π/2 adds or subtracts
    // 1/3.
    const Case cases[] = {
        { kCircularMode, 0.3f, onCircle (centre, 40, 3 * pi / 4), onCircle (centre, 40, 3 * pi / 4), 0.0f },
        { kCircularMode, 0.3f, onCircle (centre, 40, -pi / 2), onCircle (centre, 40, -pi / 2), 0.5f },
        { kCircularMode, 0.3f, onCircle (centre, 40, pi / 4), onCircle (centre, 40, pi / 4), 1.0f },
        // Just past the end of the arc the nearer end is taken.
        { kCircularMode, 0.3f, onCircle (centre, 40, pi / 2 - 0.1), onCircle (centre, 40, pi / 2 - 0.1), 1.0f },
        { kRelativCircularMode, 0.5f, onCircle (centre, 40, -pi / 2), onCircle (centre, 40, 0), 0.5f + 1.0f / 3 },
        { kRelativCircularMode, 0.5f, onCircle (centre, 40, 0), onCircle (centre, 40, -pi / 2), 0.5f - 1.0f / 3 },
        { kLinearMode, 0.5f, CPoint (50, 50), CPoint (80, 0), 0.75f },
        { kLinearMode, 0.5f, CPoint (50, 50), CPoint (50, 99), 0.255f },
    };
    for (const Case& c : cases)
    {
        // A fresh editor and frame for each case keep no state between modes; the editor is
        // declared first, so it outlives the frame.
        KnobModeEditor editor (c.mode);
        ScopedFrame frame (CRect (0, 0, 100, 100), &editor);
        RecordingListener listener;
        auto* knob = new CKnob (CRect (0, 0, 100, 100), &listener, 1, nullptr, nullptr);
        // Circular cases expect the same result whatever this start is; the relative and linear
        // cases build on it.
        knob->setValue (c.startValue);
        frame->addView (knob);
        frame->platformOnMouseDown (c.press, left);
        frame->platformOnMouseMoved (c.move, left);
        frame->platformOnMouseUp (c.move, left);
        EXPECT_NEAR (knob->getValue(), c.expected, 1e-4) << "mode " << c.mode;
        EXPECT_EQ (listener.events, "be") << "mode " << c.mode;
    }
}

TEST (FrameEvents, SliderHasItsMinimumAtTheBottom)
{
    ScopedFrame frame (CRect (0, 0, 40, 120));
    RecordingListener listener;
    // No handle bitmap: the handle's top travels from 10 (maximum) to 110 (minimum).
    auto* slider = new CVerticalSlider (CRect (0, 10, 20, 110), &listener, 1, 10, 110, nullptr, nullptr);
    frame->addView (slider);
    frame->platformOnMouseDown (CPoint (10, 109), left);
    EXPECT_NEAR (slider->getValue(), 0.01f, 1e-4);
    frame->platformOnMouseMoved (CPoint (10, 10), left);
    EXPECT_EQ (slider->getValue(), 1.0f);
    frame->platformOnMouseMoved (CPoint (10, 60), left);
    EXPECT_EQ (slider->getValue(), 0.5f);
    frame->platformOnMouseUp (CPoint (10, 60), left);
    // A handle top of 60 matches the value 0.5 from the last move.
    EXPECT_EQ (slider->getHandleTop(), 60);
    EXPECT_EQ (listener.events, "be");
}

TEST (FrameEvents, DataBrowserSelectsOnClickAndReportsDoubleClick)
{
    struct Selection : IGenericStringListDataBrowserSourceSelectionChanged
    {
        void dbSelectionChanged (int32 row, GenericStringListDataBrowserSource*) override  { selected.push_back (row); }
        void dbRowDoubleClick (int32 row, GenericStringListDataBrowserSource*) override    { doubleClicked.push_back (row); }
        std::vector<int32> selected, doubleClicked;
    } selection;
    const std::vector<std::string> rows { "a.wav", "b.wav", "c.wav", "d.wav" };
    ScopedFrame frame (CRect (0, 0, 100, 100));
    auto* source = new GenericStringListDataBrowserSource (&rows, &selection);
    source->setRowHeight (16);
    // Rows start at the browser's top, 20, and are 16 high: row 0 covers 20 to 36 and row 1 covers
    // 36 to 52.
    auto* browser = new CDataBrowser (CRect (0, 20, 100, 100), source);
    // Drops the reference taken at creation; the browser is what keeps the source in use.
    source->forget();
    frame->addView (browser);

    // y = 41 lies in row 1.
    frame->platformOnMouseDown (CPoint (10, 20 + 16 + 5), left);
    frame->platformOnMouseUp (CPoint (10, 20 + 16 + 5), left);
    EXPECT_EQ (browser->getSelectedRow(), 1);
    EXPECT_EQ (selection.selected, (std::vector<int32> { 1 }));
    EXPECT_TRUE (selection.doubleClicked.empty());

    // y = 73 lies in row 3; this press alone both moves the selection and reports the double
    // click, with no release needed.
    frame->platformOnMouseDown (CPoint (10, 20 + 3 * 16 + 5), CButtonState (kLButton | kDoubleClick));
    EXPECT_EQ (selection.selected, (std::vector<int32> { 1, 3 }));
    EXPECT_EQ (selection.doubleClicked, (std::vector<int32> { 3 }));
}

TEST (FrameEvents, TextEditWithImmediateChangeReportsEveryKeyAndSetTextNothing)
{
    ScopedFrame frame (CRect (0, 0, 100, 40));
    RecordingListener listener;
    auto* edit = new CTextEdit (CRect (0, 0, 100, 20), &listener, 5, "");
    edit->setImmediateTextChange (true);
    frame->addView (edit);
    // A VstKeyCode holds a character, a virtual key and a modifier; the character 0xE4 is stored
    // as the two UTF-8 bytes C3 A4.
    VstKeyCode a { 'a', 0, 0 }, umlaut { 0xE4, 0, 0 }, back { 0, VKEY_BACK, 0 };
    // No focus yet: keys go nowhere.
    EXPECT_FALSE (frame->platformOnKeyDown (a));
    frame->platformOnMouseDown (CPoint (5, 5), left);
    frame->platformOnMouseUp (CPoint (5, 5), left);
    EXPECT_EQ (frame->getFocusView(), edit);
    EXPECT_TRUE (frame->platformOnKeyDown (a));
    EXPECT_TRUE (frame->platformOnKeyDown (umlaut));
    // Backspace removes the whole two-byte character, leaving "a".
    EXPECT_TRUE (frame->platformOnKeyDown (back));
    EXPECT_EQ (listener.texts, (std::vector<std::string> { "a", "a\xC3\xA4", "a" }));
    edit->setText ("set");
    // Setting the text from code reports nothing, so the count stays at the three keys.
    EXPECT_EQ (listener.texts.size(), 3u);
    // A click elsewhere takes the focus away.
    frame->platformOnMouseDown (CPoint (50, 30), left);
    EXPECT_EQ (frame->getFocusView(), nullptr);
}

TEST (FrameEvents, TooltipAppearsWhenItsTimerFires)
{
    TestRunLoop runLoop;
    ScopedFrame frame (CRect (0, 0, 200, 100));
    frame->setBackgroundColor (kBlackCColor);
    auto* view = new CViewContainer (CRect (10, 10, 60, 40));
    view->setTooltipText ("Input level");
    frame->addView (view);
    frame->enableTooltips (true);

    // A move with no buttons over the view starts exactly one timer, and no box shows until it
    // fires.
    frame->platformOnMouseMoved (CPoint (20, 20), CButtonState());
    ASSERT_EQ (runLoop.timerCount(), 1u);
    // The box sits 18 points below the pointer.
    EXPECT_EQ (pixelAt (renderOffscreen (frame.get())->getSurface(), 25, 20 + 18 + 8), (Pixel { 0, 0, 0, 255 }));
    runLoop.fireTimers();
    EXPECT_EQ (runLoop.timerCount(), 0u);
    // After firing, the timer is gone and the same area shows the box's light fill.
    EXPECT_EQ (pixelAt (renderOffscreen (frame.get())->getSurface(), 21, 20 + 18 + 2), (Pixel { 255, 255, 225, 255 }));
    // A click hides it again.
    frame->platformOnMouseDown (CPoint (20, 20), left);
    EXPECT_EQ (pixelAt (renderOffscreen (frame.get())->getSurface(), 21, 20 + 18 + 2), (Pixel { 0, 0, 0, 255 }));
}

TEST (FrameEvents, HitTestFollowsTheMouse)
{
    ScopedFrame frame (CRect (0, 0, 100, 100));
    auto* container = new CViewContainer (CRect (20, 20, 80, 80));
    auto* inner = new CViewContainer (CRect (10, 10, 30, 30));
    container->addView (inner);
    frame->addView (container);
    CPoint where;
    // Before any move the frame knows no mouse location.
    EXPECT_FALSE (frame->getCurrentMouseLocation (where));
    // (35, 35) lies inside; (29, 29) lies just before the edge; (50, 50) lies outside because the
    // right and bottom edges are excluded; (5, 5) lies outside both containers.
    for (const CPoint& point : { CPoint (35, 35), CPoint (29, 29), CPoint (50, 50), CPoint (5, 5) })
    {
        frame->platformOnMouseMoved (point, CButtonState());
        ASSERT_TRUE (frame->getCurrentMouseLocation (where));
        EXPECT_EQ (where, point);
        // inner lies at 30 … 50 in frame coordinates.
        CPoint local = where;
        // Converts through both containers, so (35, 35) becomes (5, 5) in inner's coordinates.
        inner->frameToLocal (local);
        const bool inside = point.x >= 30 && point.x < 50 && point.y >= 30 && point.y < 50;
        EXPECT_EQ (inner->hitTest (local), inside) << point.x;
        // A deep search, so the innermost view at the point is returned, not the container.
        EXPECT_EQ (frame->getViewAt (where, true) == inner, inside) << point.x;
    }
}

TEST (FrameEvents, ViewRemovingItselfFromItsOwnCallbackIsReleasedAfterTheDispatch)
{
    int destroyed = 0;
    ScopedFrame frame (CRect (0, 0, 100, 100));
    RecordingListener listener;
    auto* dialog = new CountedView (destroyed);
    dialog->addView (new CKickButton (CRect (10, 10, 30, 30), &listener, 1, nullptr));
    ASSERT_TRUE (frame->setModalView (dialog));
    // Acts only on the press value 1; the view's removal makes it the sole value ever sent.
    listener.onChange = [&] (CControl* control) {
        if (control->getValue() == 1)
            frame->removeView (dialog, true);
    };
    frame->platformOnMouseDown (CPoint (15, 15), left);
    // By the time the press dispatch returns, the dialog has been destroyed exactly once.
    EXPECT_EQ (destroyed, 1);
    EXPECT_EQ (frame->getModalView(), nullptr);
    // The release goes nowhere: the button has left the frame.
    frame->platformOnMouseUp (CPoint (15, 15), left);
    EXPECT_EQ (listener.values, (std::vector<float> { 1 }));
    EXPECT_EQ (frame->getNbViews(), 0);
}

TEST (FrameEvents, OneModalViewAtATimeAndARefusedOneIsReleased)
{
    int destroyed = 0;
    // The listener outlives the frame: the press left open at the end ends when the frame closes.
    RecordingListener listener;
    ScopedFrame frame (CRect (0, 0, 100, 100));
    frame->addView (new CKickButton (CRect (60, 60, 90, 90), &listener, 1, nullptr));
    auto* first = new CountedView (destroyed);
    EXPECT_TRUE (frame->setModalView (first));
    // A second modal view is refused while one exists, and the refused view is destroyed at once.
    EXPECT_FALSE (frame->setModalView (new CountedView (destroyed)));
    EXPECT_EQ (destroyed, 1);
    EXPECT_EQ (frame->getModalView(), first);
    // While a modal view exists the rest of the frame gets no clicks.
    frame->platformOnMouseDown (CPoint (70, 70), left);
    frame->platformOnMouseUp (CPoint (70, 70), left);
    EXPECT_TRUE (listener.values.empty());
    // Passing null clears the modal view and releases the first one, making two destructions.
    EXPECT_TRUE (frame->setModalView (nullptr));
    EXPECT_EQ (destroyed, 2);
    frame->platformOnMouseDown (CPoint (70, 70), left);
    // With no modal view, the press reaches the button again.
    EXPECT_EQ (listener.values, (std::vector<float> { 1 }));
}

TEST (FrameEvents, OptionMenuPopUpScrollsWhenTallerThanTheFrame)
{
    ScopedFrame frame (CRect (0, 0, 120, 100));
    RecordingListener listener;
    auto* menu = new COptionMenu (CRect (10, 10, 110, 28), &listener, 3, nullptr, nullptr, COptionMenu::kCheckStyle);
    for (int i = 0; i < 40; ++i)
        menu->addEntry (("Entry " + std::to_string (i)).c_str());
    frame->addView (menu);

    frame->platformOnMouseDown (CPoint (20, 20), left);
    auto* popup = dynamic_cast<COptionMenuPopup*> (frame->getOverlay());
    ASSERT_NE (popup, nullptr);
    // 100 points hold 5 rows of 18 points inside the list's 1-point edge.
    EXPECT_EQ (popup->getVisibleRows(), 5);
    // 5 rows of 18 plus 2 is 92, which fits in 100; 6 rows would need 110.
    EXPECT_EQ (popup->getViewSize().getHeight(), 5 * COptionMenuPopup::rowHeight + 2);
    frame->platformOnMouseWheel (CPoint (20, 50), kMouseWheelAxisY, -3, CButtonState());
    // A wheel delta of -3 scrolls down three rows.
    EXPECT_EQ (popup->getFirstVisibleRow(), 3);
    frame->platformOnMouseWheel (CPoint (20, 50), kMouseWheelAxisY, -100, CButtonState());
    // Scrolling stops at 35, that is 40 entries less 5 visible rows.
    EXPECT_EQ (popup->getFirstVisibleRow(), 35);

    // The second visible row is entry 36.
    const CRect list = popup->getViewSize();
    // The top edge plus one and a half rows is the middle of the second visible row: 35 + 1 = 36.
    frame->platformOnMouseDown (CPoint (list.left + 20, list.top + 1 + COptionMenuPopup::rowHeight * 1.5), left);
    EXPECT_EQ (frame->getOverlay(), nullptr);
    EXPECT_EQ (menu->getCurrentIndex(), 36);
    // The reported value is the entry index, not a normalized one.
    EXPECT_EQ (listener.values, (std::vector<float> { 36 }));
    EXPECT_EQ (listener.events, "be");

    // A click outside the list closes it and picks nothing.
    frame->platformOnMouseDown (CPoint (20, 20), left);
    ASSERT_NE (frame->getOverlay(), nullptr);
    // The frame's far corner lies outside the list.
    frame->platformOnMouseDown (CPoint (119, 99), left);
    EXPECT_EQ (frame->getOverlay(), nullptr);
    EXPECT_EQ (listener.values.size(), 1u);
}

TEST (FrameEvents, OptionMenuIgnoresOutOfRangeEntries)
{
    RecordingListener listener;
    COptionMenu menu (CRect (0, 0, 50, 20), &listener, 1);
    // An empty menu has index -1 and refuses even index 0.
    EXPECT_EQ (menu.getCurrentIndex(), -1);
    EXPECT_EQ (menu.getValueNormalized(), 0);
    EXPECT_FALSE (menu.setCurrent (0));
    menu.addEntry ("One");
    // The first entry added becomes the current one; with a single entry its normalized value is
    // 0.
    EXPECT_EQ (menu.getCurrentIndex(), 0);
    EXPECT_EQ (menu.getValueNormalized(), 0);
    for (int32 index : { -1, 1, 100 })
        EXPECT_FALSE (menu.setCurrent (index));
    EXPECT_EQ (menu.getCurrentIndex(), 0);
}

TEST (FrameEvents, EveryEditThatBeginsEndsOnceWhateverCutsItsPressShort)
{
    // Four ways to interrupt a drag that has begun; each must send exactly one end.
    enum class Cut { frameCloses, controlRemoved, pressCancelled, editsEnded };
    const auto makeKnob = [] (IControlListener* listener) -> CControl* {
        return new CKnob (CRect (10, 10, 50, 50), listener, 1, nullptr, nullptr);
    };
    const auto makeSlider = [] (IControlListener* listener) -> CControl* {
        return new CVerticalSlider (CRect (10, 10, 50, 50), listener, 1, 10, 40, nullptr, nullptr);
    };
    const auto makeKick = [] (IControlListener* listener) -> CControl* {
        return new CKickButton (CRect (10, 10, 50, 50), listener, 1, nullptr);
    };
    // The unary plus turns the captureless lambdas into function pointers, so the list holds one
    // type.
    for (auto make : { +makeKnob, +makeSlider, +makeKick })
        for (Cut cut : { Cut::frameCloses, Cut::controlRemoved, Cut::pressCancelled, Cut::editsEnded })
        {
            RecordingListener listener;
            // A plain frame rather than ScopedFrame, so each path chooses when close is called.
            auto* frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
            auto* panel = new CViewContainer (CRect (0, 0, 100, 100));
            frame->addView (panel);
            CControl* control = make (&listener);
            // Keeps the control alive after it is removed, so isEditing can still be asked.
            SharedPointer<CControl> keep (control);
            panel->addView (control);
            frame->platformOnMouseDown (CPoint (30, 30), left);
            // The move after the press has begun the edit but not ended it.
            frame->platformOnMouseMoved (CPoint (30, 20), left);
            ASSERT_EQ (listener.events, "b");
            switch (cut)
            {
                case Cut::frameCloses: frame->close(); break;
                case Cut::controlRemoved: panel->removeView (control); break;
                case Cut::pressCancelled: frame->platformOnMouseCancel(); break;
                case Cut::editsEnded: frame->endEdits(); break;
            }
            EXPECT_EQ (listener.events, "be") << int (cut);
            EXPECT_FALSE (control->isEditing());
            // A closed frame is not sent any further events.
            if (cut != Cut::frameCloses)
            {
                // The release that comes after all ends nothing more.
                const size_t values = listener.values.size();
                frame->platformOnMouseMoved (CPoint (30, 10), left);
                frame->platformOnMouseUp (CPoint (30, 10), left);
                EXPECT_EQ (listener.events, "be") << int (cut);
                EXPECT_EQ (listener.values.size(), values) << int (cut);
                frame->close();
            }
        }
}
