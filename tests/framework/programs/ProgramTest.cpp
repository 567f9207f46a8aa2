/*
 * Tests pin down how a Program behaves. They cover when setting parameters and metadata raises the
 * modified flag, what a read-only program refuses, what copies, clones and assignment keep, and
 * how equality compares. They also check how the JSON form is written and read back. Most tests
 * start from one helper program with three unit-range parameters and two declared metadata paths,
 * and two more helpers turn a program into JSON text and text into a Variant tree. The JSON tests
 * check member order, replacement inside an existing tree, the message and partial state after
 * each kind of failure, clamping of hostile values, and that written text reads back unchanged.
 */
#include "framework/programs/Program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
    /** The program of an application core: three parameters and the two impulse-response paths. */
    Program coreProgram()
    {
        // Arguments are name, parameter count and model; the tests read them back as "Init", 3
        // parameters and "Velto".
        Program program("Init", 3, "Velto");
        program.declareParameter(0, "Mode", ParametricComponent::unitRange, 0.0f);
        program.declareParameter(1, "LPF0", ParametricComponent::unitRange, 0.56f);
        program.declareParameter(2, "Out", ParametricComponent::unitRange, 1.0f);
        // IRPath1 is declared before IRPath0 so that the JSON test can show metadata written in
        // key order, not declaration order.
        program.declareMetadata("IRPath1", Variant("b.wav"));
        program.declareMetadata("IRPath0", Variant("a.wav"));
        return program;
    }

    std::string jsonOf(const Program& program)
    {
        // Starting from an empty object lets toJSON add every member in its own order, which the
        // exact-text comparisons depend on.
        Variant tree(Variant::Type::Object);
        program.toJSON(tree);
        return JSON::write(tree).toStdString();
    }

    Variant parsed(const std::string& text)
    {
        Variant tree;
        const Result result = JSON::parse(String(text), tree);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(result.success) << text;
        return tree;
    }

    std::string metadataText(const Program& program, const char* key)
    {
        return program.getMetadataValue(key).toString().toStdString();
    }
}

