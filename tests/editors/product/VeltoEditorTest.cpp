/*
 * Tests the product editor: how its static formatters turn values into text, how its value boxes
 * and switches follow the core, when the invalid-file alert closes, and where each control sits
 * and takes the mouse. They also check knob and fader sizes taken from bundle bitmaps, sharing of
 * the decoded knob strip, and which knobs the routing mode enables. PanelTest joins PanelFixture's
 * core, host, editor and open() to gtest. Every core change goes through host.idle() before
 * anything is checked. Control tags run eight per slot, with the offset naming the control, and
 * the two centre knobs follow as tags 16 and 17.
 */
#include "editors/product/VeltoEditor.h"
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"

using namespace VSTGUI;
using namespace panel;

namespace
{
// Normalised values of the mode parameter; the routing test shows stereo yields routing mode 3 and
// dual mono yields 4.
constexpr float mono = 0.0f, dualMono = 0.5f, stereo = 1.0f;

struct PanelTest : PanelFixture, ::testing::Test
{
    void setMode (float normalised)
    {
        // The idle that follows lets the editor take in the notified change before the caller
        // checks any view.
        ASSERT_TRUE (core.setParameterNotify (VeltoApplicationCore::mode, normalised).success);
        host.idle();
    }

    /** The centre of a view in frame coordinates. */
    static CPoint centreOf (const CView* view)
    {
        // Works in the parent's coordinates from the view's rectangle, then converts to frame
        // coordinates; a view at left 40 and 24 wide gives x 52 before conversion.
        CPoint centre (view->getViewSize().left + view->getWidth() / 2, view->getViewSize().top + view->getHeight() / 2);
        return view->localToFrame (centre);
    }

    static bool isActive (const CView* view)
    {
        // Alpha is compared exactly, so the editor must set exactly 1 here and 0.4 below for these
        // checks to hold.
        return view->getMouseEnabled() && view->getAlphaValue() == 1.0f;
    }

    static bool isInactive (const CView* view)
    {
        return ! view->getMouseEnabled() && view->getAlphaValue() == 0.4f;
    }

    // Offset 5 within each slot's eight tags is panning, so slot 1's knob is tag 13.
    CView* panningKnob (int slot) const    { return editor->getControl (8 * slot + 5); }

    /** The size of a bundle bitmap in pixels, as the file holds it. */
    static CPoint pixelSize (const char* name)
    {
        SharedPointer<CBitmap> bitmap;
        bitmap.adopt (new CBitmap (name));
        // The pixel size is what the file holds, before any scale factor; a bitmap that fails to
        // load gives a zero point, which callers catch with ASSERT_GT on y.
        return bitmap->isLoaded() ? bitmap->getPlatformBitmap()->getPixelSize() : CPoint();
    }
};

// Lets EXPECT_EQ compare the editor's String results with plain literals and print them on
// failure.
std::string text (const String& s)
{
    return s.toStdString();
}
}

