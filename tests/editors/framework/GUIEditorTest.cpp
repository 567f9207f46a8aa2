/*
 * Tests GUIEditorMaster and its slaves with no core behind the master. It covers how slave edits
 * reach the master's hooks, how values and metadata are routed to the master or its slaves, tags
 * outside the control count, slave lookup by tag, the knob mode mapping, file selector
 * notifications, slave containers, opening and closing in a real X window, and teardown while an
 * editor is open. The fixture's master maps tags 0 and 1 to indices 0 and 1. Its slave, added
 * under tag 7, maps index 1 to slave tag 0, index 3 to slave tag 1, and the key IRPath to "path".
 */
#include "editors/framework/GUIEditorMaster.h"
#include "framework/core/AudioApplication.h"
#include "platform/gui/CNewFileSelector.h"
#include "platform/gui/ScriptedFileSelectorBackend.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "EditorTestSupport.h"

using namespace VSTGUI;
using namespace editors;

namespace
{
struct MasterFixture : ::testing::Test
{
    MasterFixture()
    {
        bindIdentity (masterBinder, 2);
        slaveBinder.bind (1, 0);   // index 1 is known to both: the master wins
        slaveBinder.bind (3, 1);
        slaveBinder.bindMetadata ("IRPath", "path");
        slave = new RecordingSlave (nullptr, 2, nullptr, master.journal);
        // The slave's container ends up at (10, 20, 40, 60): right edge 10 + 30, bottom edge 20 +
        // 40.
        slave->setBounds (10, 20, 30, 40);
        master.addSlaveWithTag (7, slave, &slaveBinder);
    }

    TestRunLoop runLoop;
    ParameterBinder masterBinder, slaveBinder;
    RecordingMaster master { nullptr, 2, &masterBinder };
    RecordingSlave* slave;
};
}

TEST_F (MasterFixture, AControlsNaNOrInfiniteValueArrivesAsZero)
{
    ScopedFrame frame (CRect (0, 0, 200, 100));
    master.openSlaves (frame.get());
    for (float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity() })
    {
        master.journal.clear();
        CControl* control = slave->getControl (0);
        control->setValue (value);
        control->valueChanged();
        // Each non-finite value reaches every hook as 0, in this order: slave changed, master's
        // slave value, master's after, slave after.
        EXPECT_EQ (master.journal, (Journal { "slave changed 0 0", "slave value 0 0", "after slave value 0", "slave after 0 0" }))
            << value;
    }
    master.closeSlaves();
}

TEST_F (MasterFixture, ASlavesTagOutsideItsCountRunsItsHooksButNeverReachesTheMaster)
{
    for (int tag : { 2, 5, -1 })
    {
        master.journal.clear();
        slave->performEdit (tag, 0.25f);
        const std::string t = std::to_string (tag);
        // Tags 2, 5 and -1 are outside the slave's count of 2, so only the slave's own four hooks
        // run.
        EXPECT_EQ (master.journal, (Journal { "slave begin " + t, "slave changed " + t + " 0.25", "slave after " + t + " 0.25", "slave end " + t }));
    }
    master.journal.clear();
    slave->performEdit (1, 0.25f);
    // Tag 1 is in range, so the master's slave hooks run right after each matching slave hook.
    EXPECT_EQ (master.journal, (Journal { "slave begin 1", "slave begin edit 1", "slave changed 1 0.25", "slave value 1 0.25",
                                          "after slave value 1", "slave after 1 0.25", "slave end 1", "slave end edit 1" }));
}

TEST_F (MasterFixture, ValuesAndMetadataFromTheApplicationGoToTheMasterFirst)
{
    master.setControlValueAndNotify (1, 0.5f);      // bound by both
    master.setControlValueAndNotify (3, 0.75f);     // bound by the slave only
    master.setControlValueAndNotify (9, 0.75f);     // bound by neither
    master.setMetadataValueAndNotify ("IRPath", Variant());
    master.setSlavesControlValueAndNotify (1, 0.125f);
    // Index 1 goes only to the master's tag 1; index 3 goes to slave tag 1; index 9 goes nowhere;
    // IRPath goes to the slave; setSlavesControlValueAndNotify skips the master and sends index 1
    // to slave tag 0.
    EXPECT_EQ (master.journal, (Journal { "set 1 0.5", "slave set 1 0.75", "slave metadata IRPath", "slave set 0 0.125" }));
}

