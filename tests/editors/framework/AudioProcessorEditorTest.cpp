/*
 * Tests AudioProcessorEditor as a slave of a master. It covers the exact failure messages, how
 * plain values are normalised against a parameter's range, metadata set through key bindings and
 * marking the host dirty, and refreshing controls from the program. The fixture binds slave tags 0
 * and 1 to core indices 1 and 2 and the slave key "path" to the core key "IRPath". It then
 * attaches the slave to a master that has no controls and an empty binder, so every edit in these
 * tests goes through the slave's binder.
 */
#include "editors/framework/AudioProcessorEditor.h"
#include "support/OffscreenRender.h"
#include "support/TestRunLoop.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"

using namespace VSTGUI;
using namespace editors;

namespace
{
// A core with a numeric parameter (index 1, default 0.25, range -10..10) and a labelled one
// (index 2), a metadata key "IRPath", and a slave binding tags 0 and 1 to indices 1 and 2 and
// its key "path" to "IRPath".
struct ProcessorFixture : ::testing::Test
{
    ProcessorFixture()
    {
        core.addParameter (0, recording::parameter ("A", 0));
        // Range -10 to 10 with normalised default 0.25; a plain 5 becomes (5 + 10) / 20 = 0.75.
        core.addParameter (1, AudioApplicationParameter::createNumeric ("Gain", { -10.0f, 10.0f, 0, true, true }, "dB", "%.1f", 0, 0.25f));
        core.addParameter (2, AudioApplicationParameter::createLabeled ("Mode", labels(), 0, 0.0f));
        core.addParameter (3, recording::parameter ("D", 0));
        core.addMetadata ("IRPath", Variant (String ("")));
        core.setHostHandler (&host);
        binder.bind (1, 0);
        binder.bind (2, 1);
        binder.bindMetadata ("IRPath", "path");
        // The slave is built with no master and only gets one through addSlave on the next line.
        slave = new RecordingSlave (nullptr, 3, nullptr, journal);
        master.addSlave (slave, &binder);
        core.take();
    }

    static Array<String> labels()
    {
        Array<String> names;
        names.add ("Left");
        names.add ("Right");
        return names;
    }

    TestRunLoop runLoop;
    recording::Descriptor descriptor;
    recording::Core core { descriptor };
    recording::Host host;
    ParameterBinder masterBinder, binder;
    Journal journal;
    RecordingMaster master { &core, 0, &masterBinder };
    RecordingSlave* slave;
};
}

TEST_F (ProcessorFixture, FailuresCarryTheirExactMessages)
{
    // No binding holds index 7, so both the normalised and the plain setter fail with the same
    // message.
    const Result unbound = slave->setParameter (7, true, 0.5f);
    EXPECT_FALSE (unbound.success);
    EXPECT_EQ (unbound.message.toStdString(), "Parameter binding not found for index: 7");
    EXPECT_EQ (slave->setParameterPlain (7, true, 1.0f).message.toStdString(), "Parameter binding not found for index: 7");

    // Tag 1 is bound to the labelled Mode parameter, which takes no plain value.
    const Result labelled = slave->setParameterPlain (1, true, 1.0f);
    EXPECT_FALSE (labelled.success);
    EXPECT_EQ (labelled.message.toStdString(), "Parameter is not continuous");

    const Result key = slave->setMetadata ("nothing", Variant (String ("x")), true);
    EXPECT_FALSE (key.success);
    EXPECT_EQ (key.message.toStdString(), "Metadata binding not found for key: nothing");

    // This slave is never added to a master, so any call needing the application fails with "Audio
    // Application is null".
    RecordingSlave orphan (nullptr, 1, &binder, journal);
    const Result orphaned = orphan.postApplicationEvent (Event (0, AudioApplicationCore::eventName));
    EXPECT_FALSE (orphaned.success);
    EXPECT_EQ (orphaned.message.toStdString(), "Audio Application is null");
    EXPECT_EQ (orphan.setParameter (0, true, 0.5f).message.toStdString(), "Audio Application is null");
    // None of the failures reached the host or left a record in the core.
    EXPECT_TRUE (host.calls.empty());
    EXPECT_TRUE (core.take().empty());
}

