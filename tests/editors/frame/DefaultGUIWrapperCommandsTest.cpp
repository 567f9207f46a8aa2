/*
 * Exercises the plug-in editor's command buttons through the frame and through valueChangedForTag:
 * adding, removing, renaming, storing and reverting presets, undo and redo, copy and paste, the
 * about overlay, and bank load and save. File selectors are scripted to answer a chosen path after
 * a set number of timer ticks. This lets the tests check the state before and after
 * runLoop.fireTimers delivers the answer. Banks and responses whose names are not UTF-8 are saved
 * and loaded to show that their bytes survive. With PATH set to an empty folder, the tests expect
 * the kit's own FileDialogView instead.
 */
#include "engine/ResponseFiles.h"
#include "platform/gui/FileDialogView.h"
#include "platform/gui/ScriptedFileSelectorBackend.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"

using namespace VSTGUI;
using namespace frametest;

namespace
{
using W = DefaultGUIWrapper;

/** File selectors answer as scripted for the length of a test. */
struct ScriptedSelectors
{
    // Resetting the factory when the fixture is destroyed keeps one test's scripted answers from
    // reaching the selectors of later tests.
    ~ScriptedSelectors()    { IFileSelectorBackend::setFactory (nullptr); }

    /** The next selectors answer path (empty: cancel) after turns timer ticks. */
    void answer (const std::string& path, int turns = 1)
    {
        // The lambda copies path and turns, so every selector made until the next answer call
        // gives the same reply. With turns set to 2, a selector needs two fireTimers calls before
        // it answers.
        IFileSelectorBackend::setFactory ([path, turns] { return new ScriptedFileSelectorBackend (path, turns); });
    }
};

struct CommandTest : FrameFixture
{
    CommandTest()           { open (plugIn); }

    std::vector<std::string> programNames() const
    {
        std::vector<std::string> names;
        // Names are read in bank order, so comparing two of these vectors checks order as well as
        // content.
        for (int i = 0; i < core().getProgramCount(); ++i)
            names.push_back (core().getProgramBank().getProgram (i)->getName().toStdString());
        return names;
    }

    std::string currentName() const     { return core().getCurrentProgram().getName().toStdString(); }
    float value (int index) const       { return core().getCurrentProgram().getParameterValue (index); }

    /** Keeps only the first count programs, named as given. */
    void makeBank (const std::vector<std::string>& names)
    {
        // Selecting program 0 first keeps the current program among the ones kept. The loop only
        // shrinks the bank, so the bank must already hold at least names.size() programs.
        core().selectProgram (0, false);
        while (core().getProgramCount() > int (names.size()))
            core().getBankEditor().removeProgram (core().getProgramCount() - 1);
        for (int i = 0; i < int (names.size()); ++i)
            core().getProgramBank().getProgram (i)->setName (names[size_t (i)].c_str());
        // Rebuilds the preset menu so its entries carry the new names.
        editor().refreshPresetMenu();
    }

    /** A press at the centre of the modal view's button with the tag, through the frame. */
    void click (int tag) const
    {
        // Only the modal view is searched, so a button with the same tag elsewhere in the frame is
        // never hit.
        auto* dialog = dynamic_cast<CViewContainer*> (frame()->getModalView());
        ASSERT_NE (dialog, nullptr);
        CTextButton* button = findView<CTextButton> (dialog, tag);
        ASSERT_NE (button, nullptr);
        CPoint where = button->getViewSize().getCenter();
        // The centre is in the button's own coordinates. Converting it to frame coordinates lets
        // the frame route the press by hit testing, as a real click would be routed.
        button->localToFrame (where);
        frame()->platformOnMouseDown (where, kLButton);
        frame()->platformOnMouseUp (where, kLButton);
    }

    ScriptedSelectors selectors;
};
}

