/*
 * Tests the default editor frame that wraps the plug-in's controls: the built view tree and its
 * geometry, the About overlay, the preset, routing and audio-settings controls, button enabling,
 * the value labels, and rendered pixels checked against a reference image. The FrameTestSupport
 * fixture supplies editor(), core(), frame(), open(), press() and presetEntries(). Most tests
 * first open an instance, because frame() is null once the editor is closed, and then drive the
 * editor through press(), performEdit(), idle() and frame events. The local helpers flatten the
 * frame into one text row per view, so a whole tree can be compared as a list of strings.
 */
#include "editors/widgets/VectorSimpleKnob.h"
#include "support/ImageComparison.h"
#include "support/MissingGlyphBox.h"
#include "support/OffscreenRender.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FrameTestSupport.h"

using namespace VSTGUI;
using namespace frametest;

namespace
{
// Names the four stock colours and writes any other colour as (red,green,blue,alpha); for example,
// the veil over the bars prints as (255,255,255,16).
std::string colour (const CColor& c)
{
    if (c == kTransparentCColor)
        return "clear";
    if (c == kWhiteCColor)
        return "white";
    if (c == kBlackCColor)
        return "black";
    if (c == kGreyCColor)
        return "grey";
    char text[48];
    std::snprintf (text, sizeof text, "(%d,%d,%d,%d)", c.red, c.green, c.blue, c.alpha);
    return text;
}

// %g drops trailing zeros, so 2.0 prints as "2", 83.5 as "83.5" and 0.0001 as "0.0001", which is
// the form the expected rows use.
std::string number (double value)
{
    char text[32];
    std::snprintf (text, sizeof text, "%g", value);
    return text;
}

// Prints in CRect constructor order (left, top, right, bottom), for example "(1,24,889,463)" for
// the content box.
std::string rect (const CRect& r)
{
    return "(" + number (r.left) + "," + number (r.top) + "," + number (r.right) + "," + number (r.bottom) + ")";
}

/** One line per view: kind, text, rectangle, tag, tooltip, font, colours, alpha and visibility;
    a container's children follow it, indented. */
void describe (CView* view, const std::string& indent, std::vector<std::string>& rows)
{
    // The indent grows by two spaces per container level, so a row starting with four spaces is a
    // view two containers deep.
    std::string row = indent;
    // This cast is taken before the chain, but it is used only in the label branch. That branch is
    // reached only after containers, buttons, knobs and menus have been ruled out.
    auto* label = dynamic_cast<CTextLabel*> (view);
    // Branches are tried in order and the first match wins, so a view that is of several kinds is
    // described by the earliest one.
    if (auto* container = dynamic_cast<CViewContainer*> (view))
        row += "box " + rect (view->getViewSize()) + " " + colour (container->getBackgroundColor());
    else if (auto* button = dynamic_cast<CTextButton*> (view))
        row += "button \"" + button->getTitle() + "\" " + rect (view->getViewSize()) + " " + std::to_string (button->getTag());
    else if (auto* knob = dynamic_cast<VectorSimpleKnob*> (view))
        row += "knob " + rect (view->getViewSize()) + " " + std::to_string (knob->getTag()) + " " + number (knob->lineWidth) + " "
               + colour (knob->color);
    else if (auto* menu = dynamic_cast<COptionMenu*> (view))
    {
        // A menu with no current entry prints an empty title instead of dereferencing null.
        const CMenuItem* current = menu->getCurrent();
        // The font name and size run together, so Arial at 10 points reads "Arial10".
        row += "menu \"" + (current != nullptr ? current->title : std::string()) + "\" " + rect (view->getViewSize()) + " "
               + std::to_string (menu->getTag()) + " " + menu->getFont()->getName() + number (menu->getFont()->getSize()) + " "
               + colour (menu->getFontColor()) + "/" + colour (menu->getBackColor()) + "/" + colour (menu->getFrameColor());
    }
    else if (label != nullptr)
    {
        // CTextEdit derives from CTextLabel, so one branch covers both and only the kind word
        // differs.
        const char* kind = dynamic_cast<CTextEdit*> (view) ? "edit" : "label";
        row += std::string (kind) + " \"" + label->getText() + "\" " + rect (view->getViewSize());
        // The tag is printed only for a label that has a listener: the bank-name edit shows 6007,
        // while the plain captions show no tag.
        if (label->getListener() != nullptr)
            row += " " + std::to_string (label->getTag());
        row += " " + label->getFont()->getName() + number (label->getFont()->getSize()) + " " + colour (label->getFontColor())
               + "/" + colour (label->getBackColor()) + "/" + colour (label->getFrameColor());
    }
    else
        row += "view " + rect (view->getViewSize());
    // Each suffix appears only when it differs from the default, which keeps the rows for ordinary
    // views short.
    if (! view->getTooltipText().empty())
        row += " tip \"" + view->getTooltipText() + "\"";
    if (view->getAlphaValue() != 1.0f)
        row += " alpha " + number (view->getAlphaValue());
    if (! view->isVisible())
        row += " hidden";
    // "deaf" marks a view that ignores the mouse, as the disabled routing menu does.
    if (! view->getMouseEnabled())
        row += " deaf";
    rows.push_back (row);
    // Children follow their container depth first, in the container's own index order.
    if (auto* container = dynamic_cast<CViewContainer*> (view))
        for (int i = 0; i < container->getNbViews(); ++i)
            describe (container->getView (i), indent + "  ", rows);
}

// Describes the frame's top-level views in index order, so rows match frame()->getView(i) for the
// views that have no children.
std::vector<std::string> viewTree (CFrame* frame, bool withAboutLines = false)
{
    std::vector<std::string> rows;
    for (int i = 0; i < frame->getNbViews(); ++i)
        describe (frame->getView (i), "", rows);
    // Unless About lines are asked for, labels at depth two whose row contains Arial12 are
    // dropped. In the expected tree this leaves the About block "  box (0,83.5,890,403.5)" with no
    // children, so the rows don't depend on the About text.
    if (! withAboutLines)
        std::erase_if (rows, [] (const std::string& row) { return row.starts_with ("    label") && row.find ("Arial12") != std::string::npos; });
    return rows;
}

/** Answers the audio device probe, as a host that owns the devices does. */
struct DeviceHost : recording::Host
{
    // Answering ok, even with the out-parameters untouched, is enough for the editor to offer the
    // I/O button. The base recording host refuses the query, as the audio-settings test shows.
    Result getAudioDeviceSettings (AudioDeviceProperties&, AudioDeviceProperties&, AudioDeviceSettings&) override
    {
        return Result::ok;
    }
};

using FrameTest = FrameFixture;
}

