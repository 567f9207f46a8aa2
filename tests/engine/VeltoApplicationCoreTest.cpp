/*
 * Tests of VeltoApplicationCore: its 21 declared parameters, where its bank comes from, how
 * levels, balance and mode reach the gains, graph and routing, how automation arriving mid-change
 * or from the audio thread ends up in both the played and the saved values, and how states are
 * saved, restored, imported and refused. The fixture points XDG_CONFIG_HOME at a temporary folder,
 * so each core built in a test reads its bank from an empty documents folder. A bank file written
 * there before a core is constructed is the one that core loads. Small helpers build input
 * signals, legacy 632-byte records and hosts that automate at awkward moments.
 */
#include "engine/VeltoApplicationCore.h"
#include "engine/EchoingHost.h"
#include "engine/PlayedAndSaved.h"
#include "engine/VeltoDefaultBank.h"
#include "framework/parameters/LabeledParameterRangeSlice.h"
#include "framework/parameters/NumericParameterRangeSlice.h"
#include "support/AllocationCounter.h"
#include "support/FileBytes.h"
#include "support/NoiseSignal.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
/** Points the documents folder at an empty temporary folder, so the user's own bank file
    plays no part; a test may put a bank file there. */
class VeltoApplicationCoreTest : public ::testing::Test
{
protected:
    // The config folder's user-dirs.dirs names the temporary docs folder as the documents folder.
    // XDG_CONFIG_HOME points at that config folder, so every core built after this finds its
    // documents there and not in the user's home.
    void SetUp() override
    {
        std::filesystem::create_directories (folder / "config");
        std::filesystem::create_directories (documents());
        writeFileBytes (folder / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents() + "\"\n");
        setenv ("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }

    // Unset so that the redirection ends with the test and does not carry over into the next one.
    void TearDown() override { unsetenv ("XDG_CONFIG_HOME"); }

    // Joined with the folder's operator/, the same path that SetUp writes into user-dirs.dirs.
    std::string documents() const { return folder / "docs"; }

    void writeBankFile (const std::string& text) const
    {
        // The bank file's place below the documents folder. create_directories makes every missing
        // level and accepts levels already there, so a second call in one test overwrites the same
        // file.
        const std::string banks = documents() + "/Marlo/Brask/Tarvel plug-in bundle/Banks";
        std::filesystem::create_directories (banks);
        writeFileBytes (banks + "/Velto Default.json", text);
    }

    // Only the block size is set: no sample rate and no channel counts. This is enough to leave
    // the silence that an unprepared core plays, as the test of that case shows. Returned as a
    // unique_ptr so a test can hold several cores and pass raw pointers around.
    static std::unique_ptr<VeltoApplicationCore> preparedCore (int blockSize = 512)
    {
        auto core = std::make_unique<VeltoApplicationCore>();
        core->setBlockSize (blockSize);
        return core;
    }

    // Returns scale·sin(0.05·i), a slow sine and not a linear ramp. One cycle is 2π/0.05, about
    // 126 samples, so a 512-frame block holds about four cycles, and sample 0 is always 0.
    static std::vector<float> ramp (int frames, float scale)
    {
        std::vector<float> samples (static_cast<size_t> (frames));
        for (int i = 0; i < frames; ++i)
            samples[static_cast<size_t> (i)] = scale * std::sin (0.05f * static_cast<float> (i));
        return samples;
    }

    // Copies the bytes into a ByteBlock of exactly their size, so the core sees their length as
    // given. The refusal test depends on this, since 631 and 633 bytes must reach setState
    // unchanged.
    static Result restore (VeltoApplicationCore& core, const std::vector<uint8_t>& bytes)
    {
        AudioApplicationCore::ByteBlock block (static_cast<int64_t> (bytes.size()));
        std::memcpy (block.data, bytes.data(), bytes.size());
        return core.setState (block, false);
    }

    TemporaryFolder folder;
};

/** A 632-byte record with every float at 0.5 and no paths. */
std::vector<uint8_t> legacyRecord()
{
    // The loop writes 0.5 at offsets 32, 36, … 96, which is 17 floats, and stops before 100. Every
    // other byte of the 632 stays zero. memcpy stores the float in this machine's own byte order.
    std::vector<uint8_t> bytes (632, 0);
    for (size_t offset = 32; offset < 100; offset += 4)
    {
        const float half = 0.5f;
        std::memcpy (bytes.data() + offset, &half, 4);
    }
    return bytes;
}

// Overwrites the four bytes at offset. Nothing checks that offset + 4 lies inside the vector.
void setLegacyFloat (std::vector<uint8_t>& bytes, size_t offset, float value)
{
    std::memcpy (bytes.data() + offset, &value, 4);
}

/** Host automation that arrives the moment the core posts its event for one parameter, as it
    may from the audio thread while the main thread applies a program. */
class AutomationOnEvent : public Observer
{
public:
    // Holds the core by reference, so the core must outlive the observer's registration.
    AutomationOnEvent (VeltoApplicationCore& automated, int eventIndex, std::vector<std::pair<int, float>> automation)
        : core (automated), index (eventIndex), values (std::move (automation)) {}

    void onObservableEvent (Observable*, Event& event) override
    {
        // Ignores any event other than a parameter change for the watched index.
        if (event.getType() != AudioApplicationCore::parameterEvent
            || event.getData()->getData<AudioApplicationCore::ParameterChange>()->index != index)
            return;
        // std::exchange takes the list and leaves the member empty. The automation is therefore
        // replayed on the first matching event only, and a matching event raised by the replay
        // itself finds nothing to send.
        for (const auto& [automatedIndex, value] : std::exchange (values, {}))
            core.processParameterChange (automatedIndex, value);
    }

private:
    VeltoApplicationCore& core;
    int index;
    std::vector<std::pair<int, float>> values;
};

/** Host automation that arrives while the main thread holds the graph to change its routing
    mode: the values wait for the next block. */
class AutomationWhileTheGraphIsHeld : public VeltoApplicationCore
{
public:
    // Pairs of parameter index and value, filled by the test before the mode change that replays
    // them.
    std::vector<std::pair<int, float>> automation;

protected:
    // The base runs first, so the mode change is already under way when the queued automation is
    // replayed from inside it. The list is emptied, so a test can assert that every value was
    // delivered.
    void routingModeChanged (int newMode) override
    {
        VeltoApplicationCore::routingModeChanged (newMode);
        for (const auto& [index, value] : std::exchange (automation, {}))
            processParameterChange (index, value);
    }
};

/** One block of noise through a core on a mono bus, as the host gives it. */
std::vector<float> monoBlock (VeltoApplicationCore& core, std::uint32_t seed)
{
    // 512 frames of noise from the given seed through one input and one output channel. The same
    // seed gives the same input, so two cores' outputs compare sample for sample.
    const std::vector<float> input = makeNoise (512, seed);
    std::vector<float> output (512);
    const float* inputs[] = { input.data() };
    float* outputs[] = { output.data() };
    core.process (inputs, outputs, 1, 1, 512);
    return output;
}
}

TEST_F (VeltoApplicationCoreTest, DeclaresTheParametersAndStartsFromTheBuiltInBank)
{
    VeltoApplicationCore core;
    // 21 is two slots of eight parameters plus the core's five: Input level, Balance, Room Level,
    // Output level and Mode.
    ASSERT_EQ (core.getParameterCount(), 21);
    EXPECT_EQ (core.getParameter (0)->getName().toStdString(), "In Level0");
    EXPECT_EQ (core.getParameter (15)->getName().toStdString(), "Solo1");
    EXPECT_EQ (core.getParameter (20)->getName().toStdString(), "Mode");
    ASSERT_EQ (core.getSupportedRoutingModes().getCount(), 3);
    EXPECT_EQ (core.getSupportedRoutingModes()[0].mode, AudioProcessor::routingMonoToStereo);
    EXPECT_EQ (core.getSupportedRoutingModes()[1].mode, AudioProcessor::routingDualMono);
    EXPECT_EQ (core.getSupportedRoutingModes()[2].mode, AudioProcessor::routingStereo);
    EXPECT_EQ (core.getRoutingMode(), AudioProcessor::routingMonoToStereo);

    ASSERT_EQ (core.getProgramCount(), 10);
    // With the documents folder empty, the built-in bank's default program, index 5, is the one
    // selected.
    EXPECT_EQ (core.getCurrentProgramIndex(), 5);
    const Program& current = core.getCurrentProgram();
    EXPECT_EQ (current.getName().toStdString(), "441 Modern");
    EXPECT_NEAR (current.getParameterValueByName ("Resonance0"), 0.4f, 1.0e-6f);
    EXPECT_NEAR (current.getParameterValueByName ("Balance"), 0.496667f, 1.0e-6f);
    EXPECT_EQ (current.getParameterValueByName ("Panning1"), 1.0f);
    EXPECT_NEAR (core.getProgramBank().getProgram (9)->getParameterValueByName ("Room Level"), 0.046667f, 1.0e-6f);
    // The graph holds the balance inverted: 1 − 0.496667 = 0.503333.
    EXPECT_NEAR (core.getGraph().getParameterValue (VeltoLite<float>::balance), 1.0f - 0.496667f, 1.0e-6f);

    // The named files are not there: both slots play a unit impulse, the program keeps the paths.
    EXPECT_NE (current.getMetadata ("IRPath0").value.getString().toStdString().find ("441U Center.wav"), std::string::npos);
}

// Every declared property of the 21 parameters, against the product's table.
TEST_F (VeltoApplicationCoreTest, TheParametersAreTheProductsTable)
{
    // One parameter's expected declaration. min, max, curve and format apply only to numeric rows,
    // and labels only to labeled ones.
    struct Row
    {
        std::string name;
        std::string unit;
        float min, max;
        int curve;
        std::string format;
        std::vector<std::string> labels;   // for parameters that show labels instead of numbers
        float defaultValue;
    };
    const std::vector<std::string> offOn { "Off", "On" };
    std::vector<Row> table;
    for (const int s : { 0, 1 })
    {
        const std::string slot = std::to_string (s);
        // The defaults are normalized values: 0.5 on a −18…+18 dB level is 0 dB. Panning's default
        // is the slot number, so slot 0 starts at the −100 end and slot 1 at the +100 end.
        table.push_back ({ "In Level" + slot, "dB", -18, 18, 0, "%+.2f", {}, 0.5f });
        table.push_back ({ "HPF" + slot, "Hz", 10, 400, 0, "%.2f", {}, 0 });
        table.push_back ({ "LPF" + slot, "Hz", 6000, 22000, 0, "%.2f", {}, 1 });
        table.push_back ({ "Resonance" + slot, "%", 0, 100, 0, "%.2f", {}, 0 });
        // Delay is the only row declared with curve 1.
        table.push_back ({ "Delay" + slot, "ms", 0, 20, 1, "%.2f", {}, 0 });
        table.push_back ({ "Panning" + slot, "%", -100, 100, 0, "%.2f", {}, static_cast<float> (s) });
        // Phase and Solo show Off/On labels, so their numeric fields are placeholders that the
        // loop never reads.
        table.push_back ({ "Phase" + slot, "", 0, 0, 0, "", offOn, 0 });
        table.push_back ({ "Solo" + slot, "", 0, 0, 0, "", offOn, 0 });
    }
    table.push_back ({ "Input level", "dB", -18, 18, 0, "%+.2f", {}, 0.5f });
    table.push_back ({ "Balance", "%", -100, 100, 0, "%.2f", {}, 0 });
    table.push_back ({ "Room Level", "%", 0, 100, 0, "%.2f", {}, 0 });
    table.push_back ({ "Output level", "dB", -18, 18, 0, "%+.2f", {}, 0.5f });
    table.push_back ({ "Mode", "", 0, 0, 0, "", { "Mono", "Dual Mono", "Stereo" }, 0 });

    VeltoApplicationCore core;
    ASSERT_EQ (core.getParameterCount(), 21);
    ASSERT_EQ (table.size(), 21u);
    for (int i = 0; i < 21; ++i)
    {
        const Row& row = table[static_cast<size_t> (i)];
        const AudioApplicationParameter& parameter = *core.getParameter (i);
        EXPECT_EQ (parameter.getName().toStdString(), row.name) << i;
        EXPECT_EQ (parameter.getUnit().toStdString(), row.unit) << row.name;
        EXPECT_EQ (parameter.getFlags(), 0) << row.name;
        EXPECT_EQ (parameter.getDefaultValue(), row.defaultValue) << row.name;

        if (row.labels.empty())
        {
            // A numeric row must have one NumericParameterRangeSlice<float>, with both ends
            // inclusive. dynamic_cast yields null for any other slice type, and ASSERT_NE stops
            // the test before that null is dereferenced.
            ASSERT_EQ (parameter.getSliceCount(), 1) << row.name;
            const auto* slice = dynamic_cast<const NumericParameterRangeSlice<float>*> (&parameter.getSlice (0));
            ASSERT_NE (slice, nullptr) << row.name;
            const ParameterRange& range = slice->getRange();
            EXPECT_EQ (std::make_tuple (range.min, range.max, range.curve, range.minInclusive, range.maxInclusive),
                       std::make_tuple (row.min, row.max, row.curve, true, true)) << row.name;
            EXPECT_EQ (slice->getFormat().toStdString(), row.format) << row.name;
            EXPECT_EQ (slice->getUnit().toStdString(), row.unit) << row.name;
            continue;
        }

        // A labeled row must have one LabeledParameterRangeSlice per label, in the table's order.
        ASSERT_EQ (parameter.getSliceCount(), static_cast<int> (row.labels.size())) << row.name;
        for (int k = 0; k < parameter.getSliceCount(); ++k)
        {
            const auto* slice = dynamic_cast<const LabeledParameterRangeSlice<float>*> (&parameter.getSlice (k));
            ASSERT_NE (slice, nullptr) << row.name << " " << k;
            EXPECT_EQ (slice->getLabel().toStdString(), row.labels[static_cast<size_t> (k)]) << row.name;
        }
    }

    // The two impulse-response paths, declared with the empty text.
    const Program& declared = core.getProgramBank().getTemplateProgram();
    // Exactly the two path keys, with no other metadata declared on the template program.
    EXPECT_EQ (declared.getMetadataMap().size(), 2);
    for (const char* key : { "IRPath0", "IRPath1" })
    {
        ASSERT_TRUE (declared.hasMetadata (key)) << key;
        EXPECT_EQ (declared.getMetadata (key).defaultValue.getString().toStdString(), "") << key;
    }
}

TEST_F (VeltoApplicationCoreTest, BankFileInTheDocumentsFolderWinsAndADamagedOneIsPassedOver)
{
    // A copy of the built-in text that differs only in its default program, 2 in place of 5. Index
    // 2 can therefore only come from the file. The ASSERT guards the replace, which would throw if
    // find returned npos.
    std::string text (VeltoDefaultBank::getBuiltInText(), static_cast<size_t> (VeltoDefaultBank::getBuiltInLength()));
    const std::string defaultMember = "\"Default Program\": 5";
    ASSERT_NE (text.find (defaultMember), std::string::npos);
    text.replace (text.find (defaultMember), defaultMember.size(), "\"Default Program\": 2");
    writeBankFile (text);
    EXPECT_EQ (VeltoApplicationCore().getCurrentProgramIndex(), 2);

    // A JSON text cut short. Construction still succeeds and falls back to the built-in bank's 10
    // programs and its default, 5.
    writeBankFile ("{ \"Name\": \"Default\", ");
    VeltoApplicationCore fallback;
    EXPECT_EQ (fallback.getProgramCount(), 10);
    EXPECT_EQ (fallback.getCurrentProgramIndex(), 5);
}

TEST_F (VeltoApplicationCoreTest, LevelsBalanceAndModeReachGainsGraphAndRouting)
{
    VeltoApplicationCore core;
    // In Level0 at 0.75 is −18 + 0.75·36 = +9 dB, shown through its "%+.2f" format with the unit.
    ASSERT_TRUE (core.setParameterNotify (0, 0.75f).success);
    EXPECT_EQ (core.getParameter (0)->getTextWithUnit().toStdString(), "+9.00 dB");

    // Levels 0.5, 1 and 0 are 0, +18 and −18 dB, and the gains are 10^(dB/20): 1, 7.943282 and
    // 0.125893.
    const float levels[] = { 0.5f, 1.0f, 0.0f };
    const float gains[] = { 1.0f, 7.943282f, 0.125893f };
    for (size_t i = 0; i < 3; ++i)
    {
        core.setParameterNotify (VeltoApplicationCore::inputLevel, levels[i]);
        EXPECT_NEAR (core.getInputGain(), gains[i], 1.0e-4f);
        core.setParameterNotify (VeltoApplicationCore::outputLevel, levels[i]);
        EXPECT_NEAR (core.getOutputGain(), gains[i], 1.0e-4f);
    }

    // Balance at 0.25 reaches the graph inverted, as 0.75.
    core.setParameterNotify (VeltoApplicationCore::balance, 0.25f);
    EXPECT_FLOAT_EQ (core.getGraph().getParameterValue (VeltoLite<float>::balance), 0.75f);

    struct ModeCase { float value; int mode; };
    // The values alternate so that each step changes the mode. 0.33 still selects mono-to-stereo
    // while 0.34 selects dual mono, and 0.67 selects stereo.
    const ModeCase cases[] = { { 0.5f, AudioProcessor::routingDualMono }, { 0.0f, AudioProcessor::routingMonoToStereo },
                               { 0.67f, AudioProcessor::routingStereo }, { 0.33f, AudioProcessor::routingMonoToStereo },
                               { 0.34f, AudioProcessor::routingDualMono }, { 1.0f, AudioProcessor::routingStereo } };
    for (const ModeCase& c : cases)
    {
        core.setParameterNotify (VeltoApplicationCore::mode, c.value);
        EXPECT_EQ (core.getRoutingMode(), c.mode) << c.value;
        EXPECT_EQ (core.getGraph().getRoutingMode(), c.mode) << c.value;
    }

    // Hostile automation changes nothing.
    core.processParameterChange (VeltoApplicationCore::mode, std::numeric_limits<float>::quiet_NaN());
    // Indices 21 and −1 lie outside the parameters 0 to 20, and a NaN mode is dropped, so the mode
    // stays stereo.
    core.processParameterChange (21, 0.0f);
    core.processParameterChange (-1, 0.0f);
    EXPECT_EQ (core.getRoutingMode(), AudioProcessor::routingStereo);
    // An out-of-range value plays as the range's top. The loop left the input level at 0 (−18 dB),
    // and 7.0 plays as 1.0, which is +18 dB.
    core.processParameterChange (VeltoApplicationCore::inputLevel, 7.0f);
    EXPECT_NEAR (core.getInputGain(), 7.943282f, 1.0e-4f);

    // One mode on offer: every value selects it.
    core.setChannelCounts (1, 1);
    for (float value : { 0.0f, 0.5f, 1.0f })
    {
        core.processParameterChange (VeltoApplicationCore::mode, value);
        EXPECT_EQ (core.getRoutingMode(), core.getAvailableRoutingModes()[0].mode);
    }
}

TEST_F (VeltoApplicationCoreTest, AStateSavedAfterAutomationPlaysTheSameInASecondCore)
{
    // Automation of a delay heard through the room, with blocks in between, as a host plays it;
    // values a state's text holds exactly.
    auto first = preparedCore();
    auto second = preparedCore();
    first->setHostDriven (true);
    second->setHostDriven (true);
    const std::vector<float> input = ramp (512, 0.5f);
    std::vector<float> left (512), right (512), otherLeft (512), otherRight (512);
    const float* inputs[2] = { input.data(), input.data() };
    float* outputs[2] = { left.data(), right.data() };
    float* otherOutputs[2] = { otherLeft.data(), otherRight.data() };
    for (float value : { 0.25f, 0.5f })
    {
        first->processParameterChange (4, value);                                  // Delay0
        first->processParameterChange (VeltoApplicationCore::roomLevel, value + 0.25f);
        first->process (inputs, outputs, 2, 2, 512);
    }
    // One "Solo" on, then the other one's value below the switch point.
    first->processParameterChange (7, 0.75f);
    first->processParameterChange (15, 0.25f);

    // The second core's state, saved again, must be byte for byte the first core's state.
    AudioApplicationCore::ByteBlock state (0);
    first->getState (state, false);
    ASSERT_TRUE (second->setState (state, false).success);
    AudioApplicationCore::ByteBlock again (0);
    second->getState (again, false);
    ASSERT_EQ (std::string (reinterpret_cast<const char*> (again.data), static_cast<size_t> (again.capacity)),
               std::string (reinterpret_cast<const char*> (state.data), static_cast<size_t> (state.capacity)));
    // Reset so that both cores start from empty delay and room memory. Eight blocks must then
    // match exactly.
    first->reset();
    second->reset();
    for (int block = 0; block < 8; ++block)
    {
        first->process (inputs, outputs, 2, 2, 512);
        second->process (inputs, otherOutputs, 2, 2, 512);
        ASSERT_EQ (left, otherLeft) << block;
        ASSERT_EQ (right, otherRight) << block;
    }
}

TEST_F (VeltoApplicationCoreTest, SoloOnClearsTheOtherSoloInTheProgram)
{
    VeltoApplicationCore core;
    // Solo1 on, then Solo0 on, which clears Solo1 in the program. Turning Solo0 off again does not
    // bring Solo1 back.
    core.setParameterNotify (15, 1.0f);
    core.setParameterNotify (7, 1.0f);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (15), 0.0f);
    core.setParameterNotify (7, 0.0f);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (15), 0.0f);

    // From the audio thread the write waits for the next main-thread entry, at the latest the
    // next saved state.
    core.setParameterNotify (15, 1.0f);
    core.processParameterChange (7, 1.0f);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (15), 1.0f);
    AudioApplicationCore::ByteBlock state (0);
    core.getState (state, false);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (15), 0.0f);
}