TEST_F (ProcessorFixture, WholeEditsReachTheHostAndPlainValuesAreNormalised)
{
    // Plain 5 on tag 0 is stored as 0.75 at index 1, and reading it back as plain gives 5 again.
    ASSERT_TRUE (slave->setParameterPlain (0, true, 5.0f).success);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (1), 0.75f);
    EXPECT_EQ (host.calls, (Journal { "begin 1", "perform 1 0.75", "end 1" }));
    EXPECT_FLOAT_EQ (slave->getParameterPlainValue (0), 5.0f);

    host.calls.clear();
    // Plain 50 is clamped to 10, so 1.0 is stored; with false as the second argument the host gets
    // no calls.
    ASSERT_TRUE (slave->setParameterPlain (0, false, 50.0f).success);     // clamped to the range
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (1), 1.0f);
    EXPECT_TRUE (host.calls.empty());
    // Tag 2 has no binding, so its plain value reads as 0 and it has no program parameter.
    EXPECT_EQ (slave->getParameterPlainValue (2), 0.0f);                   // unbound
    EXPECT_EQ (slave->getProgramParameter (2), nullptr);
    EXPECT_EQ (slave->getProgramParameter (0)->value, 1.0f);
    EXPECT_EQ (slave->getControlParameterValue (0), core.getParameter (1));
    EXPECT_EQ (slave->getControlParameterValue (2), nullptr);
}

TEST_F (ProcessorFixture, MarkDirtyOnlyOnSuccess)
{
    // A successful metadata set with true marks the host dirty once.
    ASSERT_TRUE (slave->setMetadata ("path", Variant (String ("/a.wav")), true).success);
    EXPECT_EQ (slave->getMetadata ("path").toString().toStdString(), "/a.wav");
    EXPECT_EQ (host.calls, (Journal { "dirty" }));

    host.calls.clear();
    ASSERT_TRUE (slave->setMetadata ("path", Variant (String ("/b.wav")), false).success);
    core.refusedKeys.insert ("IRPath");
    // The core refuses IRPath, so the set fails, the value stays "/b.wav" and the host is not
    // marked dirty.
    EXPECT_FALSE (slave->setMetadata ("path", Variant (String ("/c.wav")), true).success);
    EXPECT_EQ (slave->getMetadata ("path").toString().toStdString(), "/b.wav");
    EXPECT_TRUE (host.calls.empty());
    // An unknown key returns a reference to the shared null variant, not a copy.
    EXPECT_EQ (&slave->getMetadata ("nothing"), &Variant::nullVariant);
}

TEST_F (ProcessorFixture, RefreshControlsSetsValuesAndTemplateDefaults)
{
    ScopedFrame frame (CRect (0, 0, 100, 100));
    // Opening the slaves into the frame runs the slave's createContents, which makes the controls
    // refreshControls then writes to.
    master.openSlaves (frame.get());
    core.setParameter (1, true, 0.625f);
    journal.clear();
    slave->refreshControls();
    EXPECT_EQ (slave->getControl (0)->getValueNormalized(), 0.625f);
    EXPECT_EQ (slave->getControl (0)->getDefaultValue(), 0.25f);
    EXPECT_EQ (slave->getControl (1)->getDefaultValue(), 0.0f);
    // Each bound control gets its value and then its hooks in tag order; the defaults come from
    // the parameters, 0.25 for Gain and 0 for Mode.
    EXPECT_EQ (journal, (Journal { "slave changed 0 0.625", "slave after 0 0.625", "slave changed 1 0", "slave after 1 0" }));

    // Idle follows the program afterwards, with the same hooks.
    journal.clear();
    core.setParameter (1, true, 0.125f);
    slave->idle();
    // After the refresh, idle only reports the control whose value changed, and calls onIdle last.
    EXPECT_EQ (journal, (Journal { "slave changed 0 0.125", "slave after 0 0.125", "slave idle" }));
    master.closeSlaves();
}
