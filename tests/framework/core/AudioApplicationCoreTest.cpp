/*
 * Tests of the core's main-thread behaviour against a recording core whose journal logs each hook
 * and posted event as text. The fixture registers four parameters with different flags and one
 * metadata key, then clears the journal, so take() returns only what the test caused. The tests
 * cover setters and their refusal, and host-driven mode, where visible parameters are left to the
 * host and audio-thread automation is folded into the program at the next main-thread entry. They
 * also cover host notifications, applying and selecting programs, the bank and program editors,
 * and the hand-over that every main-thread entry must run.
 */
#include "framework/core/AudioApplicationCore.h"

#include "framework/core/RecordingCoreSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Journal = std::vector<std::string>;

namespace
{
    /** Parameters 0 plain, 1 hidden (flags 6), 2 read-only, 3 not recorded for undo; one metadata key. */
    class CoreTest : public ::testing::Test
    {
    protected:
        CoreTest()
        {
            core.addParameter(0, recording::parameter("Gain", 0));
            core.addParameter(1, recording::parameter("Hidden", 6));
            core.addParameter(2, recording::parameter("Meter", 2));
            core.addParameter(3, recording::parameter("Zoom", 8));
            core.addMetadata("Path", Variant("none"));
            core.take();
        }

        recording::Descriptor descriptor;
        recording::Core core {descriptor};
        recording::Host host;
    };
}

TEST_F(CoreTest, StartsWithPlaceholdersReplacedAndOneDefaultProgram)
{
    recording::Descriptor fresh;
    recording::Core plain(fresh);
    // A descriptor with no names gives the placeholder "Param 3", and a single program named
    // Default holding all four parameters.
    EXPECT_EQ(plain.getParameter(3)->getName(), String("Param 3"));
    EXPECT_EQ(plain.getProgramCount(), 1);
    EXPECT_EQ(plain.getCurrentProgram().getName(), String("Default"));
    EXPECT_EQ(plain.getCurrentProgram().getParameterCount(), 4);

    EXPECT_EQ(core.getCurrentProgram().getParameter(0)->name, String("Gain"));
    EXPECT_EQ(core.getProgramBank().getTemplateProgram().getParameter(1)->name, String("Hidden"));
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("none"));
    // Flag 4 alone is visible; 2 and 4 together hide.
    EXPECT_EQ(core.getHostParameterCount(), 3);
}

TEST_F(CoreTest, SettersCheckStoreRunTheHookAndPost)
{
    // With notify true the hook runs and then the event is posted. With false only the hook runs.
    EXPECT_TRUE(core.setParameter(0, true, 0.25f).success);
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.25", "event 0 0 0.25"}));
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.25f);
    EXPECT_FLOAT_EQ(core.getParameter(0)->getValue(), 0.25f);
    EXPECT_TRUE(core.getCurrentProgram().isModified());

    core.setParameter(0, false, 0.5f);
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.5"}));

    // A refused parameter fails before any hook, event or store, so nothing is logged and the
    // stored 0.5 stays.
    core.refusedParameters.insert(0);
    EXPECT_FALSE(core.setParameter(0, true, 0.75f).success);
    EXPECT_TRUE(core.take().empty());
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.5f);

    // Metadata follows the same order, hook then event, and a refused key likewise leaves the
    // value and the journal untouched.
    EXPECT_TRUE(core.setMetadata("Path", Variant("a.wav"), true).success);
    EXPECT_EQ(core.take(), (Journal {"metadata hook Path a.wav", "event 3 Path a.wav"}));
    core.refusedKeys.insert("Path");
    EXPECT_FALSE(core.setMetadata("Path", Variant("b.wav"), true).success);
    EXPECT_TRUE(core.take().empty());
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("a.wav"));
}