// The frame is 890 by 487; per the tree in the next test, the top and bottom bars each take 24 of
// that height.
TEST_F (FrameTest, GeometryFollowsTheContentSizeAndMargin)
{
    EXPECT_EQ (editor().getWidth(), 890);
    EXPECT_EQ (editor().getHeight(), 487);
    EXPECT_EQ (editor().getControlCount(), 4);
    EXPECT_EQ (editor().getTag(), 1);
}

TEST_F (FrameTest, ViewTreeHoldsEveryViewAtItsPlace)
{
    // The view tree exists only once the editor has been opened for the plug-in instance.
    open (plugIn);
    // The version label's text comes from the descriptor, so its expected row is built from the
    // descriptor rather than written out.
    const std::string version = "v " + core().getDescriptor().getVersionString (false).toStdString();
    // Coordinates are relative to each container. For example, the "|" at (189,1,192,19) inside
    // the box at (1,1) lands at screen x 190 to 193, which the render test samples.
    const std::vector<std::string> expected = {
        "box (1,24,889,463) clear",
        "box (0,0,890,24) black",
        "  box (1,1,889,23) (255,255,255,16)",
        "    label \"BANK\" (6,6,36,17) Arial10 white/clear/clear",
        "    edit \"Default\" (39,3,113,19) 6007 Arial10 white/black/grey",
        "    button \"Load\" (117,3,149,19) 6000 tip \"Load bank from file\"",
        "    button \"Save\" (153,3,185,19) 6001 tip \"Save bank to file\"",
        "    label \"|\" (189,1,192,19) Arial14 grey/clear/clear",
        "    label \"PRESET\" (193,6,239,17) Arial10 white/clear/clear",
        "    menu \"441 Modern\" (241,3,341,19) 6002 Arial10 white/black/grey",
        "    button \"E\" (325,3,341,19) 6008 tip \"Rename preset\" hidden",
        "    button \"+\" (345,3,361,19) 6003 tip \"Add preset\"",
        "    button \"-\" (365,3,381,19) 6004 tip \"Remove preset\"",
        "    button \"Revert\" (385,3,425,19) 6005 tip \"Revert settings\"",
        "    button \"Store\" (429,3,469,19) 6006 tip \"Store settings\"",
        "    label \"|\" (473,1,476,19) Arial14 grey/clear/clear",
        "    label \"SETTINGS\" (479,6,531,17) Arial10 white/clear/clear",
        "    button \"Copy\" (535,3,571,19) 6009 tip \"Copy settings to clipboard\"",
        "    button \"Paste\" (575,3,611,19) 6010 tip \"Paste settings from clipboard\"",
        "    button \"Undo\" (615,3,647,19) 6011 tip \"Undo last parameter change\"",
        "    button \"Redo\" (651,3,683,19) 6012 tip \"Redo last parameter change\"",
        "    button \"?\" (869,3,885,19) 6013 tip \"About\"",
        "box (0,463,890,487) black",
        "  box (1,1,889,23) (255,255,255,16)",
        "    label \"" + version + "\" (843,6,883,17) Arial10 white/clear/clear",
        "    label \"64 bit\" (7,6,47,17) Arial10 white/clear/clear",
        "    label \"INPUT\" (55,6,90,17) Arial10 white/clear/clear",
        "    label \"OVERSAMPLING\" (523,6,607,17) Arial10 white/clear/clear hidden",
        "    label \"ROUTING\" (649,6,699,17) Arial10 white/clear/clear",
        "    label \"OUTPUT\" (769,6,814,17) Arial10 white/clear/clear",
        "    label \"|\" (52,1,55,19) Arial14 grey/clear/clear",
        "    label \"|\" (645,1,648,19) Arial14 grey/clear/clear hidden",
        "    label \"|\" (765,1,768,19) Arial14 grey/clear/clear",
        "    label \"|\" (836,1,839,19) Arial14 grey/clear/clear",
        "    knob (91,3,107,19) 0 2 white",
        "    knob (816,3,832,19) 1 2 white",
        "    menu \"N.A.\" (609,3,641,19) 2 Arial10 white/black/grey alpha 0.4 hidden deaf",
        "    menu \"Mono\" (701,3,761,19) 3 Arial10 white/black/grey",
        "label \"0 dB\" (75,443,123,459) Arial10 white/black/grey alpha 0 hidden",
        "label \"0 dB\" (799,443,847,459) Arial10 white/black/grey alpha 0 hidden",
        "box (0,0,890,487) (0,0,0,200) hidden",
        "  box (0,83.5,890,403.5) clear",
        "  button \"\" (0,0,890,487) 6013 alpha 0.0001",
    };
    const std::vector<std::string> actual = viewTree (frame());
    EXPECT_EQ (actual, expected);
    // The whole-vector check above only reports the two vectors. This loop names each differing
    // row by its index, and compares a row missing on one side against an empty string.
    for (size_t i = 0; i < std::max (actual.size(), expected.size()); ++i)
        EXPECT_EQ (i < actual.size() ? actual[i] : "", i < expected.size() ? expected[i] : "") << i;
}

