/*
 * Tests ProgrammableComponent's contract through a subclass that logs every check and notification
 * hook as a string, so each test can compare the exact sequence of calls. Setters run the check
 * hook first and stop when it refuses. Otherwise they store into the current program and call the
 * matching change hook. The isModified helper reads the program's modified flag to show when a
 * store really changed something. Store, revert and load move whole programs between the current
 * copy and the stored one, and they resend values without running checks.
 */
#include "framework/processor/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// The range spans 36 plain units, so a plain value of 9 sits at (9 + 18) / 36 = 0.75.
const ParameterRange gainRange { -18.0f, 18.0f, 0, true, true };

// Declares a gain and two metadata keys; refuses what refusedIndex and refusedKey name.
class RecordingComponent : public ProgrammableComponent
{
public:
    // Of the four parameters, only index 0 is declared. Indices 1 to 3 keep the placeholder name
    // and the 0.5 default.
    RecordingComponent()
        : ProgrammableComponent ("Recorder", 4)
    {
        declareParameter (0, "Gain", gainRange, 0.5f);
        declareMetadata ("IRPath0", Variant ("a.wav"));
        declareMetadata ("IRPath1", Variant ("b.wav"));
    }

    Calls calls;
    // The -1 default matches none of the indices the tests pass, so nothing is refused until a
    // test sets it.
    int refusedIndex = -1;
    String refusedKey;

protected:
    // The call is logged before the answer, so a refused call still leaves its entry in calls.
    Result checkParameter (int index, float) override
    {
        calls.push_back ("checkParameter " + std::to_string (index));
        return index == refusedIndex ? Result (false, "Parameter refused.") : Result::ok;
    }

    Result checkMetadata (const String& key, const Variant&) override
    {
        calls.push_back (std::string ("checkMetadata ") + key.toCString());
        return key == refusedKey ? Result (false, "Metadata refused.") : Result::ok;
    }

    void parameterChanged (int index, float value) override
    {
        calls.push_back ("parameterChanged " + std::to_string (index) + " " + std::to_string (value));
    }

    void parameterDefaultChanged (int index, float value) override
    {
        calls.push_back ("parameterDefaultChanged " + std::to_string (index) + " " + std::to_string (value));
    }

    void parameterRangeChanged (int index, const ParameterRange& range) override
    {
        // Only the range's max is logged, which is enough to tell these tests' ranges apart.
        calls.push_back ("parameterRangeChanged " + std::to_string (index) + " " + std::to_string (range.max));
    }

    void programStored() override { calls.push_back ("programStored"); }

    void metadataChanged (const String& key, const Variant& value) override
    {
        calls.push_back (std::string ("metadataChanged ") + key.toCString() + " " + value.getString().toCString());
    }
};

bool isModified (const RecordingComponent& component) { return component.getProgram().isModified(); }
}

// A bare component numbers its placeholders, puts them at 0.5 on the unit range and names its
// program's model after the string passed in.
TEST (ProgrammableComponentTest, StartsWithPlaceholdersInADefaultProgramOfItsModel)
{
    const ProgrammableComponent component ("Reverb", 3);
    ASSERT_EQ (3, component.getParameterCount());
    EXPECT_EQ (String ("Default"), component.getProgram().getName());
    EXPECT_EQ (String ("Reverb"), component.getProgram().getModel());
    EXPECT_FALSE (component.getProgram().isModified());
    EXPECT_FALSE (component.getProgram().isReadOnly());
    EXPECT_EQ (0, component.getMetadataMap().size());
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ (String::plusNumber ("Parameter ", index), component.getParameter (index)->name);
        EXPECT_EQ (0.5f, component.getParameterValue (index));
        EXPECT_EQ (0.5f, component.getParameterDefault (index));
        EXPECT_EQ ((ParameterRange { 0.0f, 1.0f, 0, true, true }), component.getParameterRange (index));
    }
}

TEST (ProgrammableComponentTest, ASetParameterIsCheckedStoredThenAnnouncedEvenWhenUnchanged)
{
    RecordingComponent component;

    // Storing the value already held still runs both hooks. The program is not marked modified
    // because nothing changed.
    EXPECT_TRUE (component.setParameter (1, 0.5f).success);
    EXPECT_EQ ((Calls { "checkParameter 1", "parameterChanged 1 0.500000" }), component.calls);
    EXPECT_FALSE (isModified (component)) << "the value was already stored";

    component.calls.clear();
    EXPECT_TRUE (component.setParameter (1, 0.25f).success);
    EXPECT_EQ ((Calls { "checkParameter 1", "parameterChanged 1 0.250000" }), component.calls);
    EXPECT_EQ (0.25f, component.getParameterValue (1));
    EXPECT_TRUE (isModified (component));
}