TEST_F(CoreTest, HostDrivenCoreLeavesVisibleParametersToTheHost)
{
    // When host-driven, setting visible parameter 0 only posts the event and runs no hook. Hidden
    // parameter 1 still runs its hook.
    core.setHostDriven(true);
    core.setParameterNotify(0, 0.3f);
    EXPECT_EQ(core.take(), (Journal {"event 0 0 0.3"}));
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.3f);
    EXPECT_FLOAT_EQ(core.getParameter(0)->getValue(), 0.3f);

    core.setParameterNotify(1, 0.6f);
    EXPECT_EQ(core.take(), (Journal {"hook 1 0.6", "event 0 1 0.6"}));

    core.setMetadata("Path", Variant("x"), false);
    EXPECT_EQ(core.take(), (Journal {"metadata hook Path x"}));

    // Host automation takes effect through the processing entry alone; the program and the
    // parameter object follow at the next main-thread entry, so a saved state holds it.
    core.processParameterChange(0, 0.9f);
    core.processParameterChange(0, 0.8f);
    // Index 4 does not exist and NaN is dropped, so neither logs a hook. The value 7.0 for
    // parameter 1 arrives as 1.
    core.processParameterChange(4, 0.5f);
    core.processParameterChange(0, std::numeric_limits<float>::quiet_NaN());
    core.processParameterChange(1, 7.0f);
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.9", "hook 0 0.8", "hook 1 1"}));
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.3f);
    AudioApplicationCore::ByteBlock state(0);
    // getState is a main-thread entry. It folds the last automated 0.8 and the clamped 1 into the
    // program and the parameter object before saving, and posts nothing.
    core.getState(state, true);
    EXPECT_TRUE(core.take().empty());
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.8f);
    EXPECT_FLOAT_EQ(core.getParameter(0)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(1), 1.0f);
    const std::string text(reinterpret_cast<const char*>(state.data), static_cast<size_t>(state.capacity));
    EXPECT_NE(text.find("0.8"), std::string::npos) << text;

    // A value the host sets on the main thread afterwards is not overwritten by older automation.
    core.processParameterChange(0, 0.1f);
    // The main-thread set of 0.6, made after automation of 0.1, is the value kept when getState
    // folds pending automation.
    core.setParameterNotify(0, 0.6f);
    core.getState(state, true);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.6f);
}

TEST_F(CoreTest, HostNotificationsSkipReadOnlyParametersAndNeedAHandler)
{
    // Without a host handler, performEdit and markDirty return false and the edit calls reach no
    // host.
    EXPECT_FALSE(core.performEdit(0, 0.1f));
    EXPECT_FALSE(core.markDirty());
    core.beginEdit(0);
    core.setParameterAndNotifyHost(0, 0.1f);
    core.endEdit(0);

    core.setHostHandler(&host);
    core.beginEdit(0);
    core.setParameterAndNotifyHost(0, 0.2f);
    core.endEdit(0);
    // Parameter 2 is read-only, so its begin, set and end are not sent to the host, and
    // performEdit for it returns false.
    core.beginEdit(2);
    core.setParameterAndNotifyHost(2, 0.2f);
    core.endEdit(2);
    EXPECT_FALSE(core.performEdit(2, 0.3f));
    EXPECT_TRUE(core.performEdit(0, 0.3f));
    EXPECT_TRUE(core.markDirty());
    // Latency 0 is not reported while tail length 0 is, so only the change to 64 shows up as a
    // latency call.
    core.setLatency(0);
    core.setLatency(64);
    core.setTailLength(0);
    EXPECT_EQ(host.calls, (Journal {"begin 0", "perform 0 0.2", "end 0", "perform 0 0.3", "dirty", "latency 64", "tail 0"}));
    EXPECT_EQ(core.getLatency(), 64);
}