TEST_F (FrameTest, AboutOverlayCentresOneLinePerTextLine)
{
    open (plugIn);
    const String about = core().getDescriptor().getAboutText();
    const Array<String> lines = about.splitLines();
    ASSERT_GT (lines.getCount(), 1);
    CViewContainer* overlay = dynamic_cast<CViewContainer*> (frame()->getView (frame()->getNbViews() - 1));
    ASSERT_NE (overlay, nullptr);
    auto* block = dynamic_cast<CViewContainer*> (overlay->getView (0));
    // Each line is 16 high, so the block is centred on 487/2 = 243.5 with half its height equal to
    // 8 per line. With 20 lines, half is 160 and the block spans 83.5 to 403.5, as the view tree
    // lists.
    const double half = 8.0 * lines.getCount();
    EXPECT_EQ (block->getViewSize(), CRect (0, 487 / 2.0 - half, 890, 487 / 2.0 + half));
    EXPECT_EQ (block->getMouseableArea(), block->getViewSize());
    ASSERT_EQ (block->getNbViews(), lines.getCount());
    for (int i = 0; i < lines.getCount(); ++i)
    {
        auto* line = dynamic_cast<CTextLabel*> (block->getView (i));
        EXPECT_EQ (line->getText(), lines[i].toStdString());
        EXPECT_EQ (line->getViewSize(), CRect (0, 16.0 * i, 890, 16.0 * i + 16));
        EXPECT_EQ (line->getFont(), kNormalFont);
    }
}