// A fresh parameter holds 0.5, so setting 0.5 is no change and 0.7 is. NaN differs from the stored
// 0.5, and a second NaN over a NaN still counts as a change because NaN never compares equal.
// Unnamed parameters are called "Parameter N", so "Nothing" matches none.
TEST(ProgramTest, SettingAValueMarksTheProgramModifiedOnlyWhenItChanges)
{
    Program program("Init", 2, "Velto");

    program.setParameter(0, 0.5f);
    EXPECT_FALSE(program.isModified());
    program.setParameter(0, 0.7f);
    EXPECT_TRUE(program.isModified());

    program.storeAsDefaults();
    EXPECT_FALSE(program.isModified());
    program.setParameter(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(program.isModified());

    program.resetToDefaults(false);
    EXPECT_FALSE(program.isModified());
    program.setParameter(1, std::numeric_limits<float>::quiet_NaN());
    program.setModified(false);
    program.setParameter(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(program.isModified());

    program.setModified(false);
    program.setParameterByName("Nothing", 0.1f);
    EXPECT_FALSE(program.isModified());
    program.setParameterByName("Parameter 0", 0.1f);
    EXPECT_TRUE(program.isModified());
}

// Writing the value a key already holds, or writing an undeclared key, leaves the flag clear, and
// the undeclared key is not added.
TEST(ProgramTest, MetadataMarksTheProgramModifiedOnlyForADeclaredKeyAndANewValue)
{
    Program program = coreProgram();

    program.setMetadata("IRPath0", Variant("a.wav"));
    EXPECT_FALSE(program.isModified());
    program.setMetadata("IRPath9", Variant("x.wav"));
    EXPECT_FALSE(program.isModified());
    EXPECT_FALSE(program.hasMetadata("IRPath9"));
    program.setMetadata("IRPath0", Variant("c.wav"));
    EXPECT_TRUE(program.isModified());
    EXPECT_EQ("c.wav", metadataText(program, "IRPath0"));
}

// On a read-only program only current values change; defaults, metadata defaults, name and model
// stay, and storeAsDefaults has no effect, so parameter 0 keeps its default of 0.0.
// resetToDefaults(true) then brings the values back and clears the flag.
TEST(ProgramTest, ReadOnlyProgramsTakeValuesButKeepNameModelAndDefaults)
{
    Program program = coreProgram();
    program.setReadOnly(true);

    program.setParameter(0, 0.3f);
    program.setParameterDefault(0, 0.3f);
    program.setParameterDefaultByName("Mode", 0.3f);
    program.setMetadata("IRPath0", Variant("c.wav"));
    program.setMetadataDefault("IRPath0", Variant("c.wav"));
    program.setName("Other");
    program.setModel("Other");
    program.storeAsDefaults();

    EXPECT_EQ(0.3f, program.getParameterValue(0));
    EXPECT_EQ(0.0f, program.getParameterDefault(0));
    EXPECT_EQ("a.wav", program.getMetadata("IRPath0").defaultValue.toString().toStdString());
    EXPECT_EQ("Init", program.getName().toStdString());
    EXPECT_EQ("Velto", program.getModel().toStdString());
    EXPECT_TRUE(program.isModified());

    program.resetToDefaults(true);
    EXPECT_EQ(0.0f, program.getParameterValue(0));
    EXPECT_EQ("a.wav", metadataText(program, "IRPath0"));
    EXPECT_FALSE(program.isModified());
}

TEST(ProgramTest, CopiesKeepTheIdentityAndForgetTheModifiedFlag)
{
    Program original = coreProgram();
    original.setReadOnly(true);
    original.setParameter(1, 0.25f);
    // Clone stamps bank "Factory" and version 7 onto a copy that keeps the read-only flag and the
    // changed value.
    const std::unique_ptr<Program> stamped(Program::clone("Factory", 7, original));
    // The original must be modified so that the copy's clear flag proves the flag is dropped.
    ASSERT_TRUE(original.isModified());

    const Program copy(*stamped);
    EXPECT_EQ("Init", copy.getName().toStdString());
    EXPECT_EQ("Velto", copy.getModel().toStdString());
    EXPECT_EQ("Factory", copy.getBank().toStdString());
    EXPECT_EQ(7, copy.getVersion());
    EXPECT_TRUE(copy.isReadOnly());
    EXPECT_FALSE(copy.isModified());
    EXPECT_EQ(0.25f, copy.getParameterValue(1));
    // setParameter changed only the value, so the default is still the 0.56 declared in
    // coreProgram.
    EXPECT_EQ(0.56f, copy.getParameterDefault(1));

    // This constructor takes the source's current values as defaults (0.25 here) and starts
    // writable, with the given bank and version.
    const Program renamed("Second", original, "User", 3);
    EXPECT_EQ("Second", renamed.getName().toStdString());
    EXPECT_FALSE(renamed.isReadOnly());
    EXPECT_FALSE(renamed.isModified());
    EXPECT_EQ(0.25f, renamed.getParameterDefault(1));
    EXPECT_EQ("User", renamed.getBank().toStdString());
    EXPECT_EQ(3, renamed.getVersion());

    Program assigned("x", 0, "y");
    assigned.setModified(true);
    // Assignment replaces everything, including the parameter count (0 becomes 3), and clears the
    // flag set just above.
    assigned = *stamped;
    EXPECT_EQ(3, assigned.getParameterCount());
    EXPECT_EQ("Factory", assigned.getBank().toStdString());
    EXPECT_TRUE(assigned.isReadOnly());
    EXPECT_FALSE(assigned.isModified());
    EXPECT_EQ("a.wav", metadataText(assigned, "IRPath0"));
}

// The source has two parameters and the target three, so parameter 2 keeps 1.0. Only keys the
// target declares are taken: IRPath0 but not Unknown. The name stays the target's.
TEST(ProgramTest, CopyingValuesTakesTheCommonParametersAndTheDeclaredKeys)
{
    Program target = coreProgram();
    Program source("Other", 2, "Other");
    source.setParameter(0, 0.9f);
    source.setParameter(1, 0.56f);
    source.declareMetadata("IRPath0", Variant("new.wav"));
    source.declareMetadata("Unknown", Variant("x"));

    target.copyValuesFrom(source);

    EXPECT_EQ(0.9f, target.getParameterValue(0));
    EXPECT_EQ(0.56f, target.getParameterValue(1));
    EXPECT_EQ(1.0f, target.getParameterValue(2));
    EXPECT_EQ("new.wav", metadataText(target, "IRPath0"));
    EXPECT_FALSE(target.hasMetadata("Unknown"));
    EXPECT_TRUE(target.isModified());
    EXPECT_EQ("Init", target.getName().toStdString());
}

// Parameter count is not compared (1 against 2), and an empty name never equals "Clean".
TEST(ProgramTest, EqualityIsTheNameIgnoringCaseAndTheExactModel)
{
    const Program a("Clean", 1, "Velto");
    EXPECT_TRUE(a == Program("CLEAN", 2, "Velto"));
    EXPECT_TRUE(a != Program("Clean", 1, "velto"));
    EXPECT_TRUE(a != Program("Crunch", 1, "Velto"));
    EXPECT_TRUE(a != Program(String(), 1, "Velto"));
}

//==============================================================================
TEST(ProgramJSONTest, MembersAreWrittenInTheirOrderWithMetadataInMapOrder)
{
    // Model comes before Name, an unset bank is written as null, and values are written with six
    // decimals, except zero, which the expected text shows as 0. Metadata comes in key order.
    EXPECT_EQ("{ \"Model\" : \"Velto\", \"Name\" : \"Init\", "
              "\"Attributes\" : { \"Read Only\" : false, \"Bank\" : null, \"Version\" : 0 }, "
              "\"Parameters\" : [ { \"Mode\" : 0 }, { \"LPF0\" : 0.560000 }, { \"Out\" : 1.000000 } ], "
              "\"Metadata\" : { \"IRPath0\" : \"a.wav\", \"IRPath1\" : \"b.wav\" } }",
              jsonOf(coreProgram()));

    // With no declared parameters the name is "Parameter 0" at 0.5, and a program without metadata
    // has no Metadata member at all.
    Program plain("Half", 1, "Velto");
    plain.setReadOnly(true);
    EXPECT_EQ("{ \"Model\" : \"Velto\", \"Name\" : \"Half\", "
              "\"Attributes\" : { \"Read Only\" : true, \"Bank\" : \"Factory\", \"Version\" : 12 }, "
              "\"Parameters\" : [ { \"Parameter 0\" : 0.500000 } ] }",
              jsonOf(*std::unique_ptr<Program>(Program::clone("Factory", 12, plain))));
}

// Name keeps its slot 0 and Extra its slot 1. The other four members (Model, Attributes,
// Parameters, Metadata) are appended, giving six.
TEST(ProgramJSONTest, MembersAlreadyInTheTargetAreReplacedInPlace)
{
    Variant tree = parsed("{ \"Name\" : \"old\", \"Extra\" : 1 }");
    coreProgram().toJSON(tree);
    const auto& members = tree.getObjectRef();
    ASSERT_EQ(6, members.getCount());
    EXPECT_EQ("Name", Variant::memberAt(members, 0).getName().toStdString());
    EXPECT_EQ("Init", Variant::memberValueAt(members, 0).toString().toStdString());
    EXPECT_EQ("Extra", Variant::memberAt(members, 1).getName().toStdString());
}

TEST(ProgramJSONTest, EachFailureHasItsMessageAndKeepsWhatWasReadBefore)
{
    struct Case
    {
        std::string text;
        std::string message;
        std::string name;
        std::string model;
        bool readOnly;
        float firstValue;
    };
    // The expected states show the read order. Name is validated before Model is applied. Model
    // and Attributes are applied before Parameters is checked. The name is applied only once the
    // parameters are read. Metadata is checked last, so case six already has name "N" and value
    // 1.0.
    const Case cases[] = {
        {"[ 1 ]", "JSON root is not an Object.", "Init", "Velto", false, 0.0f},
        {"{ \"Name\" : 5, \"Model\" : \"M\" }", "Program Name not valid.", "Init", "Velto", false, 0.0f},
        {"{ \"Model\" : \"M\" }", "Program Name not valid.", "Init", "Velto", false, 0.0f},
        {"{ \"Name\" : \"N\", \"Model\" : \"M\", \"Attributes\" : { \"Read Only\" : true } }",
         "Parameters array not valid.", "Init", "M", true, 0.0f},
        {"{ \"Name\" : \"N\", \"Parameters\" : { \"Mode\" : 1 } }", "Parameters array not valid.", "Init", "Velto", false, 0.0f},
        {"{ \"Name\" : \"N\", \"Parameters\" : [ { \"Mode\" : 1 } ], \"Metadata\" : [ ] }",
         "Metadata object not valid.", "N", "Velto", false, 1.0f},
    };
    for (const Case& c : cases)
    {
        Program program = coreProgram();
        program.setModified(true);
        const Result result = program.fromJSON(parsed(c.text));
        EXPECT_FALSE(result.success) << c.text;
        EXPECT_EQ(c.message, result.message.toStdString()) << c.text;
        EXPECT_EQ(c.name, program.getName().toStdString()) << c.text;
        EXPECT_EQ(c.model, program.getModel().toStdString()) << c.text;
        EXPECT_EQ(c.readOnly, program.isReadOnly()) << c.text;
        EXPECT_EQ(c.firstValue, program.getParameterValue(0)) << c.text;
        EXPECT_TRUE(program.isModified()) << c.text;
    }
}

TEST(ProgramJSONTest, AttributesAreReadWithTheirDefaults)
{
    struct Case
    {
        std::string attributes;
        bool readOnly;
        std::string bank;
        int version;
    };
    // A missing or non-object Attributes keeps all three existing values. An empty object resets
    // read-only to false and version to 0 but keeps the bank. Values of the wrong type are treated
    // as absent: 1 is not true, 2 is not a bank name, and 9.5 is not a version.
    const Case cases[] = {
        {"", true, "Before", 4},
        {", \"Attributes\" : 3", true, "Before", 4},
        {", \"Attributes\" : { }", false, "Before", 0},
        {", \"Attributes\" : { \"Read Only\" : true, \"Bank\" : \"B\", \"Version\" : 9 }", true, "B", 9},
        {", \"Attributes\" : { \"Read Only\" : 1, \"Bank\" : 2, \"Version\" : 9.5 }", false, "Before", 0},
    };
    for (const Case& c : cases)
    {
        // The clone gives bank "Before" and version 4. The line after sets read-only, so each case
        // starts from true.
        Program program(*std::unique_ptr<Program>(Program::clone("Before", 4, coreProgram())));
        program.setReadOnly(true);
        const Result result = program.fromJSON(parsed("{ \"Name\" : \"N\", \"Parameters\" : [ ]" + c.attributes + " }"));
        ASSERT_TRUE(result.success) << c.attributes;
        EXPECT_EQ("OK", result.message.toStdString());
        EXPECT_EQ(c.readOnly, program.isReadOnly()) << c.attributes;
        EXPECT_EQ(c.bank, program.getBank().toStdString()) << c.attributes;
        EXPECT_EQ(c.version, program.getVersion()) << c.attributes;
    }
}

TEST(ProgramJSONTest, ParametersReadBecomeValueAndDefaultKeptToTheUnitRange)
{
    Program program = coreProgram();
    // A range far from the unit range, so the test can show that reading a parameter restores
    // unitRange.
    program.setParameterRange(1, {-18.0f, 18.0f, 0, true, true});
    program.setParameter(2, 0.5f);

    // The expected results show which elements are skipped: the bare 7, the empty object, the
    // boolean, the string and the unknown name. Only the first member of an element is used, so
    // Out is ignored beside LPF0. A later element for the same name wins, so Mode ends at 0.25.
    const Result result = program.fromJSON(parsed(
        "{ \"Name\" : \"Read\", \"Parameters\" : [ 7, { }, { \"Mode\" : true }, { \"Mode\" : \"1\" }, "
        "{ \"Nobody\" : 0.5 }, { \"LPF0\" : 1, \"Out\" : 0.1 }, { \"Mode\" : 2.0 }, { \"Mode\" : 0.25 } ] }"));

    ASSERT_TRUE(result.success);
    EXPECT_EQ("Read", program.getName().toStdString());
    EXPECT_EQ(0.25f, program.getParameterValue(0));
    EXPECT_EQ(1.0f, program.getParameterValue(1));
    // The value read becomes the default too: 1.0 replaces the declared 0.56.
    EXPECT_EQ(1.0f, program.getParameterDefault(1));
    EXPECT_TRUE(program.getParameterRange(1) == ParametricComponent::unitRange);
    EXPECT_EQ(0.5f, program.getParameterValue(2)); // not named: left as it was
    EXPECT_EQ(1.0f, program.getParameterDefault(2));
    EXPECT_FALSE(program.isModified());
}

TEST(ProgramJSONTest, HostileValuesAreClampedAndNaNGetsTheDefault)
{
    // Values outside [0, 1] clamp to the nearer end, infinity included. NaN falls back to LPF0's
    // declared default of 0.56.
    const struct { Variant value; float expected; } cases[] = {
        {Variant(2.0), 1.0f},
        {Variant(-1), 0.0f},
        {Variant(1e300), 1.0f},
        {Variant(-1e300), 0.0f},
        {Variant(std::numeric_limits<double>::quiet_NaN()), 0.56f},
        {Variant(std::numeric_limits<double>::infinity()), 1.0f},
        {Variant(0.3), 0.3f},
    };
    for (const auto& c : cases)
    {
        // The tree is built directly because JSON text has no literal for NaN or infinity.
        Variant element(Variant::Type::Object);
        Variant::setMember(element.getObjectRef(), "LPF0", c.value);
        Variant elements(Variant::Type::Array);
        elements.getArrayRef().push(element);
        Variant tree(Variant::Type::Object);
        Variant::setMember(tree.getObjectRef(), "Name", "N");
        Variant::setMember(tree.getObjectRef(), "Parameters", elements);

        Program program = coreProgram();
        ASSERT_TRUE(program.fromJSON(tree).success);
        EXPECT_EQ(c.expected, program.getParameterValue(1)) << c.value.toString();
        // Both value and default receive the clamped result.
        EXPECT_EQ(c.expected, program.getParameterDefault(1)) << c.value.toString();
    }
}

// IRPath1 takes the read text as both value and default. The undeclared Stray is dropped, so the
// map keeps its two keys.
TEST(ProgramJSONTest, MetadataFillsOnlyDeclaredKeys)
{
    Program program = coreProgram();
    ASSERT_TRUE(program.fromJSON(parsed(
        "{ \"Name\" : \"N\", \"Parameters\" : [ ], \"Metadata\" : { \"IRPath1\" : \"new.wav\", \"Stray\" : 1 } }")).success);

    EXPECT_EQ("new.wav", metadataText(program, "IRPath1"));
    EXPECT_EQ("new.wav", program.getMetadata("IRPath1").defaultValue.toString().toStdString());
    EXPECT_EQ("a.wav", metadataText(program, "IRPath0"));
    EXPECT_FALSE(program.hasMetadata("Stray"));
    EXPECT_EQ(2, program.getMetadataMap().size());
}

TEST(ProgramJSONTest, WrittenProgramsReadBackToTheSameText)
{
    Program original = coreProgram();
    original.setParameter(1, 0.125f);
    // Quotes and a backslash force escaping on write, and the round trip must undo it exactly.
    original.setMetadata("IRPath1", Variant("${documents}/IR/\"quoted\" \\ name.wav"));
    const std::string text = jsonOf(original);

    Program read = coreProgram();
    ASSERT_TRUE(read.fromJSON(parsed(text)).success);
    EXPECT_EQ(text, jsonOf(read));
}

TEST(ProgramJSONTest, AProgramBuiltFromATreeDeclaresWhatItFinds)
{
    // Building from a tree declares what it finds. A non-object element still makes a parameter,
    // named "Parameter 1" at 0.5. Out 5 is clamped to 1.0. The undeclared metadata key Free is
    // declared and reads as the text "2".
    const Program program(parsed(
        "{ \"Model\" : \"Velto\", \"Name\" : \"Tree\", \"Attributes\" : { \"Read Only\" : true, \"Version\" : 3 }, "
        "\"Parameters\" : [ { \"Mode\" : 0.25 }, \"skipped\", { \"Out\" : 5 } ], "
        "\"Metadata\" : { \"IRPath0\" : \"a.wav\", \"Free\" : 2 } }"));

    EXPECT_EQ("Tree", program.getName().toStdString());
    EXPECT_EQ("Velto", program.getModel().toStdString());
    EXPECT_TRUE(program.isReadOnly());
    EXPECT_TRUE(program.getBank().isNull());
    EXPECT_EQ(3, program.getVersion());
    EXPECT_FALSE(program.isModified());
    ASSERT_EQ(3, program.getParameterCount());
    EXPECT_EQ("Mode", program.getParameter(0)->name.toStdString());
    EXPECT_EQ(0.25f, program.getParameterValue(0));
    EXPECT_EQ("Parameter 1", program.getParameter(1)->name.toStdString());
    EXPECT_EQ(0.5f, program.getParameterValue(1));
    EXPECT_EQ(1.0f, program.getParameterValue(2));
    EXPECT_EQ("a.wav", metadataText(program, "IRPath0"));
    EXPECT_EQ("2", metadataText(program, "Free"));

    // A non-object root, a missing Parameters or a missing Name each give a program named "Error",
    // with no parameters, an empty model and a null bank.
    for (const char* text : {"[ ]", "{ \"Name\" : \"N\" }", "{ \"Parameters\" : [ ] }"})
    {
        const Program error(parsed(text));
        EXPECT_EQ("Error", error.getName().toStdString()) << text;
        EXPECT_EQ(0, error.getParameterCount()) << text;
        EXPECT_EQ("", error.getModel().toStdString()) << text;
        EXPECT_TRUE(error.getBank().isNull()) << text;
    }
}
