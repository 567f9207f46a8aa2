/*
 * Tests the product panel's file browser. It covers listing a folder's audio files and subfolders,
 * selecting and activating rows with clicks sent through the frame, and stepping through files
 * with the previous and next buttons. It also checks refusal alerts, the file selector's request
 * and delivery, and how the label follows undo and program changes. BrowserTest extends
 * PanelFixture with a temporary folder, helpers that read slot metadata and panel state, and a
 * scripted selector factory. Files set through the core reach the panel only at host.idle, so
 * tests call idle before checking the panel.
 */
#include "editors/product/DataBrowserSource.h"
#include "editors/product/VeltoEditor.h"
#include "platform/gui/CDataBrowser.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/ScriptedFileSelectorBackend.h"
#include "support/FileSystemLooks.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "PanelTestSupport.h"

using namespace VSTGUI;
using namespace panel;

namespace
{
using Rows = std::vector<std::string>;
using Kinds = std::vector<int>;

struct BrowserTest : PanelFixture, ::testing::Test
{
    // Writes straight into the current program rather than through setCoreFile, so no undo step is
    // recorded before a test starts.
    BrowserTest()
    {
        // The default program names files of the user's documents; these tests start from none.
        for (int slot = 0; slot < 2; ++slot)
            core.getCurrentProgram().setMetadata (String::plusNumber ("IRPath", slot), Variant (String ("")));
    }
    // Removes the scripted factory, whose lambda captures this test, so no later selector calls
    // into a destroyed fixture.
    ~BrowserTest() override    { IFileSelectorBackend::setFactory (nullptr); }

    std::string at (const std::string& name) const     { return files / name; }
    File folder() const                                 { return File (String (files.path())); }
    void makeFolder (const std::string& name) const     { std::filesystem::create_directory (at (name)); }
    // Text content under an audio extension gives an entry that lists like audio but is not a
    // valid response.
    void writeText (const std::string& name) const      { writeFileBytes (at (name), "not audio"); }

    std::string metadata (int slot) const
    {
        // Reads IRPath0 or IRPath1 from the current program, so checks see what the core holds
        // rather than what the panel shows.
        return core.getCurrentProgram().getMetadataValue (String::plusNumber ("IRPath", slot)).toString().toStdString();
    }

    std::string irLabel (int slot) const    { return editor->getSlotPanel (slot).irLabel->getText(); }
    int selectedRow (int slot) const        { return editor->getListView (slot)->getSelectedRow(); }

    void press (int tag)
    {
        // A press is a value of 1 followed by 0, as a button gives on press and release.
        editor->valueChangedForTag (tag, 1.0f);
        editor->valueChangedForTag (tag, 0.0f);
    }

    /** A click on a row of slot 0's list, through the frame as the mouse would give it. */
    void click (int row, int buttons)
    {
        const CRect cell = editor->getListView (0)->getCellBounds (row, 0);
        // Aims 10 pixels into the row's first cell at half its height, then converts to frame
        // coordinates so the click goes through the frame's hit testing like real input.
        CPoint where (cell.left + 10, cell.top + cell.getHeight() / 2);
        editor->getListView (0)->localToFrame (where);
        frame()->platformOnMouseDown (where, buttons);
        frame()->platformOnMouseUp (where, buttons);
    }

    /** The scripted file selectors answer these paths in turn ("" cancels), one timer turn later. */
    void answerSelectorsWith (std::vector<std::string> paths)
    {
        answers = std::move (paths);
        // Each selector the panel makes takes the next queued path. Once the queue is empty it
        // gets "" and cancels. selectorsMade counts how many selectors were created.
        IFileSelectorBackend::setFactory ([this] {
            ++selectorsMade;
            const std::string path = answers.empty() ? std::string() : answers.front();
            if (! answers.empty())
                answers.erase (answers.begin());
            return new ScriptedFileSelectorBackend (path, 1);
        });
    }