TEST_F (FrameTest, AboutOverlayShowsItsTextWithoutBoxes)
{
    open (plugIn);
    // The About command shows the overlay, which the tree lists as hidden after opening.
    press (DefaultGUIWrapper::aboutCommand);
    auto* overlay = dynamic_cast<CViewContainer*> (frame()->getView (frame()->getNbViews() - 1));
    ASSERT_TRUE (overlay != nullptr && overlay->isVisible());
    auto* block = dynamic_cast<CViewContainer*> (overlay->getView (0));
    // This first render keeps the text exactly as built, for the byte comparison at the end.
    auto shown = renderOffscreen (frame());
    // Each line keeps the line feed it had in the About text; without it the overlay looks the same.
    int lineFeeds = 0;
    for (int i = 0; i < block->getNbViews(); ++i)
    {
        auto* line = dynamic_cast<CTextLabel*> (block->getView (i));
        // An empty result means every character of the line has a glyph, so no box is drawn in its
        // place.
        EXPECT_EQ (firstMissingGlyph (line->getText()), "") << i;
        std::string text = line->getText();
        lineFeeds += int (std::erase (text, '\n'));
        line->setText (text);
    }
    // At least one line must really have lost a line feed; otherwise the two renders would match
    // trivially.
    EXPECT_GT (lineFeeds, 0);
    auto withoutLineFeeds = renderOffscreen (frame());
    cairo_surface_t* a = shown->getSurface();
    cairo_surface_t* b = withoutLineFeeds->getSurface();
    // Cairo needs a flush before image data is read directly.
    cairo_surface_flush (a);
    cairo_surface_flush (b);
    // Compares stride times height bytes of both images; both renders come from the same frame, so
    // one surface's extent covers the other.
    EXPECT_EQ (std::memcmp (cairo_image_surface_get_data (a), cairo_image_surface_get_data (b),
                            size_t (cairo_image_surface_get_stride (a) * cairo_image_surface_get_height (a))), 0);
}

TEST_F (FrameTest, AHostThatOwnsDevicesGetsTheAudioSettingsButton)
{
    // DeviceHost answers the device query, so the editor built for this instance gets an I/O
    // button.
    DeviceHost devices;
    Instance standalone (&devices);
    open (standalone);
    auto* button = findView<CTextButton> (standalone.editor->getFrame(), DefaultGUIWrapper::audioSettingsCommand);
    ASSERT_NE (button, nullptr);
    // The button sits at 849 to 865, left of the About button at 869 to 885, with a 4-pixel gap.
    EXPECT_EQ (button->getViewSize(), CRect (849, 3, 865, 19));
    EXPECT_EQ (button->getTitle(), "I/O");
    EXPECT_EQ (button->getTooltipText(), "Audio Settings");

    // A plug-in host refuses the probe: no button.
    recording::Host pluginHost;
    Instance plugged (&pluginHost);
    open (plugged);
    EXPECT_EQ (findView<CTextButton> (plugged.editor->getFrame(), DefaultGUIWrapper::audioSettingsCommand), nullptr);
}