TEST_F (MasterFixture, SlavesAreFoundTakenAndRemovedByTag)
{
    EXPECT_EQ (slave->getMaster(), &master);
    EXPECT_EQ (slave->getBinder(), &slaveBinder);
    EXPECT_EQ (master.getSlave (7), slave);
    EXPECT_EQ (master.getSlave (8), nullptr);
    EXPECT_FALSE (master.removeSlave (8));
    EXPECT_EQ (master.getSlaveCount(), 1);

    // takeSlave removes the slave without deleting it and returns the pointer, so it can be added
    // again; removeSlave(7) then finds it under tag 7 once more.
    GUIEditorSlave* taken = master.takeSlave (7);
    EXPECT_EQ (taken, slave);
    EXPECT_EQ (master.getSlaveCount(), 0);
    master.addSlave (taken, &slaveBinder);
    EXPECT_TRUE (master.removeSlave (7));
    EXPECT_EQ (master.getSlaveCount(), 0);
}

TEST_F (MasterFixture, KnobModeSettingsMapToTheKitsModes)
{
    // Each row is a setting and the mode it should map to: 0, 1 and 2 each get their own mode,
    // while 3 and -1 fall back to linear, which is also the starting mode.
    const int expected[][2] = { { 0, kLinearMode }, { 1, kCircularMode }, { 2, kRelativCircularMode }, { 3, kLinearMode }, { -1, kLinearMode } };
    EXPECT_EQ (master.getKnobMode(), kLinearMode);
    for (const auto& row : expected)
    {
        master.setKnobMode (row[0]);
        EXPECT_EQ (master.getKnobMode(), row[1]) << row[0];
    }
}

TEST_F (MasterFixture, AFileSelectorsEndGivesOneEventHoldingTheSelector)
{
    IFileSelectorBackend::setFactory ([] { return new ScriptedFileSelectorBackend ("/x.wav", 1); });
    ScopedFrame frame (CRect (0, 0, 100, 100));
    CNewFileSelector* selector = CNewFileSelector::create (frame.get());
    // The scripted factory is only needed to create this selector; resetting it keeps other tests
    // on the default backend.
    IFileSelectorBackend::setFactory (nullptr);
    ASSERT_NE (selector, nullptr);

    EXPECT_EQ (master.notify (selector, CNewFileSelector::kSelectEndMessage), kMessageNotified);
    EXPECT_EQ (master.journal, (Journal { "event GUIEditorEvent 3" }));
    // The event holds a second reference while it is being handled and releases it afterwards,
    // leaving the one from create.
    EXPECT_EQ (master.selectorReferences, 2);      // the event holds it while it is handled
    EXPECT_EQ (selector->getNbReference(), 1);

    // Another message, even with the same text at another address, is not the end of a selection.
    static const char lookalike[] = "CNewFileSelector Select End Message";
    master.journal.clear();
    // The message is matched by address, so equal text at another address is unknown and no event
    // is raised.
    EXPECT_EQ (master.notify (selector, lookalike), kMessageUnknown);
    EXPECT_TRUE (master.journal.empty());
    selector->forget();
}

TEST_F (MasterFixture, SlaveContainersAreTransparentAtTheSlavesRectangle)
{
    ScopedFrame frame (CRect (0, 0, 200, 100));
    master.openSlaves (frame.get());
    ViewContainer* container = slave->getContainer();
    ASSERT_NE (container, nullptr);
    EXPECT_EQ (container->getParentView(), frame.get());
    // setBounds(10, 20, 30, 40) gives the container x 10, y 20, width 30 and height 40, so the
    // rectangle is (10, 20, 40, 60).
    EXPECT_EQ (container->getViewSize(), CRect (10, 20, 40, 60));
    EXPECT_EQ (container->getBackgroundColor(), kTransparentCColor);
    EXPECT_TRUE (slave->isOpen());
    EXPECT_EQ (master.getSlaveByContainer (container), slave);
    master.closeSlaves();
    EXPECT_FALSE (slave->isOpen());
    // Closing the slaves also drops their control pointers.
    EXPECT_EQ (slave->getControl (0), nullptr);
}

TEST_F (MasterFixture, TagsOutsideTheCountGoThroughEveryTagOperation)
{
    ScopedFrame frame (CRect (0, 0, 200, 100));
    master.openSlaves (frame.get());
    for (GUIEditor* editor : { static_cast<GUIEditor*> (&master), static_cast<GUIEditor*> (slave) })
        for (int tag : { -1, 2, INT_MAX })
        {
            // -1, 2 and INT_MAX are all outside a count of 2: every setter does nothing, and every
            // getter gives 0 or null, on both the master and the slave.
            editor->setControlValue (tag, 0.5f);
            editor->setControlDefaultValue (tag, 0.5f);
            editor->setControlValueAndNotify (tag, 0.5f);
            editor->performEdit (tag, 0.5f);
            editor->setControl (tag, nullptr);
            EXPECT_EQ (editor->getControlValue (tag), 0.0f);
            EXPECT_EQ (editor->getControl (tag), nullptr);
            EXPECT_EQ (editor->getControlParameterValue (tag), nullptr);
        }
    master.closeSlaves();
}

