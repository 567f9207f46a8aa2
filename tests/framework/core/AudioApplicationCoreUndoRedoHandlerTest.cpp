/*
 * Tests the undo/redo handler of AudioApplicationCore against the recording core, whose journal
 * shows the hooks and events each replay produces. The fixture adds four parameters at 0.2 and a
 * "Path" metadata entry, then applies the program. Edits are bracketed by beginEdit and endEdit,
 * and each finished bracket is expected to become one action with an old and a new value. Undo and
 * redo replay those values through the setters. On a host-driven core, a replay either goes to the
 * host handler or goes straight to processing; EchoingHost holds the host's values back so a test
 * can choose when they return.
 */
#include "framework/core/AudioApplicationCoreUndoRedoHandler.h"

#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using Journal = std::vector<std::string>;

namespace
{
    class UndoTest : public ::testing::Test
    {
    protected:
        // The setup fills the journal, so take() empties it and each test's journal expectations
        // cover only its own steps.
        UndoTest()
        {
            core.addParameter(0, recording::parameter("A", 0, 0.2f));
            core.addParameter(1, recording::parameter("B", 0, 0.2f));
            core.addParameter(2, recording::parameter("Unrecorded", 8, 0.2f));
            core.addParameter(3, recording::parameter("Fixed", 2, 0.2f));
            core.addMetadata("Path", Variant("none"));
            core.applyCurrentProgram();
            core.take();
        }

        // Each call is one complete edit bracket; the tests count actions in these brackets.
        void edit(int index, float value)
        {
            core.beginEdit(index);
            core.setParameterNotify(index, value);
            core.endEdit(index);
        }

        // Reads the value the program holds, not the last value a hook saw, so it shows what undo
        // and redo left behind.
        float value(int index) const { return core.getCurrentProgram().getParameterValue(index); }

        AudioApplicationCore::UndoRedoHandler& undo() { return core.getUndoRedoHandler(); }

        // The descriptor must be declared before core, because members are built in declaration
        // order and core is constructed from it.
        recording::Descriptor descriptor;
        recording::Core core {descriptor};
        recording::Host host;
    };

    /** A host that sends each edit back to the processing when the test lets it, as VST3 hosts
        send the controller's values to the processor; a main-thread entry (a save) follows
        each. */
    class EchoingHost : public recording::Host
    {
    public:
        // Records the call as the base Host does, then queues the value instead of sending it to
        // processing at once.
        void performEdit(int index, float value) override
        {
            recording::Host::performEdit(index, value);
            unsent.emplace_back(index, value);
        }

        // Sends up to count queued values to processing, oldest first, each followed by a save as
        // the main-thread entry. The default count sends them all.
        void echo(recording::Core& core, size_t count = std::numeric_limits<size_t>::max())
        {
            for (; count > 0 && ! unsent.empty(); --count)
            {
                core.processParameterChange(unsent.front().first, unsent.front().second);
                unsent.pop_front();
                AudioApplicationCore::ByteBlock state(0);
                core.getState(state, true);
            }
        }

    private:
        // Values the host has not yet sent back, in the order they were performed.
        std::deque<std::pair<int, float>> unsent;
    };
}

// Undo must journal the old value (hook, then event) and redo the new one; a second undo or redo
// returns false.
TEST_F(UndoTest, OneEditIsOneActionReplayedThroughTheSetters)
{
    edit(0, 0.7f);
    ASSERT_EQ(undo().getActionCount(), 1);
    const auto& action = undo().getAction(0);
    EXPECT_EQ(action.getType(), Variant("Parameter"));
    EXPECT_EQ(action.getKey(), Variant(int32_t {0}));
    EXPECT_FLOAT_EQ(static_cast<float>(action.getOldValue().getDouble()), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(action.getNewValue().getDouble()), 0.7f);
    // Drops the edit's own journal entries so that only the replay is compared next.
    core.take();

    EXPECT_TRUE(undo().undo());
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.2", "event 0 0 0.2"}));
    EXPECT_FALSE(undo().undo());
    EXPECT_TRUE(undo().redo());
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.7", "event 0 0 0.7"}));
    EXPECT_FALSE(undo().redo());
}