TEST_F (FrameTest, RoutingMenuListsTheModesOnOfferInTheCoresOrder)
{
    open (plugIn);
    // Tag 3 is the routing menu in the bottom bar; its entries come from the core.
    auto* routing = findView<COptionMenu> (frame(), 3);
    std::vector<std::string> entries;
    for (int i = 0; i < routing->getNbEntries(); ++i)
        entries.push_back (routing->getEntry (i)->title);
    EXPECT_EQ (entries, (std::vector<std::string> { "Mono", "Dual Mono", "Stereo" }));
    EXPECT_TRUE (routing->getMouseEnabled());
    EXPECT_EQ (routing->getAlphaValue(), 1.0f);
    // The editor is closed before the channel counts change, so the next open builds the menu from
    // the new counts.
    editor().close();

    // Mono buses offer a single mode: the menu is disabled.
    core().setChannelCounts (1, 1);
    open (plugIn);
    routing = findView<COptionMenu> (frame(), 3);
    ASSERT_EQ (routing->getNbEntries(), 1);
    EXPECT_EQ (routing->getEntry (0)->title, "Mono");
    EXPECT_FALSE (routing->getMouseEnabled());
    // A disabled control is drawn at alpha 0.4 and ignores the mouse, the same pairing the buttons
    // use.
    EXPECT_EQ (routing->getAlphaValue(), 0.4f);
}

TEST_F (FrameTest, RendersAsReviewedWithAnEmptyContentArea)
{
    open (plugIn);
    // One idle runs before the picture is taken, so the editor's idle updates are drawn.
    editor().idle();
    auto image = renderOffscreen (frame());
    cairo_surface_t* surface = image->getSurface();
    const ImageComparison comparison = compareWithReference (surface, "frame");
    EXPECT_TRUE (comparison.matches) << comparison.message;

    // Black outer bars, the faint veil over black inside them, and grey separators 3 by 18.
    const Pixel black { 0, 0, 0, 255 }, veiled { 16, 16, 16, 255 };
    // These are the four outer corners of the top and bottom bars, which stay pure black.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 889, 23 }, std::pair { 0, 463 }, std::pair { 889, 486 } })
        EXPECT_EQ (pixelAt (surface, x, y), black) << x << "," << y;
    for (auto [x, y] : { std::pair { 2, 2 }, std::pair { 760, 12 }, std::pair { 887, 21 }, std::pair { 400, 466 }, std::pair { 600, 484 } })
        EXPECT_EQ (pixelAt (surface, x, y), veiled) << x << "," << y;
    // The double-resolution background fills the content area at half its pixel size.
    CBitmap* background = frame()->getView (0)->getBackground();
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->getWidth(), 888);
    EXPECT_EQ (background->getHeight(), 439);
    // Two corners and the centre of the content area are brighter than the veil, so the background
    // is really drawn there.
    for (auto [x, y] : { std::pair { 1, 24 }, std::pair { 445, 243 }, std::pair { 888, 462 } })
        EXPECT_GT (pixelAt (surface, x, y).red, 16) << x << "," << y;
    // 190 and 474 are the screen x of the two top-bar "|" labels: 189 + 1 and 473 + 1.
    for (int separatorX : { 190, 474 })
    {
        int greyRows = 0;
        // Rows 2 to 19 and three columns cover the 3 by 18 separator. greyRows counts single
        // pixels with red above 40, not whole rows.
        for (int y = 2; y < 20; ++y)
            for (int x = separatorX; x < separatorX + 3; ++x)
                greyRows += pixelAt (surface, x, y).red > 40 ? 1 : 0;
        EXPECT_GT (greyRows, 6) << separatorX;
        // The columns just left and right of each separator show only the veil, so the separator
        // stays within its 3-pixel width.
        EXPECT_EQ (pixelAt (surface, separatorX - 1, 11), veiled) << separatorX;
        EXPECT_EQ (pixelAt (surface, separatorX + 3, 11), veiled) << separatorX;
    }
}

TEST_F (FrameTest, PresetMenuMarksModifiedProgramsUntilStoredOrReverted)
{
    open (plugIn);
    const int n = core().getProgramCount();
    const size_t c = size_t (core().getCurrentProgramIndex());
    const std::string name = core().getCurrentProgram().getName().toStdString();
    ASSERT_GT (n, 2);
    EXPECT_EQ (presetEntries()[c], name);
    for (int command : { int (DefaultGUIWrapper::storeCommand), int (DefaultGUIWrapper::revertCommand) })
    {
        // An edit of parameter 0 marks the current program as modified, shown as a trailing "*".
        // Store clears the mark in the first round and Revert in the second.
        editor().performEdit (0, command == DefaultGUIWrapper::storeCommand ? 0.3125f : 0.8125f);
        EXPECT_EQ (presetEntries()[c], name + "*") << command;
        press (command);
        EXPECT_EQ (presetEntries()[c], name) << command;
    }
    // Neither command adds or removes an entry.
    EXPECT_EQ (int (presetEntries().size()), n);
}

