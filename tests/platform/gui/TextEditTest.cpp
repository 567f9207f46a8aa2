#include "platform/gui/CFrame.h"
#include "platform/gui/CTextEdit.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TextLayoutCounter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace
{
struct TextListener : IControlListener
{
    void valueChanged (CControl* control) override
    {
        texts.push_back (static_cast<CTextEdit*> (control)->getText());
    }
    std::vector<std::string> texts;
};

// A container that records the keys its children let pass.
struct KeyRecorder : CViewContainer
{
    using CViewContainer::CViewContainer;
    int32 onKeyDown (VstKeyCode& key) override
    {
        passed.push_back (key.virt);
        return 1;
    }
    std::vector<int> passed;
};

VstKeyCode key (uint8_t virt, uint8_t modifier = 0)
{
    return VstKeyCode { 0, virt, modifier };
}

VstKeyCode character (int32_t c, uint8_t modifier = 0)
{
    return VstKeyCode { c, VKEY_NONE, modifier };
}

// The text with the selection in brackets, or the caret as "|", as the field holds them.
std::string state (const CTextEdit& edit)
{
    const EditableText& field = edit.getEditableText();
    const std::string& text = field.getText();
    const std::string start = field.prefix (field.selectionStart()), end = field.prefix (field.selectionEnd());
    if (! field.hasSelection())
        return start + "|" + text.substr (start.size());
    return start + "[" + text.substr (start.size(), end.size() - start.size()) + "]" + text.substr (end.size());
}

const CButtonState left (kLButton);
constexpr CCoord inset = 4;

struct FieldFixture : ::testing::Test
{
    void SetUp() override
    {
        edit = new CTextEdit (CRect (10, 10, 210, 30), &listener, 1, "Preset one");
        edit->setHoriAlign (kLeftText);
        edit->setTextInset (CPoint (inset, 0));
        edit->setImmediateTextChange (true);
        frame->addView (edit);
    }

    void press (const VstKeyCode& code)
    {
        VstKeyCode copy = code;
        frame->platformOnKeyDown (copy);
    }

    void type (const std::string& text)
    {
        for (char c : text)
            press (character (c));
    }

    // The x of the caret position after the first count characters, as the field draws it.
    CCoord xAfter (int32 count) const
    {
        renderOffscreen (frame.get());
        return 10 + inset + kNormalFont->getStringWidth (edit->getEditableText().prefix (count));
    }

    ScopedFrame frame { CRect (0, 0, 220, 80) };
    TextListener listener;
    CTextEdit* edit = nullptr;
};
}

TEST_F (FieldFixture, KeysMoveSelectAndEditAtTheCaret)
{
    frame->setFocusView (edit);
    // Focus given without a click puts the caret at the end.
    EXPECT_EQ (state (*edit), "Preset one|");
    press (key (VKEY_END));
    press (key (VKEY_LEFT, MODIFIER_CONTROL));
    EXPECT_EQ (state (*edit), "Preset |one");
    press (key (VKEY_END, MODIFIER_SHIFT));
    EXPECT_EQ (state (*edit), "Preset [one]");
    type ("two");
    EXPECT_EQ (state (*edit), "Preset two|");
    press (key (VKEY_HOME));
    press (key (VKEY_DELETE));
    press (key (VKEY_RIGHT, MODIFIER_CONTROL | MODIFIER_SHIFT));
    EXPECT_EQ (state (*edit), "[reset] two");
    press (key (VKEY_BACK));
    press (character (0xE9));
    EXPECT_EQ (state (*edit), "\xC3\xA9| two");
    // Every change was reported as it happened, with the field's whole text.
    EXPECT_EQ (listener.texts.back(), "\xC3\xA9 two");
    EXPECT_EQ (listener.texts.size(), 6u);
}

TEST_F (FieldFixture, EscapeRestoresAndReportsReturnKeepsAndBothPassOn)
{
    auto* dialog = new KeyRecorder (CRect (0, 40, 220, 80));
    auto* field = new CTextEdit (CRect (0, 0, 100, 20), &listener, 2, "Bank");
    field->setImmediateTextChange (true);
    dialog->addView (field);
    frame->addView (dialog);

    frame->setFocusView (field);
    type ("Mine");
    press (key (VKEY_ESCAPE));
    EXPECT_EQ (field->getText(), "Bank");
    EXPECT_EQ (listener.texts.back(), "Bank");
    EXPECT_EQ (frame->getFocusView(), nullptr);

    frame->setFocusView (field);
    type ("Mine");
    press (key (VKEY_ENTER));
    EXPECT_EQ (field->getText(), "BankMine");
    EXPECT_EQ (dialog->passed, (std::vector<int> { VKEY_ESCAPE, VKEY_ENTER }));

    // Without immediate change the text is reported once, when the edit ends with a change.
    listener.texts.clear();
    field->setImmediateTextChange (false);
    frame->setFocusView (field);
    type ("Cab");
    EXPECT_TRUE (listener.texts.empty());
    press (key (VKEY_RETURN));
    EXPECT_EQ (listener.texts, (std::vector<std::string> { "BankMineCab" }));
}