// Trace: the actions are [0.3, 0.4] with cursor 1. Undo moves the cursor to 0, then edit(1) drops
// 0.4 and appends, giving two actions with cursor 1.
TEST_F(UndoTest, ANewActionDropsWhatCouldBeRedone)
{
    edit(0, 0.3f);
    edit(0, 0.4f);
    undo().undo();
    edit(1, 0.9f);
    EXPECT_EQ(undo().getActionCount(), 2);
    EXPECT_EQ(undo().getCursor(), 1);
    EXPECT_FALSE(undo().canRedo());
    EXPECT_EQ(undo().getAction(1).getKey(), Variant(int32_t {1}));

    // After clear the cursor is -1 and undo fails; clearing an empty history again keeps it at -1.
    undo().clear();
    EXPECT_EQ(undo().getCursor(), -1);
    EXPECT_FALSE(undo().undo());
    undo().clear();
    EXPECT_EQ(undo().getCursor(), -1);
}

// Two brackets open before either ends; the test expects a single action covering both parameters,
// whichever end comes first.
TEST_F(UndoTest, OverlappingEditsKeepEachParameterItsOwnValues)
{
    struct Case { const char* name; std::vector<int> endOrder; };
    const Case cases[] = {{"ended in begin order", {0, 1}}, {"ended in reverse order", {1, 0}}};
    for (const Case& c : cases)
    {
        core.applyCurrentProgram();
        core.beginEdit(0);
        core.beginEdit(1);
        core.setParameter(0, true, 0.6f);
        core.setParameter(1, true, 0.8f);
        for (int index : c.endOrder)
            core.endEdit(index);
        ASSERT_EQ(undo().getActionCount(), 1) << c.name;

        undo().undo();
        EXPECT_FLOAT_EQ(value(0), 0.2f) << c.name;
        EXPECT_FLOAT_EQ(value(1), 0.2f) << c.name;
        undo().redo();
        EXPECT_FLOAT_EQ(value(0), 0.6f) << c.name;
        EXPECT_FLOAT_EQ(value(1), 0.8f) << c.name;

        // Back to the start for the next case.
        core.setParameter(0, false, 0.2f);
        core.setParameter(1, false, 0.2f);
    }
}

// An edit begun on 0 and never ended keeps edit(1) from recording. The next complete edit of 0
// gives one action whose undo restores both parameters to 0.2.
TEST_F(UndoTest, AnEndThatNeverCameHoldsRecordingUpOnlyUntilTheParameterIsTouchedAgain)
{
    core.beginEdit(0); // its end is lost
    edit(1, 0.5f);
    EXPECT_EQ(undo().getActionCount(), 0);

    edit(0, 0.9f);
    ASSERT_EQ(undo().getActionCount(), 1);
    undo().undo();
    EXPECT_FLOAT_EQ(value(0), 0.2f);
    EXPECT_FLOAT_EQ(value(1), 0.2f);

    // After the undo, this edit drops the redoable action and records its own, so the count stays
    // at one.
    edit(1, 0.3f);
    EXPECT_EQ(undo().getActionCount(), 1);
    EXPECT_TRUE(undo().canUndo());

    // Applying a program drops an open edit too.
    core.beginEdit(0);
    core.applyCurrentProgram();
    edit(1, 0.4f);
    EXPECT_EQ(undo().getActionCount(), 1);
}

// Edits of parameter 2 leave no action, and an end with no begin neither records anything nor
// leaves an edit open.
TEST_F(UndoTest, UnrecordedParametersAndStrayEndsLeaveNoAction)
{
    edit(2, 0.9f);
    core.endEdit(0);
    EXPECT_EQ(undo().getActionCount(), 0);
    EXPECT_FALSE(undo().isEditOpen());
}

// The refused second change is still recorded, with old value "a.wav" and not "none".
TEST_F(UndoTest, MetadataChangesAreRecordedEvenWhenRefused)
{
    core.setMetadataWithUndo("Path", Variant("a.wav"));
    core.refusedKeys.insert("Path");
    EXPECT_FALSE(core.setMetadataWithUndo("Path", Variant("b.wav")).success);
    ASSERT_EQ(undo().getActionCount(), 2);
    EXPECT_EQ(undo().getAction(1).getOldValue(), Variant("a.wav"));

    // The refused action is undone while the refusal still holds. The journal is then emptied, so
    // only the second undo's metadata hook and event are checked.
    undo().undo();
    core.refusedKeys.clear();
    core.take();
    undo().undo();
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("none"));
    EXPECT_EQ(core.take(), (Journal {"metadata hook Path none", "event 3 Path none"}));
}

