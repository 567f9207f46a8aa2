/*
 * Tests the alert, confirm and text-input dialog builders. Each test sets a builder's fields,
 * calls build() to get a container, then checks its size, its TextButton rectangles by tag, its
 * labels and field, or its rendered pixels. The expected sizes follow one layout: 16 pixels per
 * message line over an 80-pixel base, a width of the widest line plus 32 but at least 80, and 48
 * by 24 buttons whose top sits 40 above the bottom. Each dialog is released with forget(), or
 * through the frame it was given to.
 */
#include "editors/frame/AlertDialogBuilder.h"
#include "editors/frame/ConfirmDialogBuilder.h"
#include "editors/frame/TextInputDialogBuilder.h"
#include "editors/widgets/TextButton.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextEdit.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <map>

using namespace VSTGUI;

namespace
{
// Ignores clicks: the builders need a listener, but these tests only inspect layout.
struct Listener : IControlListener
{
    void valueChanged (CControl*) override {}
};

/** The buttons of a dialog by tag, with their rectangles. */
std::map<int, CRect> buttons (CViewContainer* dialog)
{
    std::map<int, CRect> found;
    for (int i = 0; i < dialog->getNbViews(); ++i)
        if (auto* button = dynamic_cast<TextButton*> (dialog->getView (i)))
            found[button->getTag()] = button->getViewSize();
    return found;
}

template <typename T>
std::vector<T*> viewsOf (CViewContainer* dialog)
{
    std::vector<T*> found;
    for (int i = 0; i < dialog->getNbViews(); ++i)
        if (auto* view = dynamic_cast<T*> (dialog->getView (i)))
            found.push_back (view);
    return found;
}

// The width is truncated to whole pixels, matching how the expected sizes are written.
int measured (const char* line)
{
    return int (kNormalFont->getStringWidth (line));
}

struct DialogFixture : ::testing::Test
{
    TestRunLoop runLoop;
    Listener listener;
};
}

TEST_F (DialogFixture, AOneLineAlertIs96HighWithItsButtonAtTheBottom)
{
    AlertDialogBuilder alert (&listener, 6015);
    alert.title = "Error";
    alert.setMessage ("File not found");
    CViewContainer* dialog = alert.build();
    // The width is the measured line plus 32, floored at 80; one line gives a height of 96.
    EXPECT_EQ (dialog->getViewSize(), CRect (0, 0, std::max (measured ("File not found") + 32, 80), 96));
    const double c = dialog->getWidth() / 2;
    // The 48-wide button is centred on c, with its top at 96 - 40 = 56.
    EXPECT_EQ (buttons (dialog), (std::map<int, CRect> { { 6015, CRect (c - 24, 56, c + 24, 80) } }));
    const auto labels = viewsOf<CTextLabel> (dialog);
    ASSERT_EQ (labels.size(), 2u);
    // The title is upper-cased and drawn red, across the full width from y 4 to 20. The message
    // line starts at x 16, from y 24 to 40.
    EXPECT_EQ (labels[0]->getText(), "ERROR");
    EXPECT_EQ (labels[0]->getFontColor(), kRedCColor);
    EXPECT_EQ (labels[0]->getViewSize(), CRect (0, 4, dialog->getWidth(), 20));
    EXPECT_EQ (labels[1]->getViewSize(), CRect (16, 24, 16 + measured ("File not found"), 40));
    EXPECT_TRUE (dialog->getWantsFocus());
    dialog->forget();
}

TEST_F (DialogFixture, WidthFollowsTheWidestLineAndNeverFallsBelowTheButton)
{
    struct Case { const char* message; int width; int height; };
    // "Hi" is floored to the 80 width; an empty message has no lines, so the height is 80; two
    // lines give 112.
    const Case cases[] = {
        { "A much longer line than the other\nshort", measured ("A much longer line than the other") + 32, 112 },
        { "Hi", 80, 96 },
        { "", 80, 80 },
    };
    for (const Case& c : cases)
    {
        AlertDialogBuilder alert (&listener, 1);
        alert.setMessage (c.message);
        CViewContainer* dialog = alert.build();
        EXPECT_EQ (dialog->getWidth(), c.width) << c.message;
        EXPECT_EQ (dialog->getHeight(), c.height) << c.message;
        dialog->forget();
    }
    AlertDialogBuilder twoLines (&listener, 1);
    twoLines.setMessage ("one\ntwo");
    CViewContainer* dialog = twoLines.build();
    const auto labels = viewsOf<CTextLabel> (dialog);
    ASSERT_EQ (labels.size(), 3u);
    // Consecutive message lines sit 16 pixels apart.
    EXPECT_EQ (labels[2]->getViewSize().top - labels[1]->getViewSize().top, 16);
    dialog->forget();
}

TEST_F (DialogFixture, ACentredDialogIsPlacedAroundItsPoint)
{
    AlertDialogBuilder alert (&listener, 1);
    alert.width = 162;
    alert.height = 112;
    alert.x = 445;
    alert.y = 243;
    alert.centred = true;
    CViewContainer* dialog = alert.build();
    // Centred around (445,243): 445 - 162/2 = 364 and 243 - 112/2 = 187; the width and height then
    // give 526 and 299.
    EXPECT_EQ (dialog->getViewSize(), CRect (364, 187, 526, 299));
    dialog->forget();
}