TEST_F (FrameTest, PresetMenuShowsTheCurrentProgram)
{
    open (plugIn);
    auto* menu = findView<COptionMenu> (frame(), DefaultGUIWrapper::presetMenuCommand);
    for (int c : { 0, 1, core().getProgramCount() - 1 })
    {
        core().selectProgram (c, false);
        // The menu follows the core's selection only after refreshPresetMenu.
        editor().refreshPresetMenu();
        EXPECT_EQ (menu->getCurrentIndex(), c);
    }
    // Picking an entry selects that program.
    menu->setCurrent (2);
    // The program to select is taken from the menu's current entry set just above; the value
    // passed here is 0.
    editor().valueChangedForTag (DefaultGUIWrapper::presetMenuCommand, 0.0f);
    EXPECT_EQ (core().getCurrentProgramIndex(), 2);
}

TEST_F (FrameTest, OneProgramLeavesRemoveDisabledAndRemoveDoesNothing)
{
    open (plugIn);
    // Each press removes one program until only one remains.
    while (core().getProgramCount() > 1)
        press (DefaultGUIWrapper::removePresetCommand);
    auto* remove = findView<CTextButton> (frame(), DefaultGUIWrapper::removePresetCommand);
    EXPECT_EQ (remove->getAlphaValue(), 0.4f);
    EXPECT_FALSE (remove->getMouseEnabled());
    // A press on the disabled button changes neither the program count nor the menu.
    press (DefaultGUIWrapper::removePresetCommand);
    EXPECT_EQ (core().getProgramCount(), 1);
    EXPECT_EQ (presetEntries().size(), 1u);
}

TEST_F (FrameTest, AValueLabelShowsDuringADragAndFadesOutOver17Ticks)
{
    open (plugIn);
    // Tag 0 is the input knob at (91,3,107,19) in the bottom bar. Frame view 3 is the first "0 dB"
    // label, placed above it at (75,443,123,459).
    auto* knob = findView<CKnob> (frame(), 0);
    CTextLabel* label = dynamic_cast<CTextLabel*> (frame()->getView (3));
    ASSERT_NE (label, nullptr);
    EXPECT_FALSE (label->isVisible());

    // beginEdit, setValue and valueChanged together stand in for a drag of the knob.
    knob->beginEdit();
    knob->setValue (1.0f);
    knob->valueChanged();
    // While the edit lasts, the label stays fully opaque across idles.
    for (int tick = 0; tick < 3; ++tick)
    {
        editor().idle();
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (label->getAlphaValue(), 1.0f);
    }
    // A knob value of 1.0 is shown as "+18.00 dB".
    EXPECT_EQ (label->getText(), "+18.00 dB");
    knob->endEdit();
    // After endEdit the label stays visible through 16 idles and hides on the 17th.
    for (int tick = 1; tick <= 16; ++tick)
        editor().idle();
    EXPECT_TRUE (label->isVisible());
    editor().idle();
    EXPECT_FALSE (label->isVisible());
}

TEST_F (FrameTest, RenameButtonShowsOnlyWhileThePointerIsOverThePresetMenu)
{
    open (plugIn);
    auto* rename = findView<CTextButton> (frame(), DefaultGUIWrapper::renameCommand);
    struct Case { CPoint where; bool shown; };
    // The preset menu spans x 241 to 341 and y 3 to 19. (300,10) and (242,4) lie inside it,
    // (342,10) is one past its right edge, and (500,10) and (300,100) are well outside.
    for (const Case& c : { Case { CPoint (300, 10), true }, Case { CPoint (500, 10), false }, Case { CPoint (242, 4), true },
                           Case { CPoint (342, 10), false }, Case { CPoint (300, 100), false } })
    {
        frame()->platformOnMouseMoved (c.where, 0);
        // Visibility follows the pointer on the next idle, not on the move itself.
        editor().idle();
        EXPECT_EQ (rename->isVisible(), c.shown) << c.where.x << "," << c.where.y;
    }
    // Not while a modal view is open.
    frame()->platformOnMouseMoved (CPoint (300, 10), 0);
    // The pointer is over the menu, which would show the button, but the rename press opens a
    // modal dialog, which hides it.
    press (DefaultGUIWrapper::renameCommand);
    ASSERT_NE (frame()->getModalView(), nullptr);
    editor().idle();
    EXPECT_FALSE (rename->isVisible());
}