TEST_F(CoreTest, ApplyingTheProgramSendsEverythingRefusedValuesOnlyToTheEvents)
{
    core.beginEdit(0);
    core.setParameterNotify(0, 0.25f);
    core.endEdit(0);
    ASSERT_TRUE(core.getUndoRedoHandler().canUndo());
    core.setMetadata("Path", Variant("kept"), false);
    core.refusedKeys.insert("Path");
    core.refusedParameters.insert(2);
    core.setHostDriven(true);
    core.take();

    // Each parameter gets its hook and event, except refused parameter 2, which gets only its
    // event. Refused metadata is posted without its hook. The program hook and program event come
    // last, and the undo history is cleared.
    core.applyCurrentProgram();
    EXPECT_EQ(core.take(), (Journal {"hook 0 0.25", "event 0 0 0.25", "hook 1 0.5", "event 0 1 0.5", "event 0 2 0.5",
                                     "hook 3 0.5", "event 0 3 0.5", "event 3 Path kept", "program hook Default",
                                     "event 9 Default"}));
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("kept"));
    EXPECT_FALSE(core.getUndoRedoHandler().canUndo());
    EXPECT_FALSE(core.getUndoRedoHandler().canRedo());
}

TEST_F(CoreTest, SelectingAProgramAppliesItAndMakesItTheDefault)
{
    core.getBankEditor().addProgram(Program("Second", core.getCurrentProgram()), false);
    core.take();

    // Selecting the program that is already current posts nothing. Selecting another one also
    // makes it the default, and with notify true the program event is still last.
    core.selectProgram(0, false);
    EXPECT_TRUE(core.take().empty());

    core.selectProgram(1, false);
    EXPECT_EQ(core.getCurrentProgramIndex(), 1);
    EXPECT_EQ(core.getProgramBank().getDefaultProgramIndex(), 1);
    EXPECT_EQ(core.take().back(), "event 9 Second");

    core.selectProgram(1, true);
    EXPECT_EQ(core.take().back(), "event 9 Second");
}

TEST_F(CoreTest, BankEditorSelectsTheProgramItAdded)
{
    auto bankEditor = core.getBankEditor();
    for (const char* name : {"One", "Two", "Three"})
        bankEditor.addProgram(Program(name, core.getCurrentProgram()), false);
    ASSERT_EQ(core.getProgramCount(), 4);

    // Adding with select true makes the new program both current and default.
    bankEditor.addProgram(Program("Four", core.getCurrentProgram()), true);
    EXPECT_EQ(core.getCurrentProgramIndex(), 4);
    EXPECT_EQ(core.getProgramBank().getDefaultProgramIndex(), 4);
    EXPECT_EQ(core.take().back(), "event 9 Four");

    // Replacing a same-named program selects it where it stands, with its new values.
    Program replacement("two", core.getCurrentProgram());
    replacement.setParameter(0, 0.125f);
    // Name matching ignores case here: "two" replaces "Two" at index 2 instead of being appended,
    // so the count stays 5 and the new value is applied first.
    bankEditor.addProgram(replacement, true);
    EXPECT_EQ(core.getProgramCount(), 5);
    EXPECT_EQ(core.getCurrentProgramIndex(), 2);
    EXPECT_EQ(core.getProgramBank().getDefaultProgramIndex(), 2);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.125f);
    const Journal applied = core.take();
    EXPECT_EQ(applied.front(), "hook 0 0.125");
    EXPECT_EQ(applied.back(), "event 9 two");
}

TEST_F(CoreTest, BankEditorRemovesAnyProgramButTheCurrentOne)
{
    auto bankEditor = core.getBankEditor();
    bankEditor.addProgram(Program("One", core.getCurrentProgram()), false);
    bankEditor.addProgram(Program("Two", core.getCurrentProgram()), true);
    ASSERT_EQ(core.getCurrentProgramIndex(), 2);

    // Removing the current program fails. Removing one before it moves both the current and the
    // default index down by one.
    EXPECT_FALSE(bankEditor.removeProgram(2));
    EXPECT_EQ(core.getProgramCount(), 3);

    EXPECT_TRUE(bankEditor.removeProgram(0));
    EXPECT_EQ(core.getCurrentProgramIndex(), 1);
    EXPECT_EQ(core.getCurrentProgram().getName(), String("Two"));
    EXPECT_EQ(core.getProgramBank().getDefaultProgramIndex(), 1);
}

