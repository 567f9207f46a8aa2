/*
 * Checks the bank compiled into VeltoDefaultBank. Its text is parsed as JSON and checked three
 * ways: first in outline, then value by value against a table of ten programs, and finally the
 * path of the file the bank is kept in. Each test builds the text from getBuiltInText and
 * getBuiltInLength, so nothing relies on a terminating zero byte.
 */
#include "engine/VeltoDefaultBank.h"
#include "foundation/data/JSON.h"

#include <gtest/gtest.h>

#include <string>

TEST (VeltoDefaultBankTest, BuiltInTextIsTheTenProgramBank)
{
    const std::string text (VeltoDefaultBank::getBuiltInText(), static_cast<size_t> (VeltoDefaultBank::getBuiltInLength()));
    Variant bank;
    // ASSERT rather than EXPECT, because a failed parse would leave bank empty and make every
    // later lookup meaningless.
    ASSERT_TRUE (JSON::parse (String (text), bank).success);
    EXPECT_EQ (bank.getMember ("Application").getMember ("Name").getString().toStdString(), "Velto");
    // The index is zero-based, so the default is the sixth program, whose name is checked just
    // below.
    EXPECT_EQ (bank.getMember ("Default Program").getInt(), 5);

    const Variant& programs = bank.getMember ("Programs");
    ASSERT_EQ (programs.getArrayRef().getCount(), 10);
    EXPECT_EQ (programs.getElement (5).getMember ("Name").getString().toStdString(), "441 Modern");
    // The prefix ends with a space because each IR file name follows the folder and cabinet words
    // directly.
    const std::string folder = "${documents}/Marlo/Brask/Tarvel plug-in bundle/IRs/QEV 4x12 V30 ";
    for (int i = 0; i < 10; ++i)
    {
        const Variant& program = programs.getElement (i);
        // Every program must list all 21 parameters; streaming i names the failing program index
        // in the message.
        EXPECT_EQ (program.getMember ("Parameters").getArrayRef().getCount(), 21) << i;
        for (const char* key : { "IRPath0", "IRPath1" })
            EXPECT_EQ (program.getMember ("Metadata").getMember (key).getString().toStdString().rfind (folder, 0), 0u) << i;
    }
}