TEST_F (CommandTest, ButtonsActOnAPressOfExactlyOneOnly)
{
    const std::vector<std::string> names = programNames();
    // The comma operator makes the edit first and then counts, so undoSteps includes that edit's
    // step. Any later command that added or removed a step would change the count.
    const int undoSteps = (editor().performEdit (0, 0.75f), core().getUndoRedoHandler().getActionCount());
    // This relies on the command tags forming one contiguous range from loadBankCommand to
    // renameCancelCommand. Each tag gets values below 1, and all of them must be ignored.
    for (int tag = W::loadBankCommand; tag <= W::renameCancelCommand; ++tag)
    {
        // These two tags act on any value, as checked below, so they are left out of this sweep.
        if (tag == W::presetMenuCommand || tag == W::bankNameCommand)
            continue;
        for (float v : { 0.0f, 0.5f, 0.999f })
            editor().valueChangedForTag (tag, v);
    }
    EXPECT_EQ (programNames(), names);
    // An edit to tag 0 reads back at program index 16 throughout these tests. The value still
    // being 0.75 shows that no paste, revert or undo ran.
    EXPECT_EQ (value (16), 0.75f);
    EXPECT_EQ (core().getUndoRedoHandler().getActionCount(), undoSteps);
    EXPECT_EQ (frame()->getModalView(), nullptr);
    EXPECT_EQ (SettingsClipboard::get(), nullptr);

    // The preset menu and the bank name field act on any reported value.
    findView<CTextEdit> (frame(), W::bankNameCommand)->setText ("Named");
    editor().valueChangedForTag (W::bankNameCommand, 0.5f);
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Named");
    findView<COptionMenu> (frame(), W::presetMenuCommand)->setCurrent (1);
    editor().valueChangedForTag (W::presetMenuCommand, 0.25f);
    EXPECT_EQ (core().getCurrentProgramIndex(), 1);
}

TEST_F (CommandTest, AddNamesTheNewPresetWithTheSmallestFreeNumber)
{
    struct Case { std::vector<std::string> bank; std::string added; };
    // Each case pairs a bank with the name the new preset should get. The gap at 2 is filled.
    // Names without the pattern give Preset 1. A lone Preset 2 still leaves 1 free. Preset 1 and 2
    // together lead to Preset 3.
    for (const Case& c : { Case { { "Preset 1", "Preset 3" }, "Preset 2" }, Case { { "Warm", "Cold" }, "Preset 1" },
                           Case { { "Preset 2" }, "Preset 1" }, Case { { "Preset 1", "Preset 2" }, "Preset 3" } })
    {
        makeBank (c.bank);
        // Editing before adding makes the live values differ from the stored ones, so the check on
        // index 16 shows that the new preset copies the live values.
        editor().performEdit (0, 0.25f);
        press (W::addPresetCommand);
        std::vector<std::string> expected = c.bank;
        expected.push_back (c.added);
        EXPECT_EQ (programNames(), expected);
        EXPECT_EQ (currentName(), c.added);
        EXPECT_EQ (value (16), 0.25f) << "the copy carries the current values";
        EXPECT_EQ (presetEntries().back(), c.added);
    }
}

TEST_F (CommandTest, RemovingTheFirstOfThreeSelectsTheSecondFirst)
{
    makeBank ({ "A", "B", "C" });
    core().selectProgram (1, false);
    editor().performEdit (0, 0.125f);
    // Storing 0.125 into B means the value seen after the removal comes from B's stored state,
    // which shows that B was selected and loaded.
    press (W::storeCommand);
    core().selectProgram (0, false);
    editor().refreshPresetMenu();
    // Removing A at index 0 moves B to index 0, and B becomes current rather than C.
    press (W::removePresetCommand);
    EXPECT_EQ (programNames(), (std::vector<std::string> { "B", "C" }));
    EXPECT_EQ (core().getCurrentProgramIndex(), 0);
    EXPECT_EQ (currentName(), "B");
    EXPECT_EQ (value (16), 0.125f);
    EXPECT_EQ (presetEntries(), (std::vector<std::string> { "B", "C" }));

    // Removing a later one selects the one before it.
    core().selectProgram (1, false);
    // Removing index 1 of B, C leaves only B, the preset before it.
    press (W::removePresetCommand);
    EXPECT_EQ (programNames(), (std::vector<std::string> { "B" }));
}