TEST_F (FrameTest, ButtonsEnableWithWhatTheyCanDo)
{
    open (plugIn);
    // Each check asserts that an enabled button has alpha 1 and a disabled one has alpha 0.4, then
    // returns whether the button takes the mouse.
    auto enabled = [this] (int tag) {
        auto* button = findView<CTextButton> (frame(), tag);
        EXPECT_EQ (button->getMouseEnabled() ? 1.0f : 0.4f, button->getAlphaValue()) << tag;
        return button->getMouseEnabled();
    };
    using W = DefaultGUIWrapper;
    // With no edits yet, there is nothing to revert, store, paste, undo or redo.
    editor().idle();
    EXPECT_FALSE (enabled (W::revertCommand));
    EXPECT_FALSE (enabled (W::storeCommand));
    EXPECT_FALSE (enabled (W::pasteCommand));
    EXPECT_FALSE (enabled (W::undoCommand));
    EXPECT_FALSE (enabled (W::redoCommand));

    // A single edit of parameter 1 enables Revert, Store and Undo.
    editor().performEdit (1, 0.25f);
    editor().idle();
    EXPECT_TRUE (enabled (W::revertCommand));
    EXPECT_TRUE (enabled (W::storeCommand));
    EXPECT_TRUE (enabled (W::undoCommand));
    EXPECT_FALSE (enabled (W::redoCommand));

    // Undoing the only edit empties the undo side and enables Redo.
    press (W::undoCommand);
    editor().idle();
    EXPECT_FALSE (enabled (W::undoCommand));
    EXPECT_TRUE (enabled (W::redoCommand));

    // Copy enables Paste at once, before any idle, and the following idle keeps it enabled.
    press (W::copyCommand);
    EXPECT_TRUE (enabled (W::pasteCommand));
    editor().idle();
    EXPECT_TRUE (enabled (W::pasteCommand));
}

TEST_F (FrameTest, EmptyBankLeavesAnEmptyMenu)
{
    open (plugIn);
    auto* menu = findView<COptionMenu> (frame(), DefaultGUIWrapper::presetMenuCommand);
    // No bank the core accepts is empty; the menu is refreshed against a core left without programs.
    const int count = core().getProgramCount();
    // The const_cast reaches the core's bank directly. The copy kept here is assigned back at the
    // end, so the core has its programs again.
    ProgramBank& bank = const_cast<ProgramBank&> (core().getProgramBank());
    ProgramBank kept (bank);
    bank.removeAllPrograms();
    editor().refreshPresetMenu();
    // With no programs, the menu has no entries and Remove shows as disabled.
    EXPECT_EQ (menu->getNbEntries(), 0);
    auto* remove = findView<CTextButton> (frame(), DefaultGUIWrapper::removePresetCommand);
    EXPECT_EQ (remove->getAlphaValue(), 0.4f);
    EXPECT_FALSE (remove->getMouseEnabled());
    bank = kept;
    EXPECT_EQ (core().getProgramCount(), count);
}

