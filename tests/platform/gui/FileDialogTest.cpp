#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/FileDialogPlaces.h"
#include "platform/gui/FileDialogView.h"
#include "support/FileBytes.h"
#include "support/ImageComparison.h"
#include "support/OffscreenRender.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"
#include "SelectorDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VSTGUI;

namespace
{
using Delegate = SelectorDelegate;

// PATH set to a folder of our own for as long as it lives: no dialog program is found there.
struct OwnSearchPath
{
    OwnSearchPath()
    {
        // An unset PATH is saved as empty, so the destructor restores it as an empty value rather
        // than unsetting it.
        const char* path = std::getenv ("PATH");
        saved = path ? path : "";
        setenv ("PATH", folder.path().c_str(), 1);
    }
    ~OwnSearchPath()    { setenv ("PATH", saved.c_str(), 1); }

    TemporaryFolder folder;
    std::string saved;
};

/** A folder of bank files as a user has them, with names that are not all UTF-8. */
struct BankFolder
{
    BankFolder()
    {
        // The names cover an upper-case extension, another extension, a dot file and a byte that
        // is not valid UTF-8.
        for (const char* name : { "b.JSON", "A.json", "notes.txt", ".hidden.json", "caf\xE9.json", "zeta.json" })
            writeFileBytes (folder / name, "{}");
        for (const char* name : { "sub", ".git", "Old" })
            mkdir ((folder / name).c_str(), 0755);
        writeFileBytes (folder / "sub/inner.json", "{}");
    }
    TemporaryFolder folder;
};

const CButtonState left (kLButton);

struct DialogFixture : ::testing::Test
{
    // Starts a selector where no dialog program exists: the kit's own dialog must open.
    FileDialogView* open (CNewFileSelector::Style style, const std::string& start, const std::string& saveName = {})
    {
        // Gives nullptr when no selector is made or the modal view is not a FileDialogView, so
        // callers ASSERT_NE first; forget below drops only this reference, and the dialog stays in
        // use after it.
        CNewFileSelector* selector = CNewFileSelector::create (frame.get(), style);
        EXPECT_NE (selector, nullptr);
        if (selector == nullptr)
            return nullptr;
        selector->setTitle ("Choose a sound bank file...");
        selector->setInitialDirectory (start.c_str());
        selector->setDefaultSaveName (saveName.c_str());
        // Only .json files are offered, matched regardless of case as b.JSON shows.
        selector->addFileExtension (CFileExtension { "JSON file", "json" });
        // run returns once the dialog is up; the delegate hears later, when a file is chosen or
        // the dialog is cancelled.
        EXPECT_TRUE (selector->run (&delegate));
        selector->forget();
        return dynamic_cast<FileDialogView*> (frame->getModalView());
    }

    void press (uint8_t virt, int32_t character = 0)
    {
        VstKeyCode code { character, virt, 0 };
        frame->platformOnKeyDown (code);
    }

    // A click on a row of the dialog's list, in frame coordinates.
    void clickRow (FileDialogView* dialog, int32 row, bool twice = false)
    {
        // Cell bounds are in the list's coordinates; the centre is converted to frame coordinates
        // so the click enters through the frame like any other.
        CRect cell = dialog->getList()->getCellBounds (row, 0);
        CPoint where = cell.getCenter();
        dialog->getList()->localToFrame (where);
        frame->platformOnMouseDown (where, left);
        frame->platformOnMouseUp (where, left);
        if (twice)
        {
            frame->platformOnMouseDown (where, CButtonState (kLButton | kDoubleClick));
            frame->platformOnMouseUp (where, left);
        }
    }

    // Declared first so PATH is already empty when everything else is built, and, members being
    // destroyed in reverse order, restored last.
    OwnSearchPath noPrograms;
    TestRunLoop runLoop;
    ScopedFrame frame { CRect (0, 0, 890, 487) };
    Delegate delegate;
    BankFolder banks;
};

// -1 when no row matches exactly; dialog folder rows end in "/", so callers ask for "sub/".
int32 rowOf (FileDialogView* dialog, const std::string& shown)
{
    const auto& rows = dialog->getRows();
    const auto found = std::find (rows.begin(), rows.end(), shown);
    return found != rows.end() ? int32 (found - rows.begin()) : -1;
}
}

