/*
 * Tests how AudioApplicationEditor moves a control's value through the parameter binder into the
 * core and the host, and how the core's state comes back to the controls on idle. The fixture
 * builds a recording core with four parameters, a recording host, an identity binder and a
 * RecordingMaster whose hooks write into a journal. Each test drives the editor or its controls,
 * then compares three things: the master's journal, the host's recorded calls and the values in
 * the core's current program. Further tests cover ProcessingInfoFollower's change detection and
 * slaves attached to the master.
 */
#include "editors/framework/AudioApplicationEditor.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorTestSupport.h"

using namespace VSTGUI;
using namespace editors;

namespace
{
// A core with four parameters (2 read-only to the host), a recording host and an editor whose
// tags 0..3 are the core's indices; the editor's controls sit in their slots without a frame.
struct ApplicationFixture : ::testing::Test
{
    ApplicationFixture()
    {
        core.addParameter (0, recording::parameter ("A", 0));
        core.addParameter (1, recording::parameter ("B", 0));
        // C carries the read-only flag: the first test expects an edit of index 2 to change the
        // program but to send nothing to the host.
        core.addParameter (2, recording::parameter ("C", AudioApplicationParameter::readOnlyFlag));
        core.addParameter (3, recording::parameter ("D", 0));
        core.setHostHandler (&host);
        // Tag i maps to index i, so in these tests a tag and a core index are the same number.
        bindIdentity (binder, 4);
        for (int tag = 0; tag < 4; ++tag)
        {
            controls[tag] = new CControl (CRect (0, 0, 10, 10), nullptr, tag);
            // Every control starts at 0.5, the value NoRefreshWhileTheUserDragsTheControl expects
            // a dragged control to keep.
            controls[tag]->setValue (0.5f);
            editor.setControl (tag, controls[tag]);
        }
        // Setup ends by draining the core's record, so a take() inside a test only sees what that
        // test did.
        core.take();
    }
    ~ApplicationFixture() override
    {
        // The editor gives up its control pointers first; only then does forget release the
        // reference each new gave the fixture.
        editor.clearControls();
        for (CControl* control : controls)
            control->forget();
    }

    // Reads the core's current program rather than a control, so an edit is checked where it was
    // stored.
    float programValue (int index) const { return core.getCurrentProgram().getParameterValue (index); }

    TestRunLoop runLoop;
    recording::Descriptor descriptor;
    recording::Core core { descriptor };
    recording::Host host;
    ParameterBinder binder;
    RecordingMaster editor { &core, 4, &binder };
    CControl* controls[4];
};
}

// Neither edit is wrapped in begin and end, so the host only sees a perform call, and only for tag
// 0; tag 2 still changes the program and still runs both hooks.
TEST_F (ApplicationFixture, AnEditReachesTheCoreAndTheHostUnlessTheHostMayNotChangeIt)
{
    editor.valueChangedForTag (0, 0.25f);
    editor.valueChangedForTag (2, 0.75f);
    EXPECT_EQ (programValue (0), 0.25f);
    EXPECT_EQ (programValue (2), 0.75f);
    EXPECT_EQ (host.calls, (Journal { "perform 0 0.25" }));
    EXPECT_EQ (editor.journal, (Journal { "changing 0 0.25", "after 0 0.25", "changing 2 0.75", "after 2 0.75" }));
}

TEST_F (ApplicationFixture, AValueTheCoreRefusesIsNotSentButTheHooksRun)
{
    // The core refuses index 1, so the program keeps 0.5 and the host gets nothing, yet both
    // editor hooks still run.
    core.refusedParameters.insert (1);
    editor.valueChangedForTag (1, 0.125f);
    EXPECT_EQ (programValue (1), 0.5f);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (editor.journal, (Journal { "changing 1 0.125", "after 1 0.125" }));
}

TEST_F (ApplicationFixture, AnUnboundTagRunsTheHooksOnly)
{
    // Removing the binding of tag 3 to index 3 leaves performEdit running its begin, changing,
    // after and end hooks with nothing reaching the core or the host.
    binder.unbind (3, 3);
    editor.performEdit (3, 0.125f);
    EXPECT_EQ (programValue (3), 0.5f);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (editor.journal, (Journal { "begin 3", "changing 3 0.125", "after 3 0.125", "end 3" }));
}