    TemporaryFolder files;
    std::vector<std::string> answers;
    int selectorsMade = 0;
};

/** A folder holding the three valid responses a.wav, b.wav and c.wav, b.wav current. */
struct StepTest : BrowserTest
{
    void SetUp() override
    {
        for (const char* name : { "a.wav", "b.wav", "c.wav" })
            writeResponse (at (name));
        ASSERT_TRUE (open());
        ASSERT_TRUE (setCoreFile (0, at ("b.wav")));
        // The core's change reaches the panel only at idle, so the label is checked afterwards.
        host.idle();
        ASSERT_EQ (irLabel (0), "b.wav");
    }
};
}

TEST_F (BrowserTest, TheListShowsParentFoldersAndAudioFilesButNothingHidden)
{
    // All written as text: the listing goes by extension, ignoring case, and drops c.txt and any
    // name starting with a dot.
    for (const char* name : { "b.WAV", "A.aif", "c.txt", ".hidden.wav", "C.raw" })
        writeText (name);
    makeFolder ("sub");
    makeFolder (".git");
    ASSERT_TRUE (open());

    editor->scanFolder (0, folder(), File());
    // ".." comes first, then folders, then files sorted without regard to case ("A.aif", "b.WAV",
    // "C.raw"); ".git" is hidden like the dot file.
    EXPECT_EQ (editor->getRowTexts (0), (Rows { "..", "sub", "A.aif", "b.WAV", "C.raw" }));
    // 1 marks folder rows, ".." included, and 0 marks file rows.
    EXPECT_EQ (editor->getRowKinds (0), (Kinds { 1, 1, 0, 0, 0 }));
    EXPECT_EQ (editor->getFolderLabel (0)->getText(), files.path());
    // No row is selected because the scan was given no current file.
    EXPECT_EQ (selectedRow (0), -1);
    EXPECT_TRUE (editor->getRowTexts (1).empty());

    // The rows persist while the editor is closed and show again when it opens.
    host.close();
    // Slot 1 is scanned while the editor is closed, with C.raw as its current file.
    editor->scanFolder (1, folder(), File (String (at ("C.raw"))));
    EXPECT_EQ (editor->getRowTexts (1).size(), 5u);
    ASSERT_TRUE (open());
    EXPECT_EQ (editor->getListView (0)->getDelegate()->dbGetNumRows (editor->getListView (0)), 5);
}

TEST_F (BrowserTest, ASingleClickSelectsAndADoubleClickEntersFoldersOrSetsFiles)
{
    makeFolder ("sub");
    writeResponse (at ("a.wav"));
    writeResponse (at ("b.wav"), 2);
    ASSERT_TRUE (open());
    ASSERT_TRUE (setCoreFile (0, at ("a.wav")));
    host.idle();
    // Setting a.wav through the core lists its folder at idle and selects its row, index 2.
    ASSERT_EQ (editor->getRowTexts (0), (Rows { "..", "sub", "a.wav", "b.wav" }));
    EXPECT_EQ (selectedRow (0), 2);

    // A single click only moves the selection; the slot's file stays a.wav.
    click (3, kLButton);
    EXPECT_EQ (selectedRow (0), 3);
    EXPECT_EQ (metadata (0), at ("a.wav"));

    // Activating the file that is already set changes nothing and sends no slave event.
    click (2, kLButton | kDoubleClick);     // the current file
    EXPECT_EQ (metadata (0), at ("a.wav"));
    EXPECT_TRUE (host.slaveEvents.empty());

    click (1, kLButton | kDoubleClick);
    EXPECT_EQ (editor->getCurrentFolder (0), File (String (at ("sub"))));
    EXPECT_EQ (editor->getRowTexts (0), (Rows { ".." }));
    EXPECT_EQ (selectedRow (0), -1);

    // Row 0 is "..", leading back to the test folder.
    click (0, kLButton | kDoubleClick);     // back up: the current file is selected again
    EXPECT_EQ (editor->getCurrentFolder (0), folder());
    EXPECT_EQ (selectedRow (0), 2);

    click (3, kLButton | kDoubleClick);
    EXPECT_EQ (metadata (0), at ("b.wav"));
    EXPECT_EQ (irLabel (0), "b.wav");
    EXPECT_EQ (selectedRow (0), 3);
    // A file set from the list raises one slave event, and no alert is left open.
    EXPECT_EQ (host.slaveEvents, (Rows { AudioApplicationEditor::eventName }));
    EXPECT_EQ (frame()->getModalView(), nullptr);
}