TEST (ProgrammableComponentTest, ANaNAlwaysCountsAsAChange)
{
    RecordingComponent component;
    // NaN compares unequal even to itself, so the store sees a change and the program becomes
    // modified.
    component.setParameter (2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (component.getParameterValue (2)));
    EXPECT_TRUE (isModified (component));
}

TEST (ProgrammableComponentTest, ARefusedValueChangesNothingAndReachesTheCaller)
{
    RecordingComponent component;
    component.refusedIndex = 3;

    const Result result = component.setParameter (3, 0.9f);
    EXPECT_FALSE (result.success);
    EXPECT_EQ (String ("Parameter refused."), result.message);
    EXPECT_EQ (0.5f, component.getParameterValue (3));
    EXPECT_FALSE (isModified (component));

    EXPECT_FALSE (component.setParameterDefault (3, 0.9f).success);
    EXPECT_EQ (0.5f, component.getParameterDefault (3));
    EXPECT_FALSE (component.setParameterPlain (3, 0.9f).success);
    EXPECT_FALSE (component.canSetParameter (3, 0.1f).success);
    // Each of the four calls (set, set default, set plain and the can-set query) runs
    // checkParameter once and stops there, which gives four identical entries.
    EXPECT_EQ ((Calls (4, "checkParameter 3")), component.calls) << "no hook runs after a refusal";
}

TEST (ProgrammableComponentTest, PlainValuesGoThroughTheRangeClampedAndThroughSetParameter)
{
    RecordingComponent component;
    struct Case
    {
        float plain;
        float stored;
    };
    // Each case traces a plain value through gainRange: 9 gives 0.75, 30 clamps to 1.0 and -30
    // clamps to 0.0. Reading back as plain gives stored * 36 - 18.
    for (const Case& c : { Case { 9.0f, 0.75f }, Case { 30.0f, 1.0f }, Case { -30.0f, 0.0f } })
    {
        component.calls.clear();
        EXPECT_TRUE (component.setParameterPlain (0, c.plain).success);
        EXPECT_EQ (c.stored, component.getParameterValue (0)) << c.plain;
        EXPECT_EQ (c.stored * 36.0f - 18.0f, component.getParameterPlainValue (0));
        EXPECT_EQ ((Calls { "checkParameter 0", "parameterChanged 0 " + std::to_string (c.stored) }), component.calls);
    }
}

TEST (ProgrammableComponentTest, AReadOnlyProgramKeepsItsDefaultsButTheHookRuns)
{
    RecordingComponent component;
    component.setParameterDefault (1, 0.2f);
    EXPECT_EQ (0.2f, component.getParameterDefault (1));

    Program readOnly (component.getProgram());
    readOnly.setReadOnly (true);
    component.loadProgram (readOnly);
    component.calls.clear();

    // The read-only program keeps its default, yet the call succeeds and announces 0.8. So the
    // hook sees the requested value, not the stored one.
    EXPECT_TRUE (component.setParameterDefault (1, 0.8f).success);
    EXPECT_EQ (0.2f, component.getParameterDefault (1));
    EXPECT_EQ ((Calls { "checkParameter 1", "parameterDefaultChanged 1 0.800000" }), component.calls);
}

TEST (ProgrammableComponentTest, MetadataIsCheckedStoredThenAnnounced)
{
    RecordingComponent component;
    component.refusedKey = "IRPath1";

    EXPECT_FALSE (component.setMetadata ("IRPath1", Variant ("x.wav")).success);
    EXPECT_FALSE (component.canSetMetadata ("IRPath1", Variant ("y.wav")).success);
    EXPECT_EQ (String ("b.wav"), component.getMetadata ("IRPath1").getString());

    // canSetMetadata runs the same check as setMetadata but stores nothing and announces nothing.
    EXPECT_TRUE (component.canSetMetadata ("IRPath0", Variant ("c.wav")).success);
    EXPECT_EQ (String ("a.wav"), component.getMetadata ("IRPath0").getString()) << "asking stores nothing";

    EXPECT_TRUE (component.setMetadata ("IRPath0", Variant ("c.wav")).success);
    EXPECT_EQ (String ("c.wav"), component.getMetadata ("IRPath0").getString());
    EXPECT_TRUE (isModified (component));
    // The two refused calls and the one query log a check each. Only the successful set adds a
    // metadataChanged entry.
    EXPECT_EQ ((Calls { "checkMetadata IRPath1", "checkMetadata IRPath1", "checkMetadata IRPath0",
                        "checkMetadata IRPath0", "metadataChanged IRPath0 c.wav" }),
               component.calls);
    // A key that was never declared reads back as a void Variant.
    EXPECT_TRUE (component.getMetadata ("Undeclared").isVoid());
}