TEST_F (FieldFixture, MousePlacesDragsAndDoubleClicksWords)
{
    const CCoord y = 20;
    frame->platformOnMouseDown (CPoint (xAfter (3) + 1, y), left);
    frame->platformOnMouseUp (CPoint (xAfter (3) + 1, y), left);
    EXPECT_EQ (frame->getFocusView(), edit);
    EXPECT_EQ (state (*edit), "Pre|set one");

    frame->platformOnMouseDown (CPoint (xAfter (1), y), left);
    frame->platformOnMouseMoved (CPoint (xAfter (5) - 1, y), left);
    frame->platformOnMouseUp (CPoint (xAfter (5) - 1, y), left);
    EXPECT_EQ (state (*edit), "P[rese]t one");

    frame->platformOnMouseDown (CPoint (xAfter (10), y), CButtonState (kLButton | kShift));
    frame->platformOnMouseUp (CPoint (xAfter (10), y), left);
    EXPECT_EQ (state (*edit), "P[reset one]");

    frame->platformOnMouseDown (CPoint (xAfter (8), y), CButtonState (kLButton | kDoubleClick));
    EXPECT_EQ (state (*edit), "Preset [one]");
    // A click past the end puts the caret there.
    frame->platformOnMouseDown (CPoint (200, y), left);
    frame->platformOnMouseUp (CPoint (200, y), left);
    EXPECT_EQ (state (*edit), "Preset one|");
}

TEST_F (FieldFixture, ClipboardAndPrimarySelectionWithoutAWindow)
{
    auto* other = new CTextEdit (CRect (10, 40, 210, 60), &listener, 2, "");
    frame->addView (other);
    frame->setFocusView (edit);
    press (key (VKEY_LEFT, MODIFIER_CONTROL));
    press (key (VKEY_END, MODIFIER_SHIFT));
    press (character ('c', MODIFIER_CONTROL));
    frame->setFocusView (other);
    press (character ('v', MODIFIER_CONTROL));
    press (character ('v', MODIFIER_CONTROL));
    EXPECT_EQ (other->getText(), "oneone");

    // Cut takes the text away; the shortcut with Shift held (capital letters) works alike.
    press (character ('A', MODIFIER_CONTROL | MODIFIER_SHIFT));
    press (character ('x', MODIFIER_CONTROL));
    EXPECT_EQ (other->getText(), "");
    press (character ('v', MODIFIER_CONTROL));
    EXPECT_EQ (other->getText(), "oneone");

    // Selecting offers the primary selection; a middle click pastes it where it lands.
    frame->setFocusView (edit);
    press (key (VKEY_HOME));
    press (key (VKEY_RIGHT, MODIFIER_CONTROL | MODIFIER_SHIFT));
    renderOffscreen (frame.get());
    frame->platformOnMouseDown (CPoint (205, 50), CButtonState (kMButton));
    EXPECT_EQ (other->getText(), "oneonePreset");
}

TEST_F (FieldFixture, CaretAndSelectionAreDrawn)
{
    edit->setBackColor (kBlackCColor);
    edit->setFontColor (kWhiteCColor);
    edit->setText ("");
    auto columnLit = [&] (int x) {
        auto image = renderOffscreen (frame.get());
        return pixelAt (image->getSurface(), x, 20).red > 200;
    };
    EXPECT_FALSE (columnLit (int (10 + inset)));
    frame->setFocusView (edit);
    EXPECT_TRUE (columnLit (int (10 + inset)));

    type ("abc");
    const int after = int (std::round (xAfter (3)));
    EXPECT_TRUE (columnLit (after));
    press (key (VKEY_HOME, MODIFIER_SHIFT));
    auto image = renderOffscreen (frame.get());
    // The selection is filled behind the text: a pixel between the letters takes its colour.
    const Pixel behind = pixelAt (image->getSurface(), int (10 + inset + 1), 13);
    EXPECT_EQ (behind, (Pixel { 51, 102, 204, 255 }));
}