// Every member of the built-in bank, against the product's table of its ten programs.
TEST (VeltoDefaultBankTest, EveryValueOfTheTenProgramsIsTheTable)
{
    // Order matters because the Parameters array is checked by position: eight slots for channel
    // 0, eight for channel 1, then five shared ones.
    const char* const parameterNames[21] = {
        "In Level0", "HPF0", "LPF0", "Resonance0", "Delay0", "Panning0", "Phase0", "Solo0",
        "In Level1", "HPF1", "LPF1", "Resonance1", "Delay1", "Panning1", "Phase1", "Solo1",
        "Input level", "Balance", "Room Level", "Output level", "Mode",
    };
    // One row per program, holding only the columns that differ between programs; every other
    // parameter is fixed in the values array built for each row.
    struct ProgramRow
    {
        const char* name;
        double hpf0, lpf0, resonance0, hpf1, lpf1, resonance1, delay1, balance, roomLevel;
        const char* path0;
        const char* path1;
    };
    // These are bare file names; each is joined to the folder prefix before comparing, as in
    // folder + sm57Off.
    const char* const sm57Off = "JOL SM57 Off axis 2.wav";
    const char* const sm57Center = "JOL SM57 Center.wav";
    const char* const u441Off = "JEP 441U Off axis.wav";
    const char* const u441Center = "JEP 441U Center.wav";
    const char* const md421Center = "JEP MD421W Center.wav";
    const char* const md421Angled = "JEP MD421W 45 deg.wav";
    // Rows are in bank order, so row p must match Programs element p. Fractions such as 0.283333
    // are written to six places and compared within 1e-9, so the bank must hold the same rounded
    // figures.
    const ProgramRow table[10] = {
        { "57 Pure",        0,        1,        0,        0,    1,        0,        0,        0,        0,        sm57Off,    sm57Center },
        { "57 Smooth",      0,        0.56,     0,        0,    1,        0,        0,        0.25,     0,        sm57Off,    u441Off },
        { "57 Pair",        0,        1,        0,        0,    1,        0,        0,        0.5,      0,        sm57Center, sm57Off },
        { "57 Phase Shift", 0,        0,        0.096667, 0,    0.283333, 0.05,     0.02,     0.296667, 0,        sm57Center, sm57Off },
        { "441 Bright",     0,        0.25,     0,        0,    0.25,     0,        0,        0.346667, 0,        u441Off,    sm57Center },
        { "441 Modern",     0,        0,        0.4,      0,    0,        0.403333, 0,        0.496667, 0,        u441Center, sm57Off },
        { "German Pair",    0,        1,        0,        0,    1,        0,        0,        0.5,      0,        md421Center, u441Center },
        { "Angled Classic", 0,        0.313333, 0,        0,    0.373333, 0,        0,        0.333333, 0,        sm57Center, md421Angled },
        { "Angled Round",   0.166667, 0.44,     0,        0.14, 0.5,      0.2,      0,        0.603333, 0,        sm57Center, md421Angled },
        { "Roomy",          0.18,     1,        0.2,      0.21, 0.283333, 0.25,     0.016667, 0.3,      0.046667, sm57Off,    md421Center },
    };
    const std::string folder = "${documents}/Marlo/Brask/Tarvel plug-in bundle/IRs/QEV 4x12 V30 ";

    const std::string text (VeltoDefaultBank::getBuiltInText(), static_cast<size_t> (VeltoDefaultBank::getBuiltInLength()));
    Variant bank;
    ASSERT_TRUE (JSON::parse (String (text), bank).success);
    EXPECT_EQ (bank.getMember ("Name").getString().toStdString(), "Default");
    const Variant& application = bank.getMember ("Application");
    EXPECT_EQ (application.getMember ("Name").getString().toStdString(), "Velto");
    EXPECT_EQ (application.getMember ("Vendor").getString().toStdString(), "Marlo Tones");
    EXPECT_EQ (application.getMember ("Version").getString().toStdString(), "2.0.0");
    // The type is checked first, so the member must be a boolean and not just any value whose
    // getBool reads false.
    EXPECT_TRUE (bank.getMember ("Attributes").getMember ("Read Only").isBool());
    EXPECT_FALSE (bank.getMember ("Attributes").getMember ("Read Only").getBool());
    EXPECT_EQ (bank.getMember ("Default Program").getInt(), 5);

    const Variant& programs = bank.getMember ("Programs");
    ASSERT_EQ (programs.getArrayRef().getCount(), 10);
    for (int p = 0; p < 10; ++p)
    {
        const ProgramRow& row = table[p];
        const Variant& program = programs.getElement (p);
        EXPECT_EQ (program.getMember ("Model").getString().toStdString(), "Velto") << p;
        EXPECT_EQ (program.getMember ("Name").getString().toStdString(), row.name) << p;
        EXPECT_FALSE (program.getMember ("Attributes").getMember ("Read Only").getBool()) << row.name;
        EXPECT_EQ (program.getMember ("Attributes").getMember ("Bank").getString().toStdString(), "Default") << row.name;
        // Exactly two metadata members, so no key beyond the two IR paths may appear.
        EXPECT_EQ (program.getMember ("Metadata").getObjectRef().getCount(), 2) << row.name;
        EXPECT_EQ (program.getMember ("Metadata").getMember ("IRPath0").getString().toStdString(), folder + row.path0) << row.name;
        EXPECT_EQ (program.getMember ("Metadata").getMember ("IRPath1").getString().toStdString(), folder + row.path1) << row.name;

        // Shared by all ten, then the program's own columns.
        const double values[21] = {
            0.5, row.hpf0, row.lpf0, row.resonance0, 0, 0, 0, 0,
            0.5, row.hpf1, row.lpf1, row.resonance1, row.delay1, 1, 0, 0,
            0.5, row.balance, row.roomLevel, 0.5, 0,
        };
        const Variant& parameters = program.getMember ("Parameters");
        // ASSERT, because the loop below reads 21 elements and parameterNames has exactly 21
        // entries.
        ASSERT_EQ (parameters.getArrayRef().getCount(), 21) << row.name;
        for (int i = 0; i < 21; ++i)
        {
            // Each parameter is an object with a single member: the parameter name as key and its
            // value.
            const Array<NamedVariant>& member = parameters.getElement (i).getObjectRef();
            ASSERT_EQ (member.getCount(), 1) << row.name << " " << i;
            EXPECT_EQ (Variant::memberAt (member, 0).getName().toStdString(), parameterNames[i]) << row.name << " " << i;
            const Variant& value = Variant::memberValueAt (member, 0);
            // A whole value such as 0 or 1 may be held as an int, so it is widened to double
            // before comparing; the type check below still fails for strings or other kinds.
            const double number = value.isInt() ? value.getInt() : value.getDouble();
            EXPECT_TRUE (value.isInt() || value.isDouble()) << row.name << " " << parameterNames[i];
            // The 1e-9 tolerance lets a figure such as 0.283333 parsed from text match the table
            // literal despite floating-point rounding.
            EXPECT_NEAR (number, values[i], 1.0e-9) << row.name << " " << parameterNames[i];
        }
    }
}

// The path keeps the ${documents} placeholder unexpanded, and the bank sits in a Banks folder
// beside the IRs folder used by the metadata paths.
TEST (VeltoDefaultBankTest, FileLivesInTheDocumentsFolder)
{
    EXPECT_EQ (VeltoDefaultBank::getFilePath().toStdString(),
               "${documents}/Marlo/Brask/Tarvel plug-in bundle/Banks/Velto Default.json");
}