TEST_F (ApplicationFixture, BeginAndEndReachTheHostAndMakeOneUndoStep)
{
    // A drag of the control: begin, two values, end.
    controls[0]->setListener (&editor);
    // A control's beginEdit and endEdit become host begin and end around the two performs.
    controls[0]->beginEdit();
    controls[0]->setValue (0.125f);
    controls[0]->valueChanged();
    controls[0]->setValue (0.25f);
    controls[0]->valueChanged();
    controls[0]->endEdit();
    EXPECT_EQ (host.calls, (Journal { "begin 0", "perform 0 0.125", "perform 0 0.25", "end 0" }));
    EXPECT_EQ (programValue (0), 0.25f);

    AudioApplicationCore::UndoRedoHandler& undo = core.getUndoRedoHandler();
    // One undo brings the value back from 0.25 to the starting 0.5, and canUndo is then false: the
    // two performs of the drag made a single undo step.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (programValue (0), 0.5f);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ApplicationFixture, PollingReportsEachChangedValueInOrderThenFollowsTheProgram)
{
    core.setSampleRate (48000.0f);
    core.setBlockSize (256);
    core.setLatency (64);
    core.setTailLength (32);
    // All five processing values and one parameter change before a single idle, so that idle
    // reports them in this order: rate, block, latency, tail, state, then the parameter.
    core.setProcessingState (2);
    core.setParameter (1, true, 0.875f);
    editor.idle();
    EXPECT_EQ (editor.journal, (Journal { "rate 48000", "block 256", "latency 64", "tail 32", "state 2", "changing 1 0.875", "after 1 0.875" }));
    EXPECT_EQ (controls[1]->getValueNormalized(), 0.875f);
    editor.journal.clear();
    editor.idle();
    // Nothing changed since the last idle, so the second idle writes nothing.
    EXPECT_TRUE (editor.journal.empty());
}

TEST (ProcessingInfoFollower, ANaNRateCountsAsChanged)
{
    struct Follower : ProcessingInfoFollower
    {
        Follower() : ProcessingInfoFollower (nullptr) {}
        void onSampleRateChanged (float) override { ++rateChanges; }
        using ProcessingInfoFollower::follow;
        int rateChanges = 0;
    } follower;
    // NaN never compares equal to itself, so each follow with a NaN rate counts as a change: two
    // calls give 2, the first 44100 makes it 3, and the repeated 44100 leaves it at 3.
    const ProcessingInfoFollower::ProcessingInfo nan { std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 10, 0 };
    follower.follow (nan);
    follower.follow (nan);
    EXPECT_EQ (follower.rateChanges, 2);
    follower.follow ({ 44100.0f, 0, 0, 0, 10, 0 });
    follower.follow ({ 44100.0f, 0, 0, 0, 10, 0 });
    EXPECT_EQ (follower.rateChanges, 3);
}

TEST_F (ApplicationFixture, NoRefreshWhileTheUserDragsTheControl)
{
    // While the control is inside an edit, idle leaves it at 0.5; the core's 0.875 is only applied
    // on the first idle after endEdit.
    controls[0]->beginEdit();
    core.setParameter (0, true, 0.875f);
    editor.idle();
    EXPECT_EQ (controls[0]->getValueNormalized(), 0.5f);
    controls[0]->endEdit();
    editor.idle();
    EXPECT_EQ (controls[0]->getValueNormalized(), 0.875f);
}

TEST_F (ApplicationFixture, ASlaveBuiltBeforeItIsAttachedReportsEveryDifferenceOnItsFirstIdle)
{
    core.setSampleRate (48000.0f);
    core.setLatency (64);
    Journal slaveJournal;
    // A slave built with no master has nothing to start from, so its first idle after attaching
    // reports every difference from the core, and only then calls onIdle.
    auto* slave = new RecordingSlave (nullptr, 1, nullptr, slaveJournal);
    editor.addSlave (slave, &binder);
    const auto info = core.getProcessingInfo();
    Journal expected { "slave rate 48000", "slave latency 64" };
    if (info.processingState != 10)
        expected.push_back ("slave state " + std::to_string (info.processingState));
    expected.push_back ("slave idle");
    editor.idle();
    EXPECT_EQ (slaveJournal, expected);

    // A slave built with its master starts from the core's values.
    slaveJournal.clear();
    editor.removeSlave (0);
    // Built with its master, the slave starts from the core's values, so its first idle only calls
    // onIdle.
    editor.addSlave (new RecordingSlave (&editor, 1, nullptr, slaveJournal), &binder);
    editor.idle();
    EXPECT_EQ (slaveJournal, (Journal { "slave idle" }));
}

TEST_F (ApplicationFixture, SlaveEditsReachTheCoreThroughTheSlavesBinder)
{
    ParameterBinder slaveBinder;
    // The slave's own binder maps its tag 0 to core index 3, so its edit arrives at index 3
    // wrapped in host begin and end.
    slaveBinder.bind (3, 0);
    auto* slave = new RecordingSlave (nullptr, 1, nullptr, editor.journal);
    editor.addSlave (slave, &slaveBinder);
    slave->performEdit (0, 0.25f);
    EXPECT_EQ (programValue (3), 0.25f);
    EXPECT_EQ (host.calls, (Journal { "begin 3", "perform 3 0.25", "end 3" }));
    const Event event (AudioApplicationEditor::metadataChanged, AudioApplicationEditor::eventName);
    editor.journal.clear();
    // An event the slave posts reaches the master's onSlaveEvent hook.
    slave->postEvent (event);
    EXPECT_EQ (editor.journal, (Journal { "slave posted AudioApplicationEditorEvent" }));
}