TEST_F (CommandTest, RenameKeepsTheNameUnlessANonBlankOneIsTyped)
{
    struct Case { const char* typed; std::string expected; };
    const std::string original = currentName();
    // With nullptr the field is left as opened. Blank text counts as no name. Surrounding spaces
    // are trimmed before the name is applied.
    for (const Case& c : { Case { nullptr, original }, Case { "   ", original }, Case { "  Bright  ", "Bright" } })
    {
        press (W::renameCommand);
        auto* dialog = dynamic_cast<CViewContainer*> (frame()->getModalView());
        ASSERT_NE (dialog, nullptr);
        // The labels and the prefilled field show that the dialog opens on the current name.
        EXPECT_EQ (labelTexts (dialog), (std::vector<std::string> { "RENAME PRESET", "Change preset name to:" }));
        auto* field = findView<CTextEdit> (dialog, 0);
        EXPECT_EQ (field->getText(), currentName());
        if (c.typed != nullptr)
        {
            field->setText (c.typed);
            // setText followed by valueChanged mimics an edit being committed in the field.
            field->valueChanged();
        }
        press (W::renameOkCommand);
        EXPECT_EQ (frame()->getModalView(), nullptr);
        EXPECT_EQ (currentName(), c.expected) << (c.typed ? c.typed : "no typing");
    }
    // Cancel changes nothing.
    press (W::renameCommand);
    auto* field = findView<CTextEdit> (frame(), 0);
    field->setText ("Other");
    field->valueChanged();
    press (W::renameCancelCommand);
    EXPECT_EQ (frame()->getModalView(), nullptr);
    // Bright comes from the last case above. Cancel leaves both the program and its menu entry
    // under that name.
    EXPECT_EQ (currentName(), "Bright");
    EXPECT_EQ (presetEntries()[size_t (core().getCurrentProgramIndex())], "Bright");
}

TEST_F (CommandTest, CopyThenPasteRestoresValuesAndPathsAndClearsUndo)
{
    const std::string a = documents.folder / "a.wav", b = documents.folder / "b.wav";
    ResponseFiles::writeMonoFloatWav (a, 44100, { 1.0f, 0.5f });
    ResponseFiles::writeMonoFloatWav (b, 44100, { 0.5f, 0.25f });
    ASSERT_TRUE (core().setMetadata ("IRPath0", Variant (a.c_str()), false).success);
    // The copy taken next holds 0.25 at index 16 and path a.
    editor().performEdit (0, 0.25f);
    press (W::copyCommand);
    ASSERT_NE (SettingsClipboard::get(), nullptr);
    EXPECT_EQ (SettingsClipboard::get()->getName(), core().getCurrentProgram().getName());

    // Changing two values and the path builds up undo history for paste to clear. Value 19 must
    // come back to what it was at copy time, which is 0.5.
    editor().performEdit (0, 0.9f);
    editor().performEdit (1, 0.1f);
    ASSERT_TRUE (core().setMetadata ("IRPath0", Variant (b.c_str()), false).success);
    ASSERT_TRUE (core().getUndoRedoHandler().canUndo());
    press (W::pasteCommand);
    EXPECT_EQ (value (16), 0.25f);
    EXPECT_EQ (value (19), 0.5f);
    EXPECT_EQ (core().getCurrentProgram().getMetadataValue ("IRPath0").toString().toStdString(), a);
    // After the paste no undo step remains, not even one for the paste itself.
    EXPECT_FALSE (core().getUndoRedoHandler().canUndo());

    // A second copy takes the values but keeps the clipboard program's name.
    const String firstName = SettingsClipboard::get()->getName();
    core().selectProgram (3, false);
    press (W::copyCommand);
    // Copying program 3 refreshes the clipboard's values, but its name still comes from the first
    // copy.
    EXPECT_EQ (SettingsClipboard::get()->getName(), firstName);
}

TEST_F (CommandTest, PasteWithAnEmptyClipboardDoesNothing)
{
    editor().performEdit (0, 0.25f);
    press (W::pasteCommand);
    EXPECT_EQ (value (16), 0.25f);
    // The edit's undo step survives, which shows that paste with no clipboard left the history
    // alone.
    EXPECT_TRUE (core().getUndoRedoHandler().canUndo());
}