TEST_F (VeltoApplicationCoreTest, AutomationDuringAProgramChangeIsPlayedAsItIsSaved)
{
    // Under a host; the values differ from those of the program selected.
    auto core = preparedCore();
    core->setHostDriven (true);
    // The three changes arrive while selectProgram(2) posts its event for parameter 0, in the
    // middle of applying the program.
    AutomationOnEvent automation (*core, 0, { { VeltoApplicationCore::roomLevel, 0.9f },
                                              { VeltoApplicationCore::outputLevel, 0.9f },
                                              { 9, 0.7f } });   // HPF1
    core->addObserver (&automation);
    core->selectProgram (2, true);
    core->removeObserver (&automation);

    AudioApplicationCore::ByteBlock state (0);
    core->getState (state, false);
    // An empty text from differencesBetweenPlayedAndSaved is the pass: after the save, what plays
    // and what is saved agree.
    EXPECT_EQ (differencesBetweenPlayedAndSaved (*core), "");
}

TEST_F (VeltoApplicationCoreTest, SoloAutomationThatWaitsForTheGraphKeepsItsOrder)
{
    // "Solo1" on in one block, "Solo0" on in the next, while the main thread holds the graph.
    AutomationWhileTheGraphIsHeld core;
    core.setBlockSize (256);
    // Setting the mode to dual mono calls routingModeChanged, which replays these four values
    // while the graph is held. Applied in order they leave Solo0 on and Solo1 off: 15 on, 7 on
    // clears 15, 15 on clears 7, 7 on clears 15.
    core.automation = { { 15, 1.0f }, { 7, 1.0f }, { 15, 1.0f }, { 7, 1.0f } };
    core.setParameterNotify (VeltoApplicationCore::mode, 0.5f);
    ASSERT_TRUE (core.automation.empty());
    std::vector<float> input (256, 0.25f), left (256), right (256);
    // The pending values are applied in the next block without any allocation.
    EXPECT_EQ (AllocationCounter::countDuring ([&] {
        core.processRoutedDualMono (input.data(), input.data(), left.data(), right.data(), 256);
    }), 0);

    AudioApplicationCore::ByteBlock state (0);
    core.getState (state, false);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (7), 1.0f);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (15), 0.0f);
    EXPECT_EQ (differencesBetweenPlayedAndSaved (core), "");
}