TEST (VeltoEditorTextTest, ValueTextsFollowTheirFormats)
{
    // Kinds in this order are valueText's first argument, so 3 is resonance and 5 is panning.
    enum { gain, highPass, lowPass, resonance, delay, panning };
    // Panning halves go to the even neighbour (24.5 gives 24% R, 25.5 gives 26% R), resonance
    // shows its magnitude, high pass drops the fraction, and gain and delay write a bare 0 without
    // decimals or sign.
    const struct { int kind; float value; const char* expected; } cases[] = {
        { panning, 0.0f, "C" }, { panning, 25.0f, "25% R" }, { panning, -25.0f, "25% L" },
        { panning, 24.5f, "24% R" }, { panning, 25.5f, "26% R" },
        { resonance, -40.0f, "40%" }, { highPass, 80.5f, "80 Hz" }, { lowPass, 12000.0f, "12.0 KHz" },
        { gain, -6.0f, "-6.0 dB" }, { gain, 0.0f, "0 dB" }, { gain, 3.0f, "+3.0 dB" },
        { delay, 1.5f, "1.50 ms" }, { delay, 0.0f, "0 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text (VeltoEditor::valueText (c.kind, c.value)), c.expected) << c.kind << " " << c.value;

    // The percentages are consistent with truncating the distance from 0.5 times 200: 0.7f lies
    // just below 0.7, so 0.19999999 times 200 falls short of 40 and shows 39% R; values a hair off
    // 0.5 truncate to 0 and read CENTER.
    const struct { float value; const char* expected; } balances[] = {
        { 0.5f, "CENTER" }, { 0.0f, "100% L" }, { 1.0f, "100% R" }, { 0.25f, "50% L" }, { 0.7f, "39% R" }, { 0.3f, "39% L" },
        { 0.49999997f, "CENTER" }, { 0.5000001f, "CENTER" },
    };
    for (const auto& c : balances)
        EXPECT_EQ (text (VeltoEditor::balanceText (c.value)), c.expected) << c.value;
}

TEST_F (PanelTest, ValueBoxesFollowTheCoreAndSwitchesChangeNoText)
{
    ASSERT_TRUE (open());
    ASSERT_TRUE (core.setParameterNotify (VeltoApplicationCore::balance, 0.25f).success);
    // Tag 12 is slot 1's offset 4, the delay, set by plain value 1.5 ms through the editor rather
    // than the core.
    ASSERT_TRUE (editor->setParameterPlain (8 + 4, false, 1.5f).success);     // delay of slot 1
    ASSERT_TRUE (core.setParameterNotify (0, 0.5f).success);           // gain of slot 0: 0 dB
    host.idle();
    EXPECT_EQ (editor->getBalanceValueBox()->getText(), "50% L");
    EXPECT_EQ (editor->getSlotPanel (1).valueBoxes[VeltoEditor::SlotPanel::delay]->getText(), "1.50 ms");
    EXPECT_EQ (editor->getSlotPanel (0).valueBoxes[VeltoEditor::SlotPanel::gain]->getText(), "0 dB");
    // The room box uses the resonance format of the core's current plain room level, so this holds
    // for any default level.
    EXPECT_EQ (editor->getRoomValueBox()->getText(), text (VeltoEditor::valueText (3, core.getParameter (VeltoApplicationCore::roomLevel)->getPlainValue())));

    std::vector<std::string> before;
    for (int slot = 0; slot < 2; ++slot)
        for (const CTextLabel* box : editor->getSlotPanel (slot).valueBoxes)
            before.push_back (box->getText());
    // Tag 6 is slot 0's phase switch (offset 6) and tag 15 is slot 1's solo switch (8 plus 7).
    ASSERT_TRUE (core.setParameterNotify (6, 1.0f).success);     // phase of slot 0
    ASSERT_TRUE (core.setParameterNotify (15, 1.0f).success);    // solo of slot 1
    host.idle();
    // Shows the switch change reached the editor, so unchanged texts below are not an update that
    // never arrived.
    EXPECT_EQ (editor->getControl (6)->getValueNormalized(), 1.0f);
    std::vector<std::string> after;
    for (int slot = 0; slot < 2; ++slot)
        for (const CTextLabel* box : editor->getSlotPanel (slot).valueBoxes)
            after.push_back (box->getText());
    EXPECT_EQ (after, before);
}

TEST_F (PanelTest, TheAlertClosesOnlyWhenItsOkReportsOne)
{
    ASSERT_TRUE (open());
    editor->showInvalidFileAlert();
    ASSERT_NE (frame()->getModalView(), nullptr);
    // A value of 0.5 must leave the modal alert open; only exactly 1 closes it.
    editor->valueChangedForTag (VeltoEditor::alertOkTag, 0.5f);
    EXPECT_NE (frame()->getModalView(), nullptr);
    editor->valueChangedForTag (VeltoEditor::alertOkTag, 1.0f);
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (PanelTest, ProbesFindEachControlAtItsPlaceMirroredForSlotOne)
{
    ASSERT_TRUE (open());
    setMode (stereo);   // every slot control takes the mouse
    // Slot 0's centres by tag offset: fader, resonance, high pass, low pass, delay, panning, phase, solo.
    const CPoint centres[] = { { 52, 128 }, { 244, 328 }, { 108, 328 }, { 176, 328 }, { 312, 328 }, { 380, 328 }, { 67, 250 }, { 39, 250 } };
    // Slot 1 mirrors slot 0 across the 888 point width and every control sits 60 points lower;
    // slot 1's fader centre is 888 − 52 = 836 across and 128 + 60 = 188 down.
    for (int slot = 0; slot < 2; ++slot)
        for (int k = 0; k < 8; ++k)
        {
            const CPoint expected (slot == 0 ? centres[k].x : 888 - centres[k].x, 60 + centres[k].y);
            const CControl* control = editor->getControl (8 * slot + k);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (centreOf (control), expected) << slot << " " << k;
            // Hit testing at the centre must return the control itself, so nothing may cover it at
            // that point.
            EXPECT_EQ (frame()->getViewAt (expected, true), control) << slot << " " << k;
        }

    setMode (mono);     // the balance knob takes the mouse again
    EXPECT_EQ (frame()->getViewAt (CPoint (444, 117), true), editor->getControl (16));
    EXPECT_EQ (frame()->getViewAt (CPoint (444, 274), true), editor->getControl (17));
    EXPECT_EQ (centreOf (editor->getBalanceValueBox()), CPoint (444, 81));
    EXPECT_EQ (centreOf (editor->getRoomValueBox()), CPoint (444, 238));

    // Value box centres by kind: the gain box sits at y 21 above the fader and the other five at y
    // 292, all shifted down by 60.
    const CCoord boxes[] = { 53, 108, 176, 244, 312, 380 };
    for (int slot = 0; slot < 2; ++slot)
    {
        const VeltoEditor::SlotPanel& panel = editor->getSlotPanel (slot);
        for (int kind = 0; kind < 6; ++kind)
        {
            const CCoord x = slot == 0 ? boxes[kind] : 888 - boxes[kind];
            EXPECT_EQ (centreOf (panel.valueBoxes[kind]), CPoint (x, 60 + (kind == 0 ? 21 : 292))) << slot << " " << kind;
        }
        const CRect area = editor->getListView (slot)->getParentView()->getViewSize();
        // Both list areas are 303 by 255; only their left edges differ between slots.
        EXPECT_EQ (area, slot == 0 ? CRect (90, 11, 393, 266) : CRect (51, 11, 354, 266));
        EXPECT_EQ (panel.irLabel->getWidth(), 186);
    }
}

TEST_F (PanelTest, AKnobFrameIsTheStripsWidthByAHundredthOfItsHeightAtScaleTwo)
{
    ASSERT_TRUE (open());
    const CPoint strip = pixelSize ("DottedPlasticKnob.png");
    ASSERT_GT (strip.y, 0);
    // Tags 1 to 5 are slot 0's knobs, 9 and 13 slot 1's resonance and panning, and 16 and 17 the
    // centre knobs.
    for (const int tag : { 1, 2, 3, 4, 5, 9, 13, 16, 17 })
    {
        const CControl* knob = editor->getControl (tag);
        // At scale 2 a frame is half the strip's pixel width by half its pixel height split into
        // 99 frames.
        EXPECT_EQ (knob->getWidth(), strip.x / 2) << tag;
        EXPECT_EQ (knob->getHeight(), strip.y / 2 / 99) << tag;
    }
    const CPoint solo = pixelSize ("SoloButton.png");
    EXPECT_EQ (editor->getControl (7)->getWidth(), solo.x / 2);
    // The solo picture stacks its off and on states, so its height is a quarter of the pixel
    // height: half for scale 2, half again for two states.
    EXPECT_EQ (editor->getControl (7)->getHeight(), solo.y / 4);
}

TEST_F (PanelTest, TheKnobStripIsDecodedOnceForAllItsKnobsAndNotAgainWhenTheEditorOpensAgain)
{
    // The pixels each knob draws from are its background bitmap's cairo surface, compared by
    // address.
    const auto pixels = [this] (int tag) { return editor->getControl (tag)->getBackground()->getPlatformBitmap()->getSurface(); };
    ASSERT_TRUE (open());
    // Held, so that a picture decoded again cannot take its place in memory.
    cairo_surface_t* strip = cairo_surface_reference (pixels (16));
    for (const int tag : { 1, 9, 17 })
        EXPECT_EQ (pixels (tag), strip) << tag;
    host.close();
    ASSERT_TRUE (open());
    // The same surface after closing and reopening means the decoded strip outlives the editor.
    EXPECT_EQ (pixels (16), strip);
    cairo_surface_destroy (strip);
}

TEST_F (PanelTest, TheFaderHandleTravelsTheFullHeight)
{
    ASSERT_TRUE (open());
    const CPoint head = pixelSize ("FaderHead.png");
    for (const int tag : { 0, 8 })
    {
        auto* fader = dynamic_cast<CVerticalSlider*> (editor->getControl (tag));
        ASSERT_NE (fader, nullptr);
        EXPECT_EQ (fader->getWidth(), head.x / 2);
        // The fader's track is 188 points high whatever the head picture.
        EXPECT_EQ (fader->getHeight(), 188);
        fader->setValueNormalized (1.0f);
        EXPECT_EQ (fader->getHandleTop(), fader->getViewSize().top);
        fader->setValueNormalized (0.0f);
        // At 0 the head rests on the bottom, its top one head height (half the pixel height) above
        // the view's bottom edge.
        EXPECT_EQ (fader->getHandleTop(), fader->getViewSize().bottom - head.y / 2);
    }
}

TEST_F (PanelTest, TheRoutingModeSwapsWhichKnobsTakeTheMouse)
{
    ASSERT_TRUE (open());
    setMode (stereo);
    ASSERT_EQ (core.getProcessingInfo().routingMode, 3);
    EXPECT_TRUE (isActive (panningKnob (0)));
    EXPECT_TRUE (isActive (panningKnob (1)));
    EXPECT_TRUE (isInactive (editor->getBalanceKnob()));

    setMode (dualMono);
    ASSERT_EQ (core.getProcessingInfo().routingMode, 4);
    EXPECT_TRUE (isInactive (panningKnob (0)));
    EXPECT_TRUE (isInactive (panningKnob (1)));
    EXPECT_TRUE (isActive (editor->getBalanceKnob()));
}

TEST_F (PanelTest, BuiltInStereoTheBalanceKnobIsInactiveFromTheStart)
{
    ASSERT_TRUE (open());
    setMode (stereo);
    host.close();
    ASSERT_TRUE (open());
    // Opening straight into stereo must apply the mode's enabled states at once, not only when the
    // mode changes later.
    EXPECT_TRUE (isInactive (editor->getBalanceKnob()));
    EXPECT_TRUE (isActive (panningKnob (0)));
    EXPECT_TRUE (isActive (panningKnob (1)));

    setMode (mono);
    host.close();
    ASSERT_TRUE (open());
    EXPECT_TRUE (isActive (editor->getBalanceKnob()));
    EXPECT_TRUE (isInactive (panningKnob (0)));
}