TEST (FolderListing, FoldersFirstThenFilesOfTheOfferedKindsInNameOrder)
{
    BankFolder banks;
    const FolderListing listing = FolderListing::read (banks.folder.path(), { { "JSON file", "json" } });
    std::vector<std::string> shown;
    std::vector<bool> folders;
    for (const FolderListing::Entry& entry : listing.entries)
    {
        shown.push_back (entry.shown);
        folders.push_back (entry.folder);
    }
    // ".." comes first, then folders, then matching files, each group in name order; dot entries,
    // notes.txt and sub's contents are absent, and the odd name is shown with its undecodable byte
    // replaced.
    EXPECT_EQ (shown, (std::vector<std::string> { "..", "Old", "sub", "A.json", "b.JSON", "caf\xEF\xBF\xBD.json", "zeta.json" }));
    EXPECT_EQ (folders, (std::vector<bool> { true, true, true, false, false, false, false }));
    // The name that is not UTF-8 keeps its own bytes.
    EXPECT_EQ (listing.entries[5].name, "caf\xE9.json");
    EXPECT_EQ (listing.error, 0);
    EXPECT_EQ (FolderListing::read ("/", {}).entries.front().name == "..", false);
    EXPECT_EQ (FolderListing::parentOf ("/a/b/"), "/a");
    EXPECT_EQ (FolderListing::parentOf ("/a"), "/");
}

TEST_F (DialogFixture, AFolderHoldingADanglingLinkIsListedAsReadable)
{
    // One link points at nothing and one at a folder; the listing must still succeed and show the
    // folder link as a folder row.
    ASSERT_EQ (symlink ("gone.json", (banks.folder / "broken.json").c_str()), 0);
    ASSERT_EQ (symlink ("sub", (banks.folder / "linked").c_str()), 0);
    const FolderListing listing = FolderListing::read (banks.folder.path(), { { "JSON file", "json" } });
    EXPECT_EQ (listing.error, 0) << std::strerror (listing.error);

    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage(), "");
    EXPECT_GE (rowOf (dialog, "linked/"), 0);
    EXPECT_GE (rowOf (dialog, "A.json"), 0);
    dialog->cancel();
}

TEST_F (DialogFixture, ANameTooLongForTheListEndsInDotsInsideItsRow)
{
    const std::string name = "Cabinet 4x12 with vintage speakers, close microphone on the cone edge, room microphones far, take 12.json";
    writeFileBytes (banks.folder / name, "{}");
    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
    ASSERT_NE (dialog, nullptr);
    const int32 row = rowOf (dialog, name);
    ASSERT_GE (row, 0);
    auto image = renderOffscreen (frame.get());
    CRect cell = dialog->getList()->getCellBounds (row, 0);
    CPoint corner = cell.getTopLeft();
    dialog->getList()->localToFrame (corner);
    // The cell keeps its size and is now in frame, and so image, pixels.
    cell.moveTo (corner.x, corner.y);
    // The row's text inset at the right stays clear: the cut text ends in ".." before it.
    const Pixel background = pixelAt (image->getSurface(), int (cell.right) - 1, int (cell.top) + 1);
    int inked = 0;
    // Counts pixels in the row's last six columns that differ from that background; any ink there
    // means the text ran into the inset.
    for (int x = int (cell.right) - 6; x < int (cell.right); ++x)
        for (int y = int (cell.top); y < int (cell.bottom); ++y)
            inked += pixelAt (image->getSurface(), x, y) == background ? 0 : 1;
    EXPECT_EQ (inked, 0);
    dialog->cancel();
}

TEST_F (DialogFixture, WithoutADialogProgramTheKitsDialogOpensAndChoosesByDoubleClick)
{
    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getFolder(), banks.folder.path());
    EXPECT_EQ (dialog->getRows(), (std::vector<std::string> { "..", "Old/", "sub/", "A.json", "b.JSON", "caf\xEF\xBF\xBD.json", "zeta.json" }));
    renderOffscreen (frame.get());

    // A double click on a folder row enters it, and row 0, "..", goes back up.
    clickRow (dialog, rowOf (dialog, "sub/"), true);
    EXPECT_EQ (dialog->getFolder(), banks.folder / "sub");
    EXPECT_EQ (dialog->getRows(), (std::vector<std::string> { "..", "inner.json" }));
    clickRow (dialog, 0, true);
    EXPECT_EQ (dialog->getFolder(), banks.folder.path());
    // Back in the parent, the folder just left is the selected row.
    EXPECT_EQ (dialog->getList()->getSelectedRow(), rowOf (dialog, "sub/"));
    EXPECT_EQ (delegate.calls, 0);

    clickRow (dialog, rowOf (dialog, "caf\xEF\xBF\xBD.json"), true);
    EXPECT_EQ (delegate.calls, 1);
    // The delegate gets the file's stored name with its original byte, not the shown form.
    EXPECT_EQ (delegate.chosen, banks.folder / "caf\xE9.json");
    EXPECT_EQ (frame->getModalView(), nullptr);
    EXPECT_EQ (FileDialogPlaces::getLastFolder(), banks.folder.path());
}