// The host sends a drag's values back to the processing while it goes on, the first one here
// before the drag ends: undo and redo then bring back the value the user left, not one from the
// middle of the drag.
TEST_F (VeltoApplicationCoreTest, UndoAndRedoAfterAnEchoedDragBringBackItsLastValue)
{
    EchoingHost host;
    VeltoApplicationCore core;
    core.setHostDriven (true);
    core.setHostHandler (&host);
    AudioApplicationCore::ByteBlock state (0);
    // Feeds up to count of the host's echoed values back as audio-thread changes, then saves a
    // state with true as its second argument as the main-thread entry.
    const auto echo = [&] (int count) {
        int index = 0;
        float value = 0.0f;
        for (int n = 0; n < count && host.takeEcho (index, value); ++n)
            core.processParameterChange (index, value);
        core.getState (state, true);
    };

    core.beginEdit (1);
    core.setParameterAndNotifyHost (1, 0.2f);
    core.setParameterAndNotifyHost (1, 0.7f);
    // The first echo is 0.2, from the middle of the drag, and it arrives before endEdit. The
    // program must still end at the 0.7 the user left.
    echo (1);
    core.endEdit (1);
    echo (1);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (1), 0.7f);
    EXPECT_EQ (differencesBetweenPlayedAndSaved (core), "");

    core.getUndoRedoHandler().undo();
    echo (1);
    core.getUndoRedoHandler().redo();
    echo (1);
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (1), 0.7f);
    EXPECT_EQ (differencesBetweenPlayedAndSaved (core), "");
}