TEST_F (BrowserTest, AFileNameThatIsNotUTF8IsSetWithItsOwnBytes)
{
    const std::string name = "caf\xe9 \xff.wav";     // Latin-1 bytes, as an old archive leaves them
    writeResponse (at (name));
    ASSERT_TRUE (open());
    editor->scanFolder (0, folder(), File());
    ASSERT_EQ (editor->getRowTexts (0), (Rows { "..", name }));
    // Activates row 1 of slot 0 directly. The path stored must keep the name's bytes exactly, and
    // no alert may open.
    editor->activateRow (0, 1);
    EXPECT_EQ (frame()->getModalView(), nullptr);
    EXPECT_EQ (metadata (0), at (name));
}

TEST_F (StepTest, StepsWrapAroundAtBothEnds)
{
    // From b.wav, next gives c.wav, and a second next wraps to the first file, a.wav; previous
    // from a.wav wraps back to c.wav.
    press (VeltoEditor::nextButtonTag);
    EXPECT_EQ (metadata (0), at ("c.wav"));
    press (VeltoEditor::nextButtonTag);
    EXPECT_EQ (metadata (0), at ("a.wav"));
    EXPECT_EQ (irLabel (0), "a.wav");
    EXPECT_EQ (editor->getRowTexts (0)[size_t (selectedRow (0))], "a.wav");
    press (VeltoEditor::previousButtonTag);
    EXPECT_EQ (metadata (0), at ("c.wav"));

    // A press acts from 0.5 on; slot 1's buttons step slot 1, which has no file yet.
    editor->valueChangedForTag (VeltoEditor::previousButtonTag, 0.4f);
    EXPECT_EQ (metadata (0), at ("c.wav"));
    // 0.5 is the lowest value that acts: previous from c.wav gives b.wav.
    editor->valueChangedForTag (VeltoEditor::previousButtonTag, 0.5f);
    EXPECT_EQ (metadata (0), at ("b.wav"));
    // Tag offset 4 addresses slot 1's button of the same kind, as folderButtonTag + 4 does further
    // down.
    press (VeltoEditor::nextButtonTag + 4);
    EXPECT_EQ (metadata (1), "");
    EXPECT_EQ (metadata (0), at ("b.wav"));
}

TEST_F (BrowserTest, ASingleAudioFileDoesNotStep)
{
    writeResponse (at ("a.wav"));
    // notes.txt is not audio, so a.wav is the only step candidate and both buttons leave it set,
    // without alert or event.
    writeText ("notes.txt");
    ASSERT_TRUE (open());
    ASSERT_TRUE (setCoreFile (0, at ("a.wav")));
    host.idle();
    press (VeltoEditor::nextButtonTag);
    press (VeltoEditor::previousButtonTag);
    EXPECT_EQ (metadata (0), at ("a.wav"));
    EXPECT_EQ (frame()->getModalView(), nullptr);
    EXPECT_TRUE (host.slaveEvents.empty());
}