// Parameters 0 and 3 are edited on a host-driven core with the recording host attached.
TEST_F(UndoTest, OnAHostDrivenCoreReplaysReachTheHostOrTheProcessing)
{
    core.setHostDriven(true);
    core.setHostHandler(&host);
    edit(0, 0.7f);
    edit(3, 0.9f);
    host.calls.clear();
    core.take();

    // The host sends visible values back to the processing; one it may not change comes directly.
    undo().undo();
    // Undoing parameter 3 skips the host: the event comes before the hook, the reverse of the
    // order on a core that is not host-driven.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(core.take(), (Journal {"event 0 3 0.2", "hook 3 0.2"}));
    undo().undo();
    // Undoing parameter 0 goes out as a full begin/perform/end to the host, and only the event is
    // journaled because no value has come back to processing yet.
    EXPECT_EQ(host.calls, (Journal {"begin 0", "perform 0 0.2", "end 0"}));
    EXPECT_EQ(core.take(), (Journal {"event 0 0 0.2"}));

    // Without a handler nothing could send it back.
    core.setHostHandler(nullptr);
    undo().redo();
    EXPECT_EQ(core.take(), (Journal {"event 0 0 0.7", "hook 0 0.7"}));
    // With no handler the redo is applied directly (event, then hook), and the replay adds no
    // action.
    EXPECT_EQ(undo().getActionCount(), 2);
}

// Hosts send a drag's values back to the processing while it goes on: the echo of a value set
// before the last one never takes the last one's place, in the program or in the edit's step.
TEST_F(UndoTest, EchoesOfADragLeaveTheUsersLastValueToUndoAndRedo)
{
    struct Case
    {
        std::string what;
        std::vector<float> dragged;
        // How many of the dragged values the host sends back before endEdit; the rest follow after
        // it.
        size_t echoedBeforeTheEnd;
    };
    const Case cases[] = {
        {"the first value echoed before the end", {0.4f, 0.7f}, 1},
        {"every value echoed before the end", {0.4f, 0.7f}, 2},
        {"none echoed before the end", {0.4f, 0.7f}, 0},
        {"dragged back over a value", {0.4f, 0.7f, 0.4f}, 2},
        {"dragged back, the first value echoed before the end", {0.4f, 0.7f, 0.4f}, 1},
    };

    // One host serves every case, so each case starts from the value the previous case left.
    EchoingHost echoingHost;
    core.setHostDriven(true);
    core.setHostHandler(&echoingHost);
    for (const Case& c : cases)
    {
        const float before = value(0);
        const float last = c.dragged.back();
        core.beginEdit(0);
        for (const float dragged : c.dragged)
            core.setParameterAndNotifyHost(0, dragged);
        // Example "dragged back, the first value echoed before the end": 0.4 is echoed before the
        // end and 0.7 and 0.4 after it, yet the program and the action must end on 0.4.
        echoingHost.echo(core, c.echoedBeforeTheEnd);
        core.endEdit(0);
        echoingHost.echo(core);
        EXPECT_FLOAT_EQ(value(0), last) << c.what;
        // Each case finishes with a redo, so the newest action is the drag just made.
        const auto& action = undo().getAction(undo().getActionCount() - 1);
        EXPECT_FLOAT_EQ(static_cast<float>(action.getOldValue().getDouble()), before) << c.what;
        EXPECT_FLOAT_EQ(static_cast<float>(action.getNewValue().getDouble()), last) << c.what;

        undo().undo();
        // The replays go through the host, so only the echo carries the value into the program.
        echoingHost.echo(core);
        EXPECT_FLOAT_EQ(value(0), before) << c.what;
        undo().redo();
        echoingHost.echo(core);
        EXPECT_FLOAT_EQ(value(0), last) << c.what;
    }
}