TEST_F (VeltoApplicationCoreTest, AMonoBusAfterStereoPlaysAsACoreThatWasMonoFromTheStart)
{
    // The slots told apart by the phase, so that the balance is heard.
    auto settle = [] (VeltoApplicationCore& core, float balanceValue)
    {
        // Phase1 on makes the two slots differ, so a change of balance is heard in the mono sum.
        core.setParameterNotify (14, 1.0f);   // Phase1
        core.setParameterNotify (VeltoApplicationCore::balance, balanceValue);
    };
    auto switched = preparedCore();
    switched->setParameterNotify (VeltoApplicationCore::mode, 1.0f);   // Stereo
    settle (*switched, 0.25f);
    // One core is given a mono bus after stereo is set, and the other before. Both must end in
    // routingMono with the same sound.
    switched->setChannelCounts (1, 1);
    auto mono = preparedCore();
    mono->setChannelCounts (1, 1);
    mono->setParameterNotify (VeltoApplicationCore::mode, 1.0f);
    settle (*mono, 0.25f);

    for (VeltoApplicationCore* core : { switched.get(), mono.get() })
    {
        EXPECT_EQ (core->getRoutingMode(), AudioProcessor::routingMono);
        EXPECT_EQ (core->getGraph().getRoutingMode(), AudioProcessor::routingMono);
        EXPECT_EQ (differencesBetweenPlayedAndSaved (*core), "");
    }
    const std::vector<float> quarter = monoBlock (*mono, 1);
    EXPECT_EQ (monoBlock (*switched, 1), quarter);

    settle (*switched, 0.75f);
    settle (*mono, 0.75f);
    const std::vector<float> threeQuarters = monoBlock (*mono, 1);
    // The balance must change the output, so the equality that follows tests something.
    EXPECT_NE (threeQuarters, quarter);
    EXPECT_EQ (monoBlock (*switched, 1), threeQuarters);
}