TEST_F (BrowserTest, SteppingMovesPastARefusedFileWithOneAlertPerRefusal)
{
    // The refused file between two good ones: content the core refuses, or a FIFO, which the
    // core's check must refuse without opening it (opening would block).
    const std::function<void (const std::string&)> refused[] = {
        [] (const std::string& path) { writeFileBytes (path, "RIFF but nothing else"); },
        [] (const std::string& path) { ASSERT_EQ (mkfifo (path.c_str(), 0600), 0); },
    };
    ASSERT_TRUE (open());
    // Both kinds of refused file run in the same open editor, one round each.
    for (const auto& makeRefused : refused)
    {
        // Removes the previous round's b.wav first: mkfifo fails on an existing path.
        std::filesystem::remove (at ("b.wav"));
        writeResponse (at ("a.wav"));
        makeRefused (at ("b.wav"));
        writeResponse (at ("c.wav"));
        ASSERT_TRUE (setCoreFile (0, at ("a.wav")));
        host.idle();

        // Next from a.wav lands on the refused b.wav. An alert opens, while the file, label and
        // selection stay on a.wav.
        press (VeltoEditor::nextButtonTag);
        ASSERT_NE (frame()->getModalView(), nullptr);
        EXPECT_EQ (metadata (0), at ("a.wav"));
        EXPECT_EQ (irLabel (0), "a.wav");
        EXPECT_EQ (editor->getRowTexts (0)[size_t (selectedRow (0))], "a.wav");
        press (VeltoEditor::alertOkTag);
        EXPECT_EQ (frame()->getModalView(), nullptr);

        // The refused file still counts as the step position. After a refusal, next goes on to
        // c.wav, and from c.wav previous is refused on b.wav again and then reaches a.wav.
        press (VeltoEditor::nextButtonTag);
        EXPECT_EQ (frame()->getModalView(), nullptr);
        EXPECT_EQ (metadata (0), at ("c.wav"));

        press (VeltoEditor::previousButtonTag);     // back over the refused file: refused again
        EXPECT_NE (frame()->getModalView(), nullptr);
        press (VeltoEditor::alertOkTag);
        press (VeltoEditor::previousButtonTag);
        EXPECT_EQ (metadata (0), at ("a.wav"));
        EXPECT_EQ (frame()->getModalView(), nullptr);
    }
}

// A folder of many responses froze the host's window: sorting asked the system about both
// entries at every comparison, and every step read the folder again.
TEST_F (BrowserTest, AListingLooksAtEachEntryOnceAndNothingReadsAnUnchangedFolderAgain)
{
    const int count = 300;
    // Gives three-digit names: i = 4 makes "1004", cut to "004", so "r004.wav".
    const auto response = [] (int i) { return "r" + std::to_string (1000 + i).substr (1) + ".wav"; };
    for (int i = 0; i < count; ++i)
        writeResponse (at (response (i)));
    makeFolder ("sub");
    // Changed an hour ago, as a folder of responses is: a change right before reading could
    // keep the folder's time.
    const timespec times[2] = { { 0, UTIME_OMIT }, { std::time (nullptr) - 3600, 0 } };
    // UTIME_OMIT leaves the access time alone; the modification time is set an hour back.
    ASSERT_EQ (utimensat (AT_FDCWD, files.path().c_str(), times, 0), 0);
    ASSERT_TRUE (open());

    // Counters restart so only this scan's file-system looks are counted: one listing, at most
    // count + 10 entry looks, and rows for "..", "sub" and the 300 files.
    FileSystemLooks::reset();
    editor->scanFolder (0, folder(), File());
    EXPECT_EQ (FileSystemLooks::listings(), 1);
    EXPECT_LE (FileSystemLooks::entries(), count + 10);
    EXPECT_EQ (editor->getRowTexts (0).size(), size_t (count + 2));

    FileSystemLooks::reset();
    ASSERT_TRUE (setCoreFile (0, at (response (1))));
    host.idle();
    for (int step = 0; step < 3; ++step)
        press (VeltoEditor::nextButtonTag);
    editor->scanFolder (1, folder(), File());
    EXPECT_EQ (metadata (0), at (response (4)));
    EXPECT_EQ (editor->getRowTexts (0)[size_t (selectedRow (0))], response (4));
    EXPECT_EQ (editor->getRowTexts (1), editor->getRowTexts (0));
    EXPECT_EQ (FileSystemLooks::listings(), 0);

    // "r004a.wav" sorts between "r004.wav" and "r005.wav", since '.' comes before 'a'. Writing it
    // changes the folder, so the next step sees it.
    writeResponse (at ("r004a.wav"));
    press (VeltoEditor::nextButtonTag);
    EXPECT_EQ (metadata (0), at ("r004a.wav"));
}