TEST_F(CoreTest, ProgramEditorCopiesRevertsStoresAndNames)
{
    auto programEditor = core.getProgramEditor();
    Program source("Source", core.getCurrentProgram());
    source.setParameter(0, 0.1f);
    source.setMetadata("Path", Variant("copied"));

    // copyFrom applies the source's values to the current program and posts the program event.
    programEditor.copyFrom(source);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.1f);
    EXPECT_EQ(core.getCurrentProgram().getMetadataValue("Path"), Variant("copied"));
    EXPECT_EQ(core.take().back(), "event 9 Default");

    // revert returns to the stored values, here the initial 0.5. After store, reverting keeps the
    // stored 0.7.
    programEditor.revert();
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.5f);
    EXPECT_EQ(core.take().back(), "event 9 Default");

    core.setParameter(0, false, 0.7f);
    programEditor.store();
    programEditor.revert();
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.7f);

    programEditor.setName("Renamed");
    EXPECT_EQ(core.getCurrentProgram().getName(), String("Renamed"));
    core.getCurrentProgram().setReadOnly(true);
    // A read-only program keeps its name.
    programEditor.setName("Again");
    EXPECT_EQ(core.getCurrentProgram().getName(), String("Renamed"));
}

TEST_F(CoreTest, EveryMainThreadEntryRunsTheHandOverFirst)
{
    struct Entry { const char* name; std::function<void()> run; };
    AudioApplicationCore::ByteBlock block(0);
    const Entry list[] = {
        {"setParameter", [&] { core.setParameter(0, true, 0.2f); }},
        {"setMetadata", [&] { core.setMetadata("Path", Variant("a"), true); }},
        {"setMetadataWithUndo", [&] { core.setMetadataWithUndo("Path", Variant("b")); }},
        {"beginEdit", [&] { core.beginEdit(0); }},
        {"endEdit", [&] { core.endEdit(0); }},
        {"selectProgram", [&] { core.selectProgram(0, true); }},
        {"applyCurrentProgram", [&] { core.applyCurrentProgram(); }},
        {"getState", [&] { core.getState(block, false); }},
        {"setState", [&] { core.setState(block, false); }},
        {"addRoutingMode", [&] { core.addRoutingMode(3, "Stereo", false); }},
        {"setChannelCounts", [&] { core.setChannelCounts(2, 2); }},
        {"activate", [&] { core.activate(); }},
        {"bank editor", [&] { core.getBankEditor().setName("Bank"); }},
        {"program editor", [&] { core.getProgramEditor().store(); }},
    };
    for (const Entry& entry : list)
    {
        // The counter is reset for each entry, so every entry has to run the hand-over itself at
        // least once.
        core.handOvers = 0;
        entry.run();
        EXPECT_GE(core.handOvers, 1) << entry.name;
    }
}

TEST_F(CoreTest, RoutingModeChangesFromTheAudioThreadAllocateNothingAndPostLater)
{
    core.addRoutingMode(1, "Mono", true);
    core.addRoutingMode(4, "Dual Mono", false);
    core.addRoutingMode(3, "Stereo", false);
    EXPECT_EQ(core.take(), (Journal {"event 8 1"}));

    // A normalised 1.0 picks Stereo without allocating or posting. "event 8 3" comes out at the
    // next main-thread entry, ahead of that entry's own hook.
    EXPECT_EQ(0, AllocationCounter::countDuring([&] { core.setRoutingModeNormalized(1.0f); }));
    EXPECT_EQ(core.getRoutingMode(), 3);
    EXPECT_TRUE(core.take().empty());

    core.setParameter(0, false, 0.5f);
    EXPECT_EQ(core.take(), (Journal {"event 8 3", "hook 0 0.5"}));
}