TEST_F (VeltoApplicationCoreTest, ANewCoreRoutesItsGraphAsItself)
{
    VeltoApplicationCore core;
    EXPECT_EQ (core.getGraph().getRoutingMode(), core.getRoutingMode());
    EXPECT_EQ (differencesBetweenPlayedAndSaved (core), "");
}

TEST_F (VeltoApplicationCoreTest, GuardCleansBothChannelsAndResets)
{
    auto core = preparedCore();
    core->setParameterNotify (VeltoApplicationCore::mode, 0.5f);   // Dual Mono
    const float nan = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> left = ramp (512, 0.5f), right = ramp (512, 0.25f);
    std::vector<float> outLeft (512), outRight (512);
    // A single NaN on the left at frame 100. Both outputs must stay finite, and the right one must
    // still carry signal at frame 300.
    left[100] = nan;
    core->processRoutedDualMono (left.data(), right.data(), outLeft.data(), outRight.data(), 512);
    for (float x : outLeft)
        ASSERT_TRUE (std::isfinite (x));
    for (float x : outRight)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_NE (outRight[300], 0.0f);

    // The left NaN at 100 is still in place, and now the right channel has one too.
    right[50] = nan;
    core->processRoutedDualMono (left.data(), right.data(), outLeft.data(), outRight.data(), 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i])) << i;

    // After the reset a clean block is what a fresh core gives.
    auto fresh = preparedCore();
    fresh->setParameterNotify (VeltoApplicationCore::mode, 0.5f);
    const std::vector<float> cleanLeft = ramp (512, 0.5f), cleanRight = ramp (512, 0.25f);
    std::vector<float> freshLeft (512), freshRight (512);
    core->processRoutedDualMono (cleanLeft.data(), cleanRight.data(), outLeft.data(), outRight.data(), 512);
    fresh->processRoutedDualMono (cleanLeft.data(), cleanRight.data(), freshLeft.data(), freshRight.data(), 512);
    for (size_t i = 0; i < 512; ++i)
        EXPECT_NEAR (outLeft[i], freshLeft[i], 1.0e-5f) << i;

    // No frames: nothing examined, nothing written.
    outLeft[0] = nan;
    core->processRoutedDualMono (cleanLeft.data(), cleanRight.data(), outLeft.data(), outRight.data(), 0);
    EXPECT_TRUE (std::isnan (outLeft[0]));
}

