/*
 * Tests the selector's backends: a scripted one that answers after a set number of timer firings,
 * a dialog program found on PATH whose arguments, exit and cleanup are checked, and the fallback
 * to the kit's own dialog. ScriptedBackend and StubDialogProgram change process-wide state, the
 * backend factory and PATH, only while they live, and tests turn the run loop until the delegate
 * answers or a modal dialog appears.
 */
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/DialogProgramBackend.h"
#include "platform/gui/FileDialogView.h"
#include "platform/gui/ScriptedFileSelectorBackend.h"
#include "SelectorDelegate.h"
#include "support/FileBytes.h"
#include "support/OffscreenRender.h"
#include "support/TemporaryFolder.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace VSTGUI;

namespace
{
using Delegate = SelectorDelegate;

struct ScriptedBackend
{
    // Every selector created while this lives uses a scripted backend with this answer and turn
    // count; the destructor clears the factory.
    ScriptedBackend (const std::string& answer, int turns)
    {
        IFileSelectorBackend::setFactory ([=] { return new ScriptedFileSelectorBackend (answer, turns); });
    }
    ~ScriptedBackend()      { IFileSelectorBackend::setFactory (nullptr); }
};

// A stand-in for zenity on PATH: it writes its arguments one per line and its process id, then
// answers, or sleeps when asked to.
struct StubDialogProgram
{
    explicit StubDialogProgram (const std::string& behaviour)
    {
        // The script writes each argument on its own line into "arguments" and its process id into
        // "pid", then runs the given behaviour, so a test can check what was passed and whether
        // the process remains.
        const std::string script = "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + folder / "arguments" + "'\n"
                                   "echo $$ > '" + folder / "pid" + "'\n" + behaviour + "\n";
        writeFileBytes (folder / "zenity", script);
        chmod ((folder / "zenity").c_str(), 0755);
        const char* path = std::getenv ("PATH");
        savedPath = path ? path : "";
        setenv ("PATH", (folder.path() + ":" + savedPath).c_str(), 1);
    }
    ~StubDialogProgram()    { setenv ("PATH", savedPath.c_str(), 1); }

    std::vector<std::string> arguments() const
    {
        std::ifstream in (folder / "arguments");
        std::vector<std::string> lines;
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    pid_t pid() const
    {
        std::ifstream in (folder / "pid");
        // Stays -1 while the file is missing or still empty.
        pid_t value = -1;
        in >> value;
        return value;
    }

    TemporaryFolder folder;
    std::string savedPath;
};

bool exists (pid_t pid)
{
    // A process that exited but was never reaped keeps its /proc entry, so false here also means
    // it was waited for.
    return pid > 0 && access (("/proc/" + std::to_string (pid)).c_str(), F_OK) == 0;
}

void turnUntil (TestRunLoop& runLoop, const std::function<bool()>& done)
{
    // At most 500 polls of 10 each; returns quietly if done never holds, leaving failure to the
    // caller's checks.
    for (int turn = 0; turn < 500 && ! done(); ++turn)
        runLoop.pollOnce (10);
}
}

TEST (FileSelector, ScriptedAnswerArrivesAfterRunHasReturned)
{
    TestRunLoop runLoop;
    ScriptedBackend backend ("/banks/My Bank.json", 3);
    ScopedFrame frame (CRect (0, 0, 100, 100));
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame.get(), CNewFileSelector::kSelectSaveFile);
    ASSERT_NE (selector, nullptr);
    selector->setTitle ("Save Bank");
    selector->setDefaultSaveName ("Bank.json");
    selector->addFileExtension ({ "Bank", "json" });
    ASSERT_TRUE (selector->run (&delegate));
    EXPECT_EQ (delegate.calls, 0);
    EXPECT_EQ (ScriptedFileSelectorBackend::lastRequest().title, "Save Bank");
    // With 3 turns, the first two firings deliver nothing and the third delivers the answer.
    runLoop.fireTimers();
    runLoop.fireTimers();
    EXPECT_EQ (delegate.calls, 0);
    runLoop.fireTimers();
    EXPECT_EQ (delegate.calls, 1);
    EXPECT_EQ (delegate.lastSender, selector);
    EXPECT_EQ (delegate.chosen, "/banks/My Bank.json");
    EXPECT_EQ (selector->getNumSelectedFiles(), 1);
    // After answering, the backend leaves no timer behind.
    EXPECT_EQ (runLoop.timerCount(), 0u);
    selector->forget();
}

TEST (FileSelector, CancelGivesNoFile)
{
    TestRunLoop runLoop;
    ScriptedBackend backend ("", 1);
    ScopedFrame frame (CRect (0, 0, 100, 100));
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame.get());
    ASSERT_TRUE (selector->run (&delegate));
    // The creator lets go at once: the running selector keeps itself alive.
    selector->forget();
    runLoop.fireTimers();
    EXPECT_EQ (delegate.calls, 1);
    EXPECT_EQ (delegate.chosen, "<none>");
}

TEST (FileSelector, NoDialogProgramMeansTheKitsOwnDialog)
{
    TemporaryFolder empty;
    const std::string saved = std::getenv ("PATH") ? std::getenv ("PATH") : "";
    // With an empty PATH no dialog program is found, so run puts the kit's dialog up as the modal
    // view at once.
    setenv ("PATH", empty.path().c_str(), 1);
    TestRunLoop runLoop;
    ScopedFrame frame (CRect (0, 0, 600, 400));
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame.get());
    ASSERT_NE (selector, nullptr);
    EXPECT_TRUE (selector->run (&delegate));
    EXPECT_NE (dynamic_cast<FileDialogView*> (frame->getModalView()), nullptr);
    selector->forget();
    setenv ("PATH", saved.c_str(), 1);
    EXPECT_EQ (CNewFileSelector::create (nullptr), nullptr);
}