TEST_F (CommandTest, UndoRedoRevertAndStore)
{
    const float before = value (16);
    editor().performEdit (0, 0.25f);
    press (W::undoCommand);
    EXPECT_EQ (value (16), before);
    press (W::redoCommand);
    EXPECT_EQ (value (16), 0.25f);

    press (W::storeCommand);
    EXPECT_FALSE (core().getCurrentProgram().isModified());
    EXPECT_TRUE (core().getUndoRedoHandler().canUndo()) << "Store keeps the history";

    editor().performEdit (0, 0.75f);
    press (W::revertCommand);
    // Revert goes back to what Store saved, 0.25, not to the value from before the first edit.
    EXPECT_EQ (value (16), 0.25f);
    EXPECT_FALSE (core().getCurrentProgram().isModified());
    EXPECT_FALSE (core().getUndoRedoHandler().canUndo()) << "Revert empties the history";
    EXPECT_FALSE (core().getUndoRedoHandler().canRedo());
}

TEST_F (CommandTest, AboutToggles)
{
    // The about overlay is the frame's last child, and it starts hidden.
    CView* overlay = frame()->getView (frame()->getNbViews() - 1);
    EXPECT_FALSE (overlay->isVisible());
    press (W::aboutCommand);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getAlphaValue(), 1.0f);
    // A click anywhere on the shown overlay hides it.
    frame()->platformOnMouseDown (CPoint (100, 200), kLButton);
    frame()->platformOnMouseUp (CPoint (100, 200), kLButton);
    EXPECT_FALSE (overlay->isVisible());
}