TEST_F (VeltoApplicationCoreTest, DoubleInPlaceAndLongBlocksMatchTheFloatPath)
{
    // Four stereo cores fed the same signal: one in 512-frame float blocks as the reference, one
    // on the double path, one in place and one in a single 4096-frame block.
    auto reference = preparedCore();
    auto wide = preparedCore();
    auto inPlace = preparedCore();
    auto longBlocks = preparedCore();
    for (auto* core : { reference.get(), wide.get(), inPlace.get(), longBlocks.get() })
        core->setParameterNotify (VeltoApplicationCore::mode, 1.0f);   // Stereo

    const int frames = 4096;
    const std::vector<float> left = ramp (frames, 0.5f), right = ramp (frames, -0.3f);
    std::vector<float> outLeft (frames), outRight (frames);
    for (int offset = 0; offset < frames; offset += 512)
        reference->processRoutedStereo (left.data() + offset, right.data() + offset, outLeft.data() + offset, outRight.data() + offset, 512);

    std::vector<double> wideLeft (left.begin(), left.end()), wideRight (right.begin(), right.end());
    std::vector<double> wideOutLeft (frames), wideOutRight (frames);
    for (int offset = 0; offset < frames; offset += 512)
        wide->processRoutedStereoDouble (wideLeft.data() + offset, wideRight.data() + offset, wideOutLeft.data() + offset, wideOutRight.data() + offset, 512);

    std::vector<float> sharedLeft (left), sharedRight (right);
    for (int offset = 0; offset < frames; offset += 512)
        inPlace->processRoutedStereo (sharedLeft.data() + offset, sharedRight.data() + offset, sharedLeft.data() + offset, sharedRight.data() + offset, 512);

    std::vector<float> longLeft (frames), longRight (frames);
    longBlocks->processRoutedStereo (left.data(), right.data(), longLeft.data(), longRight.data(), frames);

    for (size_t i = 0; i < static_cast<size_t> (frames); ++i)
    {
        // Equality is exact: the double path cast to float, the in-place run and the long block
        // must each give the reference's bits.
        ASSERT_EQ (static_cast<float> (wideOutLeft[i]), outLeft[i]) << i;
        ASSERT_EQ (static_cast<float> (wideOutRight[i]), outRight[i]) << i;
        ASSERT_EQ (sharedLeft[i], outLeft[i]) << i;
        ASSERT_EQ (sharedRight[i], outRight[i]) << i;
        ASSERT_EQ (longLeft[i], outLeft[i]) << i;
        ASSERT_EQ (longRight[i], outRight[i]) << i;
    }
}