TEST_F (DialogFixture, KeyboardMovesEntersJumpsAndGoesUp)
{
    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
    ASSERT_NE (dialog, nullptr);
    // The dialog itself holds focus, so list keys reach it without a click.
    EXPECT_EQ (frame->getFocusView(), dialog);
    press (VKEY_DOWN);
    press (VKEY_DOWN);
    EXPECT_EQ (dialog->getList()->getSelectedRow(), 1);
    // VKEY_NONE with a character is typing: the selection jumps to the next name starting with it.
    press (VKEY_NONE, 's');
    EXPECT_EQ (dialog->getList()->getSelectedRow(), rowOf (dialog, "sub/"));
    press (VKEY_RETURN);
    EXPECT_EQ (dialog->getFolder(), banks.folder / "sub");
    press (VKEY_BACK);
    EXPECT_EQ (dialog->getFolder(), banks.folder.path());
    press (VKEY_END);
    EXPECT_EQ (dialog->getList()->getSelectedRow(), rowOf (dialog, "zeta.json"));
    press (VKEY_HOME);
    // Typing goes to the next name starting with the letter, and on with the same letter again.
    press (VKEY_NONE, 'b');
    EXPECT_EQ (dialog->getList()->getSelectedRow(), rowOf (dialog, "b.JSON"));
    press (VKEY_UP);
    // Up from b.JSON selects A.json, and Return on a file row chooses it.
    press (VKEY_RETURN);
    EXPECT_EQ (delegate.chosen, banks.folder / "A.json");
}

TEST_F (DialogFixture, EscapeAndCancelGiveNoFile)
{
    ASSERT_NE (open (CNewFileSelector::kSelectFile, banks.folder.path()), nullptr);
    press (VKEY_ESCAPE);
    EXPECT_EQ (delegate.chosen, "<none>");
    EXPECT_EQ (frame->getModalView(), nullptr);

    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
    ASSERT_NE (dialog, nullptr);
    dialog->cancel();
    // The delegate lives for the whole fixture, so the two cancels count as two calls.
    EXPECT_EQ (delegate.calls, 2);
    EXPECT_EQ (delegate.chosen, "<none>");
}

TEST_F (DialogFixture, SavingNamesTheFileAddsTheExtensionAndAsksBeforeReplacing)
{
    FileDialogView* dialog = open (CNewFileSelector::kSelectSaveFile, banks.folder.path(), "A");
    ASSERT_NE (dialog, nullptr);
    // The save style adds a name field, which takes focus and starts with the default name as
    // given.
    ASSERT_NE (dialog->getNameField(), nullptr);
    EXPECT_EQ (frame->getFocusView(), dialog->getNameField());
    EXPECT_EQ (dialog->getNameField()->getText(), "A");

    // "A" becomes "A.json", which exists: the dialog asks, and Escape goes back to the name.
    press (VKEY_RETURN);
    ASSERT_NE (dialog->getConfirmation(), nullptr);
    EXPECT_EQ (delegate.calls, 0);
    press (VKEY_ESCAPE);
    EXPECT_EQ (dialog->getConfirmation(), nullptr);
    EXPECT_EQ (frame->getFocusView(), dialog->getNameField());

    press (VKEY_RETURN);
    press (VKEY_RETURN);
    EXPECT_EQ (delegate.chosen, banks.folder / "A.json");

    // A new name is saved at once.
    dialog = open (CNewFileSelector::kSelectSaveFile, banks.folder.path(), "My Bank");
    ASSERT_NE (dialog, nullptr);
    press (VKEY_RETURN);
    EXPECT_EQ (delegate.chosen, banks.folder / "My Bank.json");
}

TEST_F (DialogFixture, WhileTheReplaceQuestionIsAskedOtherKeysAreNotTheDialogs)
{
    FileDialogView* dialog = open (CNewFileSelector::kSelectSaveFile, banks.folder.path(), "A");
    ASSERT_NE (dialog, nullptr);
    press (VKEY_RETURN);
    ASSERT_NE (dialog->getConfirmation(), nullptr);
    const int32 selected = dialog->getList()->getSelectedRow();
    // Space, Down and a typed letter each come back unhandled from the frame while the question is
    // open.
    for (VstKeyCode key : { VstKeyCode { 0, VKEY_SPACE, 0 }, VstKeyCode { 0, VKEY_DOWN, 0 }, VstKeyCode { 'z', VKEY_NONE, 0 } })
        EXPECT_FALSE (frame->platformOnKeyDown (key)) << int (key.virt);
    EXPECT_NE (dialog->getConfirmation(), nullptr);
    EXPECT_EQ (dialog->getList()->getSelectedRow(), selected);
    press (VKEY_ESCAPE);
    EXPECT_EQ (dialog->getConfirmation(), nullptr);
    EXPECT_EQ (delegate.calls, 0);
    dialog->cancel();
}