TEST_F (FieldFixture, LongTextScrollsToKeepTheCaretInView)
{
    edit->setText (std::string (80, 'w'));
    frame->setFocusView (edit);
    press (key (VKEY_END));
    renderOffscreen (frame.get());
    // The end of the text is in view: a click at the right edge lands at the last position.
    frame->platformOnMouseDown (CPoint (205, 20), left);
    frame->platformOnMouseUp (CPoint (205, 20), left);
    EXPECT_EQ (edit->getEditableText().getCaret(), 80);
    press (key (VKEY_HOME));
    renderOffscreen (frame.get());
    frame->platformOnMouseDown (CPoint (10 + inset, 20), left);
    EXPECT_EQ (edit->getEditableText().getCaret(), 0);
}

TEST_F (FieldFixture, ALongTextIsLaidOutOnceForEachChange)
{
    std::string text;
    for (int i = 0; text.size() < 2000; ++i)
        text += "Cab " + std::to_string (i) + " ";
    edit->setText (text);
    frame->setFocusView (edit);
    // A font's first use measures it on sample lines of Pango's own.
    kNormalFont->getAscent();
    size_t before = textLayoutsMade();
    renderOffscreen (frame.get());
    EXPECT_LE (textLayoutsMade() - before, 1u);
    for (int i = 0; i < 3; ++i)
    {
        before = textLayoutsMade();
        type ("x");
        renderOffscreen (frame.get());
        EXPECT_LE (textLayoutsMade() - before, 1u) << "key " << i;
    }
    before = textLayoutsMade();
    renderOffscreen (frame.get());
    EXPECT_EQ (textLayoutsMade() - before, 0u);
}

TEST (TextEditCarets, CaretsLieWhereEachPrefixEndsAndTheLastAtTheWholeWidth)
{
    // A control character takes no width; a byte that is not UTF-8 is one character.
    const std::string latin = "Cab 1\x07x\xFFz";
    const std::vector<CCoord> offsets = kNormalFont->getCaretOffsets (latin);
    const EditableText field (latin);
    ASSERT_EQ (offsets.size(), size_t (field.length() + 1));
    for (int32 i = 0; i <= field.length(); ++i)
        EXPECT_NEAR (offsets[size_t (i)], kNormalFont->getStringWidth (field.prefix (i)), 0.01) << i;

    // Runs of other scripts and directions: one offset a character, rising to the line's width.
    const std::string mixed = "Cab \xD7\xA8\xD7\x9E 1 \xE3\x82\xAD";
    const std::vector<CCoord> mixedOffsets = kNormalFont->getCaretOffsets (mixed);
    ASSERT_EQ (mixedOffsets.size(), size_t (EditableText (mixed).length() + 1));
    EXPECT_TRUE (std::is_sorted (mixedOffsets.begin(), mixedOffsets.end()));
    EXPECT_NEAR (mixedOffsets.back(), kNormalFont->getStringWidth (mixed), 0.01);
}

TEST (TextEditFocus, AModalViewGivesItsFieldTheFocusAndKeysPassToItsParents)
{
    ScopedFrame frame (CRect (0, 0, 300, 200));
    TextListener listener;
    auto* outside = new CTextEdit (CRect (0, 0, 100, 20), &listener, 1, "outside");
    frame->addView (outside);
    frame->setFocusView (outside);

    auto* dialog = new KeyRecorder (CRect (50, 50, 250, 150));
    dialog->setWantsFocus (true);
    auto* field = new CTextEdit (CRect (10, 40, 190, 56), &listener, 2, "Preset 1");
    dialog->addView (new CTextLabel (CRect (10, 10, 190, 30), "Rename"));
    dialog->addView (field);
    ASSERT_TRUE (frame->setModalView (dialog));
    EXPECT_EQ (frame->getFocusView(), field);
    VstKeyCode x { 'X', VKEY_NONE, 0 }, up { 0, VKEY_UP, 0 };
    frame->platformOnKeyDown (x);
    EXPECT_EQ (field->getText(), "Preset 1X");
    EXPECT_EQ (outside->getText(), "outside");
    // A key the field does not take goes to the dialog.
    EXPECT_TRUE (frame->platformOnKeyDown (up));
    EXPECT_EQ (dialog->passed, (std::vector<int> { VKEY_UP }));

    // A click on the dialog's own area gives it the focus: its keys reach it directly.
    frame->platformOnMouseDown (CPoint (60, 140), left);
    EXPECT_EQ (frame->getFocusView(), dialog);

    // A dialog without a field takes the focus itself.
    frame->setModalView (nullptr);
    auto* alert = new KeyRecorder (CRect (50, 50, 250, 150));
    alert->setWantsFocus (true);
    ASSERT_TRUE (frame->setModalView (alert));
    EXPECT_EQ (frame->getFocusView(), alert);
}