TEST_F (DialogFixture, ConfirmButtonsSitAroundTheCentre)
{
    for (bool neutral : { false, true })
    {
        ConfirmDialogBuilder confirm (&listener, 1, 2);
        confirm.width = 200;
        confirm.showNeutral = neutral;
        confirm.neutralTag = 3;
        confirm.setMessage ("Sure?");
        CViewContainer* dialog = confirm.build();
        // At width 200 the centre is 100. Two buttons leave an 8-pixel gap (48 to 96 and 104 to
        // 152). With the neutral button there are 4-pixel gaps, with tag 1 left, the neutral tag 3
        // in the middle and tag 2 right.
        const std::map<int, CRect> expected = neutral
            ? std::map<int, CRect> { { 1, CRect (24, 56, 72, 80) }, { 3, CRect (76, 56, 124, 80) }, { 2, CRect (128, 56, 176, 80) } }
            : std::map<int, CRect> { { 1, CRect (48, 56, 96, 80) }, { 2, CRect (104, 56, 152, 80) } };
        EXPECT_EQ (buttons (dialog), expected) << neutral;
        dialog->forget();
    }
}

TEST_F (DialogFixture, TheRenameDialogPlacesItsFieldBetweenMessageAndButtons)
{
    TextInputDialogValueHolder holder;
    TextInputDialogBuilder rename (&listener, 6016, 6017);
    rename.title = "RENAME PRESET";
    rename.setMessage ("Enter a new name for the preset");
    // The extra line makes room for the field: height 112, the field in the second line band from
    // 40 to 56, and the buttons at 72.
    rename.lineCount += 1;
    rename.text = "Warm";
    rename.valueHolder = &holder;
    holder.setValue (rename.text);
    CViewContainer* dialog = rename.build();
    EXPECT_EQ (dialog->getHeight(), 112);
    const auto fields = viewsOf<CTextEdit> (dialog);
    ASSERT_EQ (fields.size(), 1u);
    CTextEdit* field = fields[0];
    // The field spans maxLineWidth from x 16.
    EXPECT_EQ (field->getViewSize(), CRect (16, 40, rename.maxLineWidth + 16, 56));
    EXPECT_TRUE (field->getImmediateTextChange());
    for (const auto& [tag, rect] : buttons (dialog))
        EXPECT_EQ (rect.top, 72) << tag;

    // OK without typing yields the initial text; a change of the field replaces it.
    EXPECT_EQ (holder.getValue().toStdString(), "Warm");
    field->setText ("Cold");
    // A change reported to the holder's listener copies the field's text into the holder.
    holder.getListener()->valueChanged (field);
    EXPECT_EQ (holder.getValue().toStdString(), "Cold");
    dialog->forget();
}

TEST_F (DialogFixture, AlertAndRenameDialogsRenderAsReviewed)
{
    AlertDialogBuilder alert (&listener, 6015);
    alert.title = "Error";
    alert.setMessage ("The file could not be read.\nIt is not a WAV file.");
    TextInputDialogValueHolder holder;
    TextInputDialogBuilder rename (&listener, 6016, 6017);
    rename.title = "Rename preset";
    rename.setMessage ("Enter a new name");
    rename.lineCount += 1;
    rename.text = "Warm";
    rename.valueHolder = &holder;

    for (auto [builder, name] : { std::pair<AlertDialogBuilder*, const char*> { &alert, "dialog-alert" },
                                  std::pair<AlertDialogBuilder*, const char*> { &rename, "dialog-rename" } })
    {
        CViewContainer* dialog = builder->build();
        const CRect size = dialog->getViewSize();
        ScopedFrame frame (CRect (0, 0, size.getWidth(), size.getHeight()));
        frame->setBackgroundColor (kWhiteCColor);
        frame->addView (dialog);
        auto image = renderOffscreen (frame.get());
        const ImageComparison comparison = compareWithReference (image->getSurface(), name);
        EXPECT_TRUE (comparison.matches) << comparison.message;
        // A grey border over a black fill, at the computed edges.
        const int right = int (size.getWidth()) - 1, bottom = int (size.getHeight()) - 1;
        // The midpoints of the left and right edges at y 50, and of the top and bottom edges at x
        // 40, must be grey 127. A pixel three in from the bottom-left corner must be the black
        // fill.
        for (auto [px, py] : { std::pair { 0, 50 }, std::pair { right, 50 }, std::pair { 40, 0 }, std::pair { 40, bottom } })
            EXPECT_EQ (pixelAt (image->getSurface(), px, py), (Pixel { 127, 127, 127, 255 })) << name << " " << px << "," << py;
        EXPECT_EQ (pixelAt (image->getSurface(), 3, bottom - 3), (Pixel { 0, 0, 0, 255 })) << name;
    }
}

TEST_F (DialogFixture, ADialogRefusedBecauseAnotherIsOpenIsReleased)
{
    ScopedFrame frame (CRect (0, 0, 300, 200));
    AlertDialogBuilder first (&listener, 1);
    first.setMessage ("first");
    AlertDialogBuilder second (&listener, 2);
    second.setMessage ("second");
    // The first dialog becomes the frame's modal view, and the second is then refused.
    ASSERT_TRUE (frame->setModalView (first.build()));
    EXPECT_FALSE (frame->setModalView (second.build()));   // released by the frame, or ASan reports it
    CView* modal = frame->getModalView();
    // Removing with forget releases the first dialog.
    EXPECT_TRUE (frame->removeView (modal, true));
}