TEST_F (DialogFixture, SavingOverAFileChosenInTheListKeepsItsBytes)
{
    FileDialogView* dialog = open (CNewFileSelector::kSelectSaveFile, banks.folder.path(), "x");
    ASSERT_NE (dialog, nullptr);
    renderOffscreen (frame.get());
    // A single click copies the row's shown text into the name field but leaves focus on the
    // dialog.
    clickRow (dialog, rowOf (dialog, "caf\xEF\xBF\xBD.json"));
    EXPECT_EQ (dialog->getNameField()->getText(), "caf\xEF\xBF\xBD.json");
    EXPECT_EQ (frame->getFocusView(), dialog);
    press (VKEY_RETURN);
    ASSERT_NE (dialog->getConfirmation(), nullptr);
    press (VKEY_RETURN);
    // The saved path uses the clicked file's stored bytes, so the shown name is mapped back to
    // them.
    EXPECT_EQ (delegate.chosen, banks.folder / "caf\xE9.json");
}

TEST_F (DialogFixture, PlacesOfferHomeDocumentsAndTheLastFolder)
{
    TemporaryFolder home;
    mkdir ((home / "Papers").c_str(), 0755);
    mkdir ((home / ".config").c_str(), 0755);
    // The documents folder is named relative to $HOME; with XDG_CONFIG_HOME unset the file is read
    // from the temporary home's .config.
    writeFileBytes (home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    const std::string savedHome = std::getenv ("HOME") ? std::getenv ("HOME") : "";
    setenv ("HOME", home.path().c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    // Set before opening so it becomes the start folder, since no start folder is given.
    FileDialogPlaces::setLastFolder (banks.folder / "sub");

    FileDialogView* dialog = open (CNewFileSelector::kSelectFile, {});
    ASSERT_NE (dialog, nullptr);
    // With no start folder given, the last folder used comes first.
    EXPECT_EQ (dialog->getFolder(), banks.folder / "sub");
    // Place rows are home, documents and the last folder, in that order; the last folder's row
    // starts selected.
    EXPECT_EQ (dialog->getPlaceList()->getSelectedRow(), 2);
    dialog->getPlaceList()->setSelectedRow (1);
    EXPECT_EQ (dialog->getFolder(), home / "Papers");
    dialog->getPlaceList()->setSelectedRow (0);
    EXPECT_EQ (dialog->getFolder(), home.path());
    dialog->cancel();
    setenv ("HOME", savedHome.c_str(), 1);
}

TEST_F (DialogFixture, AnUnreadableFolderSaysSoAndTheDialogGoesOn)
{
    mkdir ((banks.folder / "locked").c_str(), 0700);
    writeFileBytes (banks.folder / "locked/secret.json", "{}");
    chmod ((banks.folder / "locked").c_str(), 0);
    // The bank folder and sub are opened to other users so the child, once under another id, can
    // still list them.
    chmod (banks.folder.path().c_str(), 0755);
    chmod ((banks.folder / "sub").c_str(), 0755);
    // Root reads every folder: the check runs in a child that has given its privileges up.
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // Exit code 2 means dropping root failed, 3 that no dialog opened, 1 that a check failed.
        if (geteuid() == 0 && (setgid (65534) != 0 || setuid (65534) != 0))
            _exit (2);
        FileDialogView* dialog = open (CNewFileSelector::kSelectFile, banks.folder.path());
        if (dialog == nullptr)
            _exit (3);
        dialog->activateRow (rowOf (dialog, "locked/"));
        // A failed read shows its reason in the message and leaves only the ".." row, so the way
        // back stays open.
        const bool said = dialog->getMessage() == "This folder cannot be read (Permission denied)."
                       && dialog->getRows() == std::vector<std::string> { ".." };
        renderOffscreen (frame.get());
        press (VKEY_BACK);
        const bool back = dialog->getFolder() == banks.folder.path() && dialog->getMessage().empty()
                       && dialog->getList()->getSelectedRow() == rowOf (dialog, "locked/");
        // _exit ends the child without running destructors or returning into the test framework,
        // so only the parent tears the fixture down.
        _exit (said && back ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    // Access is given back before the fixture's folders are torn down.
    chmod ((banks.folder / "locked").c_str(), 0700);
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
}