TEST (ProgrammableComponentTest, StoreThenRevertBringsBackTheStoredProgramAndResendsIt)
{
    RecordingComponent component;
    component.setParameter (0, 0.75f);
    component.setMetadata ("IRPath0", Variant ("stored.wav"));
    component.calls.clear();

    // Storing turns the current values into the defaults: parameter 0's default becomes 0.75,
    // IRPath0's default becomes the stored path, and the modified flag clears.
    component.storeProgram();
    EXPECT_EQ ((Calls { "programStored" }), component.calls);
    EXPECT_FALSE (isModified (component));
    EXPECT_EQ (0.75f, component.getParameterDefault (0));
    EXPECT_EQ (String ("stored.wav"), component.getProgram().getMetadata ("IRPath0").defaultValue.getString());

    component.setParameter (0, 0.1f);
    component.setParameter (3, 0.9f);
    component.setMetadata ("IRPath0", Variant ("later.wav"));
    component.calls.clear();

    // Reverting restores the stored values. It resends every parameter by index, then each
    // metadata entry.
    component.revertProgram();
    EXPECT_EQ (0.75f, component.getParameterValue (0));
    EXPECT_EQ (0.5f, component.getParameterValue (3));
    EXPECT_EQ (String ("stored.wav"), component.getMetadata ("IRPath0").getString());
    EXPECT_FALSE (isModified (component));
    // No check runs: the stored program is re-sent as it is, metadata in map order.
    EXPECT_EQ ((Calls { "parameterChanged 0 0.750000", "parameterChanged 1 0.500000", "parameterChanged 2 0.500000",
                        "parameterChanged 3 0.500000", "metadataChanged IRPath0 stored.wav", "metadataChanged IRPath1 b.wav" }),
               component.calls);
}

TEST (ProgrammableComponentTest, StoringAReadOnlyProgramOnlyTakesTheCopy)
{
    RecordingComponent component;
    Program readOnly (component.getProgram());
    readOnly.setReadOnly (true);
    component.loadProgram (readOnly);
    component.setParameter (1, 0.3f);
    component.calls.clear();

    // With a read-only program, storing still logs programStored. It leaves the defaults at 0.5
    // and the modified flag set.
    component.storeProgram();
    EXPECT_EQ ((Calls { "programStored" }), component.calls);
    EXPECT_EQ (0.5f, component.getParameterDefault (1));
    EXPECT_TRUE (isModified (component));

    component.setParameter (1, 0.9f);
    // Reverting brings back 0.3, the value current at the store. So the store kept its own copy
    // even though the read-only program took nothing.
    component.revertProgram();
    EXPECT_EQ (0.3f, component.getParameterValue (1));
}

TEST (ProgrammableComponentTest, RangesAndDeclarationsReachTheStoredProgramToo)
{
    RecordingComponent component;
    component.calls.clear();
    const ParameterRange wide { 0.0f, 100.0f, 2, true, true };
    // Only the range hook runs; a range change logs no check.
    component.setParameterRange (2, wide);
    EXPECT_EQ ((Calls { "parameterRangeChanged 2 100.000000" }), component.calls);

    component.declareParameter (1, "Level", gainRange, 0.25f);
    component.declareMetadata ("Note", Variant ("n"));

    // The range and the declarations made after construction survive the revert, so they were
    // written to the stored program as well as the current one.
    component.revertProgram();
    EXPECT_EQ (wide, component.getParameterRange (2));
    EXPECT_EQ (String ("Level"), component.getParameter (1)->name);
    EXPECT_EQ (0.25f, component.getParameterValue (1));
    EXPECT_EQ (String ("n"), component.getMetadata ("Note").getString());
}

TEST (ProgrammableComponentTest, LoadingAProgramCopiesItAndResendsEveryValue)
{
    RecordingComponent component;
    Program other (component.getProgram());
    other.setParameter (0, 1.0f);
    other.setMetadata ("IRPath1", Variant ("other.wav"));
    // The check refuses parameter 0, yet loading still stores 1.0 and logs no check, so loading
    // does not consult the checks.
    component.refusedIndex = 0;
    component.calls.clear();

    component.loadProgram (other);
    EXPECT_EQ (1.0f, component.getParameterValue (0));
    EXPECT_EQ (String ("other.wav"), component.getMetadata ("IRPath1").getString());
    EXPECT_FALSE (isModified (component));
    // Six calls: one parameterChanged for each of the four parameters and one metadataChanged for
    // each of the two keys, starting with parameter 0.
    EXPECT_EQ (6u, component.calls.size());
    EXPECT_EQ ("parameterChanged 0 1.000000", component.calls.front());
}