TEST_F (CommandTest, LoadingAValidBankReplacesTheBankAndAppliesItsDefault)
{
    // A bank written by another instance: renamed, with its third program as default.
    Instance other;
    other.core->getBankEditor().setName ("Other bank");
    // Program 2 is selected and its edit stored, so the saved bank records index 2 as current,
    // with 0.125 at index 16.
    other.core->selectProgram (2, false);
    other.editor->performEdit (0, 0.125f);
    other.core->getProgramEditor().store();
    const std::string path = documents.folder / "other.json";
    ASSERT_TRUE (other.core->saveProgramBank (path.c_str()).success);

    selectors.answer (path);
    press (W::loadBankCommand);
    const FileSelectorRequest& request = ScriptedFileSelectorBackend::lastRequest();
    EXPECT_EQ (request.style, FileSelectorRequest::kSelectFile);
    EXPECT_EQ (request.title, "Choose a sound bank file...");
    ASSERT_EQ (request.extensions.size(), 1u);
    EXPECT_EQ (request.extensions[0].description, "JSON file");
    EXPECT_EQ (request.extensions[0].extension, "json");
    // The selector has not answered yet, so the bank stays unchanged until the timer tick below.
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Default");
    runLoop.fireTimers();
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Other bank");
    // The loaded bank's current program, index 2, is selected and applied, and the bank name field
    // is refreshed to match.
    EXPECT_EQ (core().getCurrentProgramIndex(), 2);
    EXPECT_EQ (value (16), 0.125f);
    EXPECT_EQ (findView<CTextEdit> (frame(), W::bankNameCommand)->getText(), "Other bank");
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (CommandTest, AnInvalidBankShowsTheAlertAndKeepsTheBank)
{
    const std::string path = documents.folder / "broken.json";
    // The file parses as JSON but gives Name as a number.
    writeFileBytes (path, "{ \"Name\": 3 }");
    const std::vector<std::string> names = programNames();
    selectors.answer (path);
    press (W::loadBankCommand);
    runLoop.fireTimers();
    // The failed load leaves the program list as it was.
    EXPECT_EQ (programNames(), names);
    CView* alert = frame()->getModalView();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (labelTexts (alert), (std::vector<std::string> { "ERROR", "The selected file is not a valid bank ", "for this plug-in." }));
    const CRect size = alert->getViewSize();
    // Truncating half the width and half the height gives the centre in whole pixels, so a
    // half-pixel offset still reads as 445, 243.
    EXPECT_EQ (size.left + int (size.getWidth() / 2), 445);
    EXPECT_EQ (size.top + int (size.getHeight() / 2), 243);
    click (W::alertOkCommand);
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (CommandTest, SavingWhereNoFileCanBeMadeShowsTheAlert)
{
    // The folder is a plain file, so no user (root included) can save below it.
    const std::string blocked = documents.folder / "file";
    writeFileBytes (blocked, "x");
    selectors.answer (blocked + "/bank.json");
    press (W::saveBankCommand);
    const FileSelectorRequest& request = ScriptedFileSelectorBackend::lastRequest();
    EXPECT_EQ (request.style, FileSelectorRequest::kSelectSaveFile);
    EXPECT_EQ (request.title, "Save sound bank as...");
    // The default save name is the bank's name, Default.
    EXPECT_EQ (request.defaultSaveName, "Default");
    runLoop.fireTimers();
    CView* alert = frame()->getModalView();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (labelTexts (alert), (std::vector<std::string> { "ERROR", "An error has occurred while trying to ", "save the bank." }));
    click (W::alertOkCommand);
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (CommandTest, CancellingASelectorDoesNothing)
{
    const std::vector<std::string> names = programNames();
    for (int command : { int (W::loadBankCommand), int (W::saveBankCommand) })
    {
        // An empty answer is a cancel, so there is no bank change and no alert.
        selectors.answer ("");
        press (command);
        runLoop.fireTimers();
        EXPECT_EQ (programNames(), names);
        EXPECT_EQ (frame()->getModalView(), nullptr);
    }
}

TEST_F (CommandTest, ALoadAfterASaveIsTakenAsALoad)
{
    const std::string saved = documents.folder / "saved.json";
    selectors.answer (saved);
    press (W::saveBankCommand);
    runLoop.fireTimers();
    const std::vector<uint8_t> savedBytes = readFileBytes (saved);
    ASSERT_FALSE (savedBytes.empty());

    // The load's selector may take the freed save selector's place; its answer is still a load.
    Instance other;
    other.core->getBankEditor().setName ("Loaded");
    const std::string toLoad = documents.folder / "load.json";
    ASSERT_TRUE (other.core->saveProgramBank (toLoad.c_str()).success);
    // The load file's bytes are kept to show that the load answer was never taken as a save over
    // that file.
    const std::vector<uint8_t> loadBytes = readFileBytes (toLoad);
    selectors.answer (toLoad);
    press (W::loadBankCommand);
    runLoop.fireTimers();
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Loaded");
    // Neither file changed: the load did not write to toLoad, and the finished save did not run
    // again on saved.
    EXPECT_EQ (readFileBytes (toLoad), loadBytes);
    EXPECT_EQ (readFileBytes (saved), savedBytes);

    // A save after a finished load is a save.
    const std::string after = documents.folder / "after.json";
    selectors.answer (after);
    core().getBankEditor().setName ("Saved after");
    press (W::saveBankCommand);
    runLoop.fireTimers();
    EXPECT_TRUE (std::filesystem::exists (after));
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Saved after");

    // Two at once: each answer goes to its own command.
    selectors.answer (saved, 2);
    press (W::saveBankCommand);
    selectors.answer (toLoad, 1);
    core().getBankEditor().setName ("Renamed");
    press (W::loadBankCommand);
    runLoop.fireTimers();
    // The loaded bank replaced Renamed at the first tick, while the save was still waiting.
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Loaded");
    runLoop.fireTimers();
    EXPECT_EQ (readFileBytes (toLoad), loadBytes);
}

// File names are bytes, not always UTF-8: banks and responses from an old archive keep their
// Latin-1 names. A bank is saved over the file chosen, read back and loaded under that name.
TEST_F (CommandTest, BankFilesAndResponsesWhoseNamesAreNotUtf8KeepTheirBytes)
{
    TemporaryFolder responses;
    const std::string response = responses / "R\xFC" "ckseite.wav";
    ResponseFiles::writeMonoFloatWav (response, 44100, ResponseFiles::decayingNoise (64, 1));
    // The String is built from the path's own bytes, and those bytes are what the load must give
    // back at the end.
    const String responseBytes = String::fromBytes (response.data(), response.data() + response.size());
    ASSERT_TRUE (core().setMetadataWithUndo ("IRPath0", Variant (responseBytes)).success);

    // Each name is first written as a file holding "old", so the save must replace an existing
    // file.
    for (const std::string name : { "Lo\xE9" "ad.json", "Rep\xE9.json", "Old\xFF.json" })
    {
        TemporaryFolder banks;
        writeFileBytes (banks / name, "old");
        core().getBankEditor().setName ("Saved");
        selectors.answer (banks / name);
        press (W::saveBankCommand);
        runLoop.fireTimers();
        EXPECT_EQ (frame()->getModalView(), nullptr) << name;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator (banks.path()))
            names.push_back (entry.path().filename().string());
        // Only the chosen name is in the folder, so the save wrote no second file under another
        // spelling of it.
        EXPECT_EQ (names, (std::vector<std::string> { name }));
        const std::vector<uint8_t> saved = readFileBytes (banks / name);
        // The last two bytes show that a whole bank was written over "old".
        EXPECT_EQ (std::string (saved.end() - 2, saved.end()), " }") << name;

        core().getBankEditor().setName ("Changed");
        // Changing the name and clearing the path gives the load something to restore.
        ASSERT_TRUE (core().setMetadataWithUndo ("IRPath0", Variant ("")).success);
        selectors.answer (banks / name);
        press (W::loadBankCommand);
        runLoop.fireTimers();
        EXPECT_EQ (frame()->getModalView(), nullptr) << name;
        EXPECT_EQ (core().getProgramBank().getName().toStdString(), "Saved") << name;
        // getStringRef compares the stored bytes with response directly.
        EXPECT_EQ (core().getCurrentProgram().getMetadataValue ("IRPath0").getStringRef().toStdString(), response) << name;
        press (W::alertOkCommand);
    }
}

TEST_F (CommandTest, ClosingTheFrameCancelsARunningSelector)
{
    // This selector needs two ticks before it answers. Closing the editor in between must stop it,
    // so neither tick writes the file.
    selectors.answer (documents.folder / "never.json", 2);
    press (W::saveBankCommand);
    editor().close();
    runLoop.fireTimers();
    runLoop.fireTimers();
    EXPECT_FALSE (std::filesystem::exists (documents.folder / "never.json"));
}

TEST_F (CommandTest, DialogsCloseThemselvesFromTheirOwnButtons)
{
    for (int button : { int (W::renameOkCommand), int (W::renameCancelCommand) })
    {
        press (W::renameCommand);
        click (button);
        EXPECT_EQ (frame()->getModalView(), nullptr) << button;
    }
    // A missing file fails to load and shows the alert, which gives a third dialog to close from
    // its own button.
    selectors.answer (documents.folder / "missing.json");
    press (W::loadBankCommand);
    runLoop.fireTimers();
    click (W::alertOkCommand);
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (CommandTest, PasteInASecondInstanceTakesTheFirstInstancesCopy)
{
    Instance second;
    open (second);
    editor().performEdit (1, 0.75f);
    press (W::copyCommand);
    second.editor->valueChangedForTag (W::pasteCommand, 1.0f);
    EXPECT_EQ (second.core->getCurrentProgram().getParameterValue (19), 0.75f);
}

TEST_F (CommandTest, TheRenameFieldTakesKeysAtOnceReturnAppliesAndEscapeCancels)
{
    auto key = [this] (VstKeyCode code) { frame()->platformOnKeyDown (code); };
    press (W::renameCommand);
    ASSERT_NE (frame()->getModalView(), nullptr);
    auto* field = findView<CTextEdit> (frame(), 0);
    ASSERT_NE (field, nullptr);
    // The field takes focus when the dialog opens, so keys reach it without a click.
    EXPECT_EQ (frame()->getFocusView(), field);
    // Ctrl+A selects the prefilled name, so typing Warm replaces it.
    key ({ 'a', VKEY_NONE, MODIFIER_CONTROL });
    for (char c : std::string ("Warm"))
        key ({ c, VKEY_NONE, 0 });
    key ({ 0, VKEY_RETURN, 0 });
    EXPECT_EQ (frame()->getModalView(), nullptr);
    EXPECT_EQ (currentName(), "Warm");

    press (W::renameCommand);
    // X is typed and then Escape cancels, so the name stays Warm.
    key ({ 'X', VKEY_NONE, 0 });
    key ({ 0, VKEY_ESCAPE, 0 });
    EXPECT_EQ (frame()->getModalView(), nullptr);
    EXPECT_EQ (currentName(), "Warm");

    // An alert closes on Return too.
    selectors.answer (documents.folder / "missing.json");
    press (W::loadBankCommand);
    runLoop.fireTimers();
    ASSERT_NE (frame()->getModalView(), nullptr);
    key ({ 0, VKEY_RETURN, 0 });
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (CommandTest, WithoutADialogProgramLoadAndSaveUseTheKitsDialog)
{
    TemporaryFolder emptyPath;
    // PATH is saved and pointed at an empty folder, and it is set back at the end of the test.
    const std::string savedPath = std::getenv ("PATH") ? std::getenv ("PATH") : "";
    setenv ("PATH", emptyPath.path().c_str(), 1);
    Instance other;
    other.core->getBankEditor().setName ("From the dialog");
    // The docs folder under documents holds the only two files the dialog should list.
    ASSERT_TRUE (other.core->saveProgramBank ((documents.folder / "docs/other.json").c_str()).success);
    writeFileBytes (documents.folder / "docs/broken.json", "{");

    press (W::loadBankCommand);
    auto* dialog = dynamic_cast<FileDialogView*> (frame()->getModalView());
    ASSERT_NE (dialog, nullptr);
    // Without a folder of its own the dialog starts in the documents folder.
    EXPECT_EQ (dialog->getFolder(), documents.folder / "docs");
    // Row 2 is other.json, and activating it loads the bank at once.
    EXPECT_EQ (dialog->getRows(), (std::vector<std::string> { "..", "broken.json", "other.json" }));
    dialog->activateRow (2);
    EXPECT_EQ (core().getProgramBank().getName().toStdString(), "From the dialog");

    // A bank that does not load: the dialog has gone, so the alert can show.
    press (W::loadBankCommand);
    dialog = dynamic_cast<FileDialogView*> (frame()->getModalView());
    ASSERT_NE (dialog, nullptr);
    // Row 1 is broken.json, which holds a lone brace. The dialog has closed by the time the alert
    // appears.
    dialog->activateRow (1);
    EXPECT_EQ (labelTexts (frame()->getModalView()),
               (std::vector<std::string> { "ERROR", "The selected file is not a valid bank ", "for this plug-in." }));
    press (W::alertOkCommand);

    press (W::saveBankCommand);
    dialog = dynamic_cast<FileDialogView*> (frame()->getModalView());
    ASSERT_NE (dialog, nullptr);
    // The save dialog's name field starts with the name of the bank just loaded.
    EXPECT_EQ (dialog->getNameField()->getText(), "From the dialog");
    VstKeyCode enter { 0, VKEY_RETURN, 0 };
    frame()->platformOnKeyDown (enter);
    // Return saves under the field's text with .json added, in the dialog's folder.
    EXPECT_TRUE (std::filesystem::exists (documents.folder / "docs/From the dialog.json"));
    EXPECT_EQ (frame()->getModalView(), nullptr);
    setenv ("PATH", savedPath.c_str(), 1);
}

// The kit's question before replacing a file hands on the name's own bytes, not the name shown.
TEST_F (CommandTest, ReplacingAFileWhoseNameIsNotUtf8InTheKitsDialogKeepsItsName)
{
    TemporaryFolder emptyPath;
    const std::string savedPath = std::getenv ("PATH") ? std::getenv ("PATH") : "";
    setenv ("PATH", emptyPath.path().c_str(), 1);
    const std::string name = "Rep\xE9.json";
    writeFileBytes (documents.folder / ("docs/" + name), "old");

    press (W::saveBankCommand);
    auto* dialog = dynamic_cast<FileDialogView*> (frame()->getModalView());
    ASSERT_NE (dialog, nullptr);
    // The row shows a display form that differs from the name's bytes on disk.
    ASSERT_EQ (dialog->getRows(), (std::vector<std::string> { "..", "Rep\xEF\xBF\xBD.json" }));
    // Picking that row and pressing Return saves over the existing file, through the kit's
    // question about replacing it.
    dialog->activateRow (1);
    VstKeyCode enter { 0, VKEY_RETURN, 0 };
    frame()->platformOnKeyDown (enter);
    setenv ("PATH", savedPath.c_str(), 1);

    EXPECT_EQ (frame()->getModalView(), nullptr);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (documents.folder / "docs"))
        names.push_back (entry.path().filename().string());
    // There is still one file under the original bytes, and it now holds a bank that starts with a
    // brace.
    EXPECT_EQ (names, (std::vector<std::string> { name }));
    EXPECT_EQ (readFileBytes (documents.folder / ("docs/" + name)).front(), '{');
}