TEST_F (MasterFixture, ControlParametersCarryTheControlsValue)
{
    const GenericParameter<float>* parameter = master.getControlParameterValue (1);
    ASSERT_NE (parameter, nullptr);
    // With no core, the master gives tag 1 a parameter named after the tag, defaulting to 0.5 and
    // shown with two decimals.
    EXPECT_EQ (parameter->getName().toStdString(), "Control 1");
    EXPECT_EQ (parameter->getDefaultValue(), 0.5f);
    EXPECT_EQ (parameter->getTextWithUnit().toStdString(), "0.50");
}

TEST_F (MasterFixture, OpeningTwiceIsRefusedAndClosingTwiceDoesNothing)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    ASSERT_TRUE (master.open (host.parent()));
    CFrame* frame = master.getFrame();
    ASSERT_NE (frame, nullptr);
    EXPECT_TRUE (master.isOpen());
    EXPECT_NE (master.getControl (1), nullptr);
    EXPECT_NE (slave->getControl (1), nullptr);

    // A second open fails and keeps the first frame; contents were created only once.
    EXPECT_FALSE (master.open (host.parent()));
    EXPECT_EQ (master.getFrame(), frame);
    EXPECT_EQ (std::count (master.journal.begin(), master.journal.end(), "create contents"), 1);
    master.idle();

    master.close();
    EXPECT_EQ (master.getFrame(), nullptr);
    EXPECT_FALSE (master.isOpen());
    EXPECT_FALSE (slave->isOpen());
    EXPECT_EQ (master.getControl (1), nullptr);
    EXPECT_EQ (slave->getControl (1), nullptr);
    EXPECT_EQ (slave->getContainer(), nullptr);
    master.journal.clear();
    // A second close writes nothing, not even the close hook.
    master.close();
    EXPECT_TRUE (master.journal.empty());
}

TEST_F (MasterFixture, AFailedOpenLeavesNoFrameBehind)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    // A handle that is not the host window's makes open fail, leaving no frame and no controls;
    // idle is still harmless and the next open with the real parent succeeds.
    EXPECT_FALSE (master.open (reinterpret_cast<void*> (uintptr_t (0x7ffffff))));
    EXPECT_EQ (master.getFrame(), nullptr);
    EXPECT_FALSE (master.isOpen());
    EXPECT_EQ (master.getControl (0), nullptr);
    master.idle();
    // The next open is a fresh one.
    EXPECT_TRUE (master.open (host.parent()));
    master.close();
}

TEST (GUIEditorMasterLifetime, AnApplicationIsDeletedWithItsEditorOpen)
{
    TestRunLoop runLoop;
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    recording::Descriptor descriptor;
    auto core = std::make_unique<recording::Core> (descriptor);
    core->addParameter (0, recording::parameter ("A", 0));
    ParameterBinder binder;
    bindIdentity (binder, 1);
    auto editor = std::make_unique<RecordingMaster> (core.get(), 1, &binder);
    RecordingMaster* master = editor.get();
    // The application takes ownership of both the core and the editor; the raw master pointer is
    // kept only to open the editor.
    auto application = std::make_unique<AudioApplication> (std::move (core), std::move (editor));
    ASSERT_TRUE (master->open (host.parent()));
    // The test passes if the application, with its editor still open, is destroyed without a
    // crash.
    application.reset();
}

TEST (GUIEditorMasterLifetime, AnOpenEditorOutlivingItsCoreClosesWithoutReachingIt)
{
    TestRunLoop runLoop;
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    recording::Descriptor descriptor;
    auto core = std::make_unique<recording::Core> (descriptor);
    core->addParameter (0, recording::parameter ("A", 0));
    ParameterBinder binder;
    bindIdentity (binder, 1);
    auto master = std::make_unique<RecordingMaster> (core.get(), 1, &binder);
    master->addSlave (new RecordingSlave (master.get(), 1, &binder, master->journal), &binder);
    ASSERT_TRUE (master->open (host.parent()));
    // The core goes first while the editor and its slave are open; destroying the master must then
    // close them without reaching the core.
    core.reset();
    master.reset();
}