TEST_F (VeltoApplicationCoreTest, SilenceBeforeSetUpAndNoAllocationAfter)
{
    // No block size was set, and outputs prefilled with 1.0 must come back as zeros.
    VeltoApplicationCore unprepared;
    std::vector<float> input = ramp (256, 0.5f), left (256, 1.0f), right (256, 1.0f);
    unprepared.processRoutedMonoToStereo (input.data(), left.data(), right.data(), 256);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;

    auto core = preparedCore (256);
    // One block is played before counting, so the counted section measures changes and blocks of
    // steady use.
    core->processRoutedMonoToStereo (input.data(), left.data(), right.data(), 256);
    EXPECT_EQ (AllocationCounter::countDuring ([&] {
        core->processParameterChange (VeltoApplicationCore::roomLevel, 0.4f);
        core->processParameterChange (VeltoApplicationCore::mode, 0.5f);
        core->processParameterChange (7, 1.0f);
        core->processRoutedMonoToStereo (input.data(), left.data(), right.data(), 256);
        core->processRoutedDualMono (input.data(), input.data(), left.data(), right.data(), 256);
    }), 0);
    // A non-zero sample shows that the counted blocks really processed.
    EXPECT_NE (left[200], 0.0f);
}

TEST_F (VeltoApplicationCoreTest, LegacyStateIsImportedIntoProgramAndGraph)
{
    VeltoApplicationCore core;
    core.setHostDriven (true);
    // A room level set before the import, which the import must replace.
    core.setParameterNotify (VeltoApplicationCore::roomLevel, 0.5f);

    std::vector<uint8_t> record = legacyRecord();
    setLegacyFloat (record, 32, 0.0f);      // input level
    setLegacyFloat (record, 36, 0.0f);      // slot 0 input level
    setLegacyFloat (record, 92, 0.25f);     // balance
    const Result result = restore (core, record);
    ASSERT_TRUE (result.success);
    EXPECT_EQ (result.message.toStdString(), "OK");

    const Program& program = core.getCurrentProgram();
    // Parameter 0, set to 0 at offset 36, arrives in the program as 1/6.
    EXPECT_NEAR (program.getParameterValue (0), 1.0f / 6.0f, 1.0e-6f);
    EXPECT_EQ (program.getParameterValue (VeltoApplicationCore::roomLevel), 0.0f);
    EXPECT_EQ (program.getParameterValue (VeltoApplicationCore::outputLevel), 0.5f);
    // The import leaves program 5 unmodified and leaves nothing to undo.
    EXPECT_FALSE (program.isModified());
    EXPECT_FALSE (core.getUndoRedoHandler().canUndo());
    EXPECT_EQ (core.getCurrentProgramIndex(), 5);

    // Under a host the imported values reach the processing all the same.
    EXPECT_NEAR (core.getInputGain(), 0.125893f, 1.0e-4f);
    EXPECT_FLOAT_EQ (core.getGraph().getParameterValue (VeltoLite<float>::balance), 0.75f);
    EXPECT_NEAR (core.getGraph().getParameterValue (0), 1.0f / 6.0f, 1.0e-6f);
    EXPECT_EQ (core.getGraph().getParameterValue (VeltoLite<float>::roomLevel), 0.0f);
}