TEST (DataBrowserSourceTest, RowsOfMoreThan38CharactersAreCutByCharacters)
{
    const auto repeat = [] (const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // Up to 38 characters show whole. 39 are cut to 35 plus "...", giving 38 again. Each repeated
    // multibyte piece counts as one character, and empty stays empty.
    const struct { std::string row, shown; } cases[] = {
        { repeat ("x", 38), repeat ("x", 38) },
        { repeat ("x", 39), repeat ("x", 35) + "..." },
        { repeat ("\xc3\xa9", 38), repeat ("\xc3\xa9", 38) },
        { repeat ("\xc3\xa9", 39), repeat ("\xc3\xa9", 35) + "..." },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VeltoEditor::DataBrowserSource::shownText (c.row), c.shown) << c.row;
}

TEST_F (BrowserTest, AMissingFileShowsInRedAndEmptiesTheList)
{
    writeResponse (at ("a.wav"));
    ASSERT_TRUE (open());
    ASSERT_TRUE (setCoreFile (0, at ("a.wav")));
    host.idle();
    ASSERT_FALSE (editor->getRowTexts (0).empty());

    // A program naming a file that is gone: its path reaches the program unchecked.
    core.getCurrentProgram().setMetadata ("IRPath0", Variant (String (at ("gone.wav"))));
    host.idle();
    // A missing file shows its name with " ?" in the missing-file colour. The list, current folder
    // and folder label are cleared.
    EXPECT_EQ (irLabel (0), "gone.wav ?");
    EXPECT_EQ (editor->getSlotPanel (0).irLabel->getFontColor(), VeltoEditor::missingFileText);
    EXPECT_TRUE (editor->getRowTexts (0).empty());
    EXPECT_TRUE (editor->getCurrentFolder (0).isNull());
    EXPECT_EQ (editor->getFolderLabel (0)->getText(), "No folder selected...");

    core.getCurrentProgram().setMetadata ("IRPath0", Variant (String ("")));
    host.idle();
    // An empty path shows the prompt in the normal panel colour.
    EXPECT_EQ (irLabel (0), "Select an IR file...");
    EXPECT_EQ (editor->getSlotPanel (0).irLabel->getFontColor(), VeltoEditor::panelText);
}

TEST_F (BrowserTest, TheSelectorGetsTheFiltersTitleAndStartFolder)
{
    answerSelectorsWith ({});
    ASSERT_TRUE (open());
    // The folder button at 0.5 starts no selector, unlike the step buttons, which act from 0.5.
    editor->valueChangedForTag (VeltoEditor::folderButtonTag, 0.5f);
    EXPECT_EQ (selectorsMade, 0);

    press (VeltoEditor::folderButtonTag);
    ASSERT_EQ (selectorsMade, 1);
    const FileSelectorRequest& request = ScriptedFileSelectorBackend::lastRequest();
    EXPECT_EQ (request.style, FileSelectorRequest::kSelectFile);
    EXPECT_EQ (request.title, "Choose An Audio File");
    // No file is set for slot 0, so the selector gets no start folder.
    EXPECT_EQ (request.initialDirectory, "");
    ASSERT_EQ (request.extensions.size(), 3u);
    // Three filters in this order, each with no Mac type and "?" as its type identifier.
    const char* expected[][3] = { { "Wave files", "wav", "audio/wav" }, { "AIFF files", "aif", "audio/aiff" }, { "Raw files", "raw", "audio/raw" } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (request.extensions[i].description, expected[i][0]);
        EXPECT_EQ (request.extensions[i].extension, expected[i][1]);
        EXPECT_EQ (request.extensions[i].mimeType, expected[i][2]);
        EXPECT_EQ (request.extensions[i].macType, 0);
        EXPECT_EQ (request.extensions[i].uti, "?");
    }

    writeResponse (at ("a.wav"));
    ASSERT_TRUE (setCoreFile (1, at ("a.wav")));
    host.idle();
    // Slot 1 now has a file, so its selector starts in that file's folder.
    press (VeltoEditor::folderButtonTag + 4);
    EXPECT_EQ (ScriptedFileSelectorBackend::lastRequest().initialDirectory, files.path());
}

TEST_F (BrowserTest, EachSelectorDeliversToTheSlotThatStartedIt)
{
    writeResponse (at ("a.wav"));
    writeResponse (at ("b.wav"), 2);
    writeResponse (at ("c.wav"), 3);
    ASSERT_TRUE (open());

    // Slot 0's selector is cancelled and gone before slot 1's starts, which may reuse its memory.
    answerSelectorsWith ({ "", at ("c.wav") });
    press (VeltoEditor::folderButtonTag);
    // Firing timers after each press makes slot 0's selector cancel and finish before slot 1's
    // selector is made.
    runLoop.fireTimers();
    press (VeltoEditor::folderButtonTag + 4);
    runLoop.fireTimers();
    EXPECT_EQ (metadata (0), "");
    EXPECT_EQ (metadata (1), at ("c.wav"));
    EXPECT_EQ (irLabel (1), "c.wav");
    EXPECT_EQ (editor->getCurrentFolder (1), folder());

    // Both running at once.
    answerSelectorsWith ({ at ("a.wav"), at ("b.wav") });
    // Both selectors start before any timer fires: the first made, slot 0's, takes a.wav and slot
    // 1's takes b.wav.
    press (VeltoEditor::folderButtonTag);
    press (VeltoEditor::folderButtonTag + 4);
    runLoop.fireTimers();
    EXPECT_EQ (metadata (0), at ("a.wav"));
    EXPECT_EQ (metadata (1), at ("b.wav"));
}

TEST_F (BrowserTest, ASelectorThePanelDidNotStartIsIgnored)
{
    writeResponse (at ("a.wav"));
    answerSelectorsWith ({ at ("a.wav") });
    ASSERT_TRUE (open());
    CNewFileSelector* foreign = CNewFileSelector::create (frame());
    ASSERT_NE (foreign, nullptr);
    // A selector made outside the panel, run with the editor as its delegate. The scripted answer
    // must not set any slot or raise an event.
    ASSERT_TRUE (foreign->run (editor));
    foreign->forget();
    runLoop.fireTimers();
    EXPECT_EQ (metadata (0), "");
    EXPECT_EQ (metadata (1), "");
    EXPECT_TRUE (host.slaveEvents.empty());
}

TEST_F (StepTest, TheLabelFollowsUndoAndProgramChangesAtTheNextIdle)
{
    press (VeltoEditor::nextButtonTag);
    ASSERT_EQ (irLabel (0), "c.wav");

    // Undo restores b.wav in the core at once, but the label follows only at the next idle.
    ASSERT_TRUE (core.getUndoRedoHandler().undo());
    EXPECT_EQ (irLabel (0), "c.wav");
    host.idle();
    EXPECT_EQ (irLabel (0), "b.wav");
    EXPECT_EQ (editor->getRowTexts (0)[size_t (selectedRow (0))], "b.wav");

    // A copy of the current program with slot 0 set to a.wav; the label again changes only at
    // idle.
    Program other ("Other", core.getCurrentProgram());
    other.setMetadata ("IRPath0", Variant (String (at ("a.wav"))));
    core.getBankEditor().addProgram (other, true);
    EXPECT_EQ (irLabel (0), "b.wav");
    host.idle();
    EXPECT_EQ (irLabel (0), "a.wav");
}