TEST_F (FrameTest, TheBankNameFieldRenamesOnEveryKeystrokeAndARefreshKeepsTheTyping)
{
    open (plugIn);
    auto* field = findView<CTextEdit> (frame(), DefaultGUIWrapper::bankNameCommand);
    // The focus routes the key events below to the bank-name field.
    frame()->setFocusView (field);
    // Each character is sent as its own key-down; the field renames the bank on each one, so
    // "Default" becomes "Default 2".
    for (char c : std::string (" 2"))
    {
        VstKeyCode key;
        key.character = c;
        frame()->platformOnKeyDown (key);
    }
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Default 2");
    EXPECT_EQ (field->getText(), "Default 2");
    EXPECT_EQ (field->getFrameColor(), kGreyCColor);

    // A refresh while the field has the focus does not rewrite it.
    const_cast<ProgramBank&> (core().getProgramBank()).setName ("Elsewhere");
    // While the field has the focus, the refresh keeps the typed text. Once the focus is cleared,
    // the next refresh takes the bank's name.
    editor().refreshPresetMenu();
    EXPECT_EQ (field->getText(), "Default 2");
    frame()->setFocusView (nullptr);
    editor().refreshPresetMenu();
    EXPECT_EQ (field->getText(), "Elsewhere");
}

TEST_F (FrameTest, ReopeningBuildsEveryViewAnew)
{
    open (plugIn);
    // About lines are included here, so the whole rebuilt tree is compared.
    const std::vector<std::string> first = viewTree (frame(), true);
    editor().close();
    EXPECT_EQ (frame(), nullptr);
    // refreshPresetMenu and idle are called with no frame open, before the editor is reopened.
    editor().refreshPresetMenu();
    editor().idle();
    open (plugIn);
    EXPECT_EQ (viewTree (frame(), true), first);
}

TEST_F (FrameTest, ASlavesMetadataChangeOrEndOfEditRefreshesThePresetMenu)
{
    editors::Journal journal;
    ParameterBinder slaveBinder;
    auto* slave = new editors::RecordingSlave (nullptr, 1, &slaveBinder, journal);
    slave->setBounds (0, 0, 200, 100);
    // The slave is centred horizontally: (890 - 200) / 2 = 345, at y 0.
    editor().addSlaveCentred (slave, &slaveBinder);
    EXPECT_EQ (slave->getX(), 345);
    EXPECT_EQ (slave->getY(), 0);
    EXPECT_EQ (slave->getTag(), 0);
    open (plugIn);
    const size_t c = size_t (core().getCurrentProgramIndex());
    const std::string name = core().getCurrentProgram().getName().toStdString();

    // Setting the flag alone does not update the menu.
    core().getCurrentProgram().setModified (true);
    EXPECT_EQ (presetEntries()[c], name);
    // An event id of 1 under the application editor's name, and metadataChanged under GUIEditor's
    // name, both leave the menu alone. Only metadataChanged under
    // AudioApplicationEditor::eventName refreshes it.
    slave->postEvent (Event (1, AudioApplicationEditor::eventName));
    slave->postEvent (Event (AudioApplicationEditor::metadataChanged, GUIEditor::eventName));
    EXPECT_EQ (presetEntries()[c], name);
    slave->postEvent (Event (AudioApplicationEditor::metadataChanged, AudioApplicationEditor::eventName));
    EXPECT_EQ (presetEntries()[c], name + "*");

    core().getCurrentProgram().setModified (false);
    // Ending an edit also refreshes the menu, which drops the star once the flag is cleared.
    slave->endEdit (0);
    EXPECT_EQ (presetEntries()[c], name);
}

TEST_F (FrameTest, ValuesFromTheApplicationReachTheKnobLabelsAndMenus)
{
    open (plugIn);
    // Frame view 4 is the second "0 dB" label, above the output knob of tag 1.
    auto* label = dynamic_cast<CTextLabel*> (frame()->getView (4));
    // Control 19's value reaches the knob of tag 1 and the label above it, but the label stays
    // hidden.
    editor().setControlValueAndNotify (19, 1.0f);
    EXPECT_EQ (label->getText(), "+18.00 dB");
    EXPECT_EQ (editor().getControlValue (1), 1.0f);
    EXPECT_FALSE (label->isVisible()) << "only a drag shows the label";

    auto* routing = findView<COptionMenu> (frame(), 3);
    // The menu has three entries: 0 selects the first, 0.5 the middle one, and both 0.99 and 1.0
    // select the last.
    for (auto [value, entry] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 1 }, std::pair { 0.99f, 2 }, std::pair { 1.0f, 2 } })
    {
        editor().setControlValueAndNotify (20, value);
        EXPECT_EQ (routing->getCurrentIndex(), entry) << value;
    }
}