TEST_F (VeltoApplicationCoreTest, RefusedStatesChangeNothing)
{
    VeltoApplicationCore core;
    core.setParameterNotify (0, 0.9f);
    // Records of 631 and 633 bytes, and 632 bytes of text whose name string, 700 'x' cut to fit,
    // has no end. None of them can be read.
    std::vector<uint8_t> shorter = legacyRecord();
    shorter.pop_back();
    std::vector<uint8_t> longer = legacyRecord();
    longer.push_back (0);
    std::string text = "{\"Name\": \"" + std::string (700, 'x');
    text.resize (632);
    const std::vector<uint8_t> damaged (text.begin(), text.end());

    for (const auto& bytes : { shorter, longer, damaged })
    {
        const Result result = restore (core, bytes);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.message.toStdString(), "Invalid state");
        // A refused state leaves the program as it was, with parameter 0 still 0.9.
        EXPECT_EQ (core.getCurrentProgram().getParameterValue (0), 0.9f);
    }

    // A state text the framework accepts succeeds at any length.
    AudioApplicationCore::ByteBlock saved (0);
    core.getState (saved, false);
    core.setParameterNotify (0, 0.1f);
    const Result restored = core.setState (saved, false);
    EXPECT_TRUE (restored.success);
    EXPECT_EQ (restored.message.toStdString(), "OK");
    EXPECT_EQ (core.getCurrentProgram().getParameterValue (0), 0.9f);
}

// A state is the text a host keeps in its project: saved again, the states hosts and users have
// keep their bytes exactly, spacing, number forms and escapes alike.
TEST_F (VeltoApplicationCoreTest, SavedStatesKeepTheirBytes)
{
    const std::string corpus = std::string (VELTO_TEST_DATA_DIR) + "/../fuzz/corpus/VST3State/";
    const std::string states = std::string (VELTO_TEST_DATA_DIR) + "/state/";
    struct Case
    {
        std::string restored;
        bool afterBypassByte;   // a VST3 state, whose first byte is the host adapter's
        bool programOnly;
        std::string saved;
    };
    const Case cases[] = {
        { corpus + "built-in-bank", true, false, "built-in-bank.saved" },
        { corpus + "legacy-record", true, false, "legacy-record.saved" },
        { corpus + "one-program-bypassed", true, false, "one-program-bypassed.saved" },
        { states + "odd-texts.json", false, false, "odd-texts.saved" },
        { states + "odd-texts.json", false, true, "odd-texts.program.saved" },
    };

    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = readFileBytes (c.restored);
        ASSERT_FALSE (bytes.empty()) << c.restored;
        // A VST3 corpus file begins with the host adapter's bypass byte, which the core's state
        // does not include.
        if (c.afterBypassByte)
            bytes.erase (bytes.begin());
        VeltoApplicationCore core;
        ASSERT_TRUE (restore (core, bytes).success) << c.restored;

        AudioApplicationCore::ByteBlock block (0);
        // programOnly selects saving just the program rather than the whole state, compared
        // against its own expected file.
        core.getState (block, c.programOnly);
        const std::vector<uint8_t> expected = readFileBytes (states + c.saved);
        EXPECT_EQ (std::string (block.data, block.data + block.capacity), std::string (expected.begin(), expected.end())) << c.saved;
    }
}