TEST (FileSelector, ADialogProgramThatShowsNothingHandsOverToTheKitsDialog)
{
    // One that cannot be started at all, one that stops at once without a dialog.
    for (const char* script : std::initializer_list<const char*> { "#!/nonexistent/interpreter\n", nullptr })
    {
        // Both cases start from a stub that exits with 3; the first overwrites it with a script
        // whose interpreter does not exist, so it cannot be started.
        StubDialogProgram stub ("exit 3");
        if (script != nullptr)
            writeFileBytes (stub.folder / "zenity", script);
        TestRunLoop runLoop;
        ScopedFrame frame (CRect (0, 0, 600, 400));
        Delegate delegate;
        CNewFileSelector* selector = CNewFileSelector::create (frame.get());
        ASSERT_NE (selector, nullptr);
        ASSERT_TRUE (selector->run (&delegate));
        selector->forget();
        turnUntil (runLoop, [&] { return frame->getModalView() != nullptr; });
        auto* dialog = dynamic_cast<FileDialogView*> (frame->getModalView());
        ASSERT_NE (dialog, nullptr) << (script ? "cannot start" : "exit 3");
        EXPECT_EQ (delegate.calls, 0);
        dialog->cancel();
        EXPECT_EQ (delegate.calls, 1);
        EXPECT_EQ (delegate.chosen, "<none>");
    }
}

TEST (FileSelector, DialogProgramGetsTheTitleLiterallyAndIsReaped)
{
    StubDialogProgram stub ("printf '%s\\n' '/tmp/chosen file.wav'");
    TestRunLoop runLoop;
    ScopedFrame frame (CRect (0, 0, 100, 100));
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame.get());
    ASSERT_NE (selector, nullptr);
    const std::string marker = stub.folder / "injected";
    // The title mixes quotes, command substitution and a command separator; it must reach the
    // program as one unchanged argument.
    const std::string title = "Load \"IR\" $(touch " + marker + ") `touch " + marker + "` ; rm -rf x";
    selector->setTitle (title.c_str());
    selector->setInitialDirectory ("/tmp");
    selector->addFileExtension ({ "Impulse responses", "wav" });
    ASSERT_TRUE (selector->run (&delegate));
    selector->forget();
    turnUntil (runLoop, [&] { return delegate.calls > 0; });
    EXPECT_EQ (delegate.calls, 1);
    EXPECT_EQ (delegate.chosen, "/tmp/chosen file.wav");
    const std::vector<std::string> expected { "--file-selection", "--title=" + title, "--filename=/tmp/",
                                              "--file-filter=Impulse responses | *.wav" };
    EXPECT_EQ (stub.arguments(), expected);
    // The process is gone from /proc, so it was reaped; the marker is absent, so nothing in the
    // title ran in a shell; and no event handler remains on the loop.
    EXPECT_FALSE (exists (stub.pid()));
    EXPECT_NE (access (marker.c_str(), F_OK), 0);
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
}

TEST (FileSelector, ProgramCancelGivesNoFile)
{
    StubDialogProgram stub ("exit 1");
    TestRunLoop runLoop;
    ScopedFrame frame (CRect (0, 0, 100, 100));
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame.get());
    ASSERT_TRUE (selector->run (&delegate));
    selector->forget();
    turnUntil (runLoop, [&] { return delegate.calls > 0; });
    EXPECT_EQ (delegate.chosen, "<none>");
}

TEST (FileSelector, ClosingTheFrameCancelsWithoutCallbackOrZombie)
{
    // exec makes the shell become sleep, so the recorded pid is the process that keeps running.
    StubDialogProgram stub ("exec sleep 30");
    TestRunLoop runLoop;
    auto* frame = new CFrame (CRect (0, 0, 100, 100), nullptr);
    Delegate delegate;
    CNewFileSelector* selector = CNewFileSelector::create (frame);
    ASSERT_TRUE (selector->run (&delegate));
    selector->forget();
    // Wait until the stub has started and written its id.
    turnUntil (runLoop, [&] { return stub.pid() > 0; });
    const pid_t child = stub.pid();
    ASSERT_TRUE (exists (child));
    // Closing the frame must end and reap the child at once, since the check follows with no loop
    // turn in between.
    frame->close();
    EXPECT_FALSE (exists (child));
    EXPECT_EQ (runLoop.eventHandlerCount(), 0u);
    for (int turn = 0; turn < 5; ++turn)
        runLoop.turn (1);
    EXPECT_EQ (delegate.calls, 0);
}

TEST (FileSelector, ArgumentVectors)
{
    FileSelectorRequest request;
    // The save style adds the save and overwrite-confirmation flags, and the default name is
    // joined to the initial directory.
    request.style = FileSelectorRequest::kSelectSaveFile;
    request.title = "Save";
    request.initialDirectory = "/home/me";
    request.defaultSaveName = "Bank.json";
    request.extensions = { { "Bank", "json" } };
    EXPECT_EQ (DialogProgramBackend::arguments ("zenity", request),
               (std::vector<std::string> { "zenity", "--file-selection", "--title=Save", "--save", "--confirm-overwrite",
                                           "--filename=/home/me/Bank.json", "--file-filter=Bank | *.json" }));
    // The other program takes the title as a separate argument, the save path positionally, and
    // only the pattern as filter.
    EXPECT_EQ (DialogProgramBackend::arguments ("kdialog", request),
               (std::vector<std::string> { "kdialog", "--title", "Save", "--getsavefilename", "/home/me/Bank.json", "*.json" }));
}
