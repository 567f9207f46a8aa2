/*
 * Tests ProgramBank, a named list of programs built from a template program, with a default index,
 * a version, a read-only flag and metadata. The helpers build banks from a template with two
 * declared parameters and one metadata key, and write or parse JSON text, so most checks compare
 * bank text or program names. When a bank is read, each program starts as a copy of the template
 * and takes the bank's name and version. The failure cases check that a text failing any check
 * leaves the programs and default index unchanged.
 */
#include "framework/programs/ProgramBank.h"

#include "support/FileBytes.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
    /** An application with two parameters and a short name. */
    struct SmallApplication : ApplicationDescriptor
    {
        // The two parameters match the two that templateProgram declares; version 2020 becomes the
        // bank's and each program's version.
        SmallApplication()
        {
            setShortName("Velto");
            setParameterCount(2);
            setVersion(2020);
        }
    };

    Program templateProgram()
    {
        Program program("Default", 2, "Velto");
        program.declareParameter(0, "Gain", ParametricComponent::unitRange, 0.5f);
        program.declareParameter(1, "Mix", ParametricComponent::unitRange, 0.25f);
        // IRPath0 is the only declared metadata key; reading keeps values for it and drops keys
        // that are not declared.
        program.declareMetadata("IRPath0", Variant("default.wav"));
        return program;
    }

    Variant parsed(const std::string& text)
    {
        Variant tree;
        const Result result = JSON::parse(String(text), tree);
        // Only the first 200 characters of a failing text are printed, which keeps the output
        // short for the huge bank.
        EXPECT_TRUE(result.success) << text.substr(0, 200);
        return tree;
    }

    std::string jsonOf(const JSON::Convertible& object)
    {
        Variant tree(Variant::Type::Object);
        object.toJSON(tree);
        return JSON::write(tree).toStdString();
    }

    std::vector<std::string> programNames(const ProgramBank& bank)
    {
        std::vector<std::string> names;
        for (int i = 0; i < bank.getProgramCount(); ++i)
            names.push_back(bank.getProgram(i)->getName().toStdString());
        return names;
    }

    /** A bank holding programs of the given names, the first one the default. */
    ProgramBank bankOf(const ApplicationDescriptor& application, const std::vector<std::string>& names)
    {
        // The constructor adds one program from the template; it is removed so the bank holds only
        // the given names.
        ProgramBank bank("User", templateProgram(), &application);
        bank.removeAllPrograms();
        for (const std::string& name : names)
            bank.addProgram(Program(String(name), templateProgram()), false);
        return bank;
    }

    std::string bankText(const std::string& programs, const std::string& rest = "")
    {
        // Wraps program texts in a bank named Read; rest is spliced in after the Programs array,
        // still inside the object.
        return "{ \"Name\" : \"Read\", \"Application\" : { \"Name\" : \"Velto\" }, \"Programs\" : [ " + programs + " ]" + rest + " }";
    }

    std::string programText(const std::string& name, double gain = 0.5)
    {
        // std::to_string prints six decimals, so 0.5 becomes 0.500000.
        return "{ \"Name\" : \"" + name + "\", \"Parameters\" : [ { \"Gain\" : " + std::to_string(gain) + " } ] }";
    }
}

TEST(ProgramBankTest, ANewBankHoldsOneDefaultProgramStampedWithItsNameAndVersion)
{
    ApplicationDescriptor application;
    application.setShortName("Velto");
    application.setParameterCount(21);
    application.setVersion(2020);

    // Built from the application alone, without a template program.
    const ProgramBank bank("Factory", &application);

    EXPECT_EQ("Factory", bank.getName().toStdString());
    EXPECT_EQ(2020, bank.getVersion());
    ASSERT_EQ(1, bank.getProgramCount());
    const Program& program = *bank.getProgram(0);
    EXPECT_EQ("Default", program.getName().toStdString());
    EXPECT_EQ("Velto", program.getModel().toStdString());
    EXPECT_EQ("Factory", program.getBank().toStdString());
    EXPECT_EQ(2020, program.getVersion());
    ASSERT_EQ(21, program.getParameterCount());
    // The last of 21 parameters, at its default of 0.5.
    EXPECT_EQ(0.5f, program.getParameterValue(20));
    // The template itself carries no bank name; only the copies held in the bank are stamped with
    // it.
    EXPECT_TRUE(bank.getTemplateProgram().getBank().isNull());
    EXPECT_EQ(&program, bank.getDefaultProgram());
}

TEST(ProgramBankTest, MembersAreWrittenInTheirOrder)
{
    const SmallApplication application;
    ProgramBank bank("User", templateProgram(), &application);
    bank.setReadOnly(true);

    // The member order is fixed: bank Name, Application, Attributes, Programs and Default Program,
    // and within each program Model, Name, Attributes, Parameters and Metadata.
    EXPECT_EQ("{ \"Name\" : \"User\", "
              "\"Application\" : { \"Name\" : \"Velto\", \"Vendor\" : \"Brask Amps\", \"Version\" : \"2.0.2\" }, "
              "\"Attributes\" : { \"Read Only\" : true, \"Version\" : 2020 }, "
              "\"Programs\" : [ { \"Model\" : \"Velto\", \"Name\" : \"Default\", "
              "\"Attributes\" : { \"Read Only\" : false, \"Bank\" : \"User\", \"Version\" : 2020 }, "
              "\"Parameters\" : [ { \"Gain\" : 0.500000 }, { \"Mix\" : 0.250000 } ], "
              "\"Metadata\" : { \"IRPath0\" : \"default.wav\" } } ], "
              "\"Default Program\" : 0 }",
              jsonOf(bank));
}

TEST(ProgramBankTest, EachFailureHasItsMessageAndLeavesTheProgramsAlone)
{
    struct Case
    {
        std::string text;
        std::string message;
        bool readOnlyAfter;
    };
    // readOnlyAfter is true only where Attributes were applied before Programs failed; the checks
    // on the program list and the default index fail without applying the read-only flag.
    const Case cases[] = {
        {"[ ]", "JSON root is not an Object.", false},
        {"{ \"Name\" : 5 }", "Program Bank Name not valid.", false},
        {"{ \"Name\" : \"B\", \"Application\" : \"Velto\" }", "Application object not present.", false},
        {"{ \"Name\" : \"B\", \"Application\" : { \"Vendor\" : \"Brask Amps\" } }", "Application name not valid.", false},
        {"{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"velto\" } }", "Application name doesn't match.", false},
        {"{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"Other\" } }", "Application name doesn't match.", false},
        {"{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"Velto\" }, \"Attributes\" : { \"Read Only\" : true } }",
         "Programs not found.", true},
        {"{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"Velto\" }, \"Attributes\" : { \"Read Only\" : true }, \"Programs\" : { } }",
         "Programs not found.", true},
        // Texts that would leave the bank without a valid default program change nothing.
        {bankText("", ", \"Attributes\" : { \"Read Only\" : true }"), "Programs list is empty.", false},
        {bankText("1, { \"Name\" : 2, \"Parameters\" : [ ] }, { \"Name\" : \"x\" }"), "Programs list is empty.", false},
        {bankText(programText("A"), ", \"Attributes\" : { \"Read Only\" : true }, \"Default Program\" : 1"),
         "Default Program not valid.", false},
        {bankText(programText("A"), ", \"Default Program\" : 99"), "Default Program not valid.", false},
        {bankText(programText("A"), ", \"Default Program\" : -1"), "Default Program not valid.", false},
    };

    const SmallApplication application;
    for (const Case& c : cases)
    {
        ProgramBank bank = bankOf(application, {"One", "Two"});
        // Default 1 makes any reset of the index visible when the texts are compared.
        bank.setDefaultProgramIndex(1);
        const std::string before = jsonOf(bank);

        const Result result = bank.fromJSON(parsed(c.text));

        EXPECT_FALSE(result.success) << c.text;
        EXPECT_EQ(c.message, result.message.toStdString()) << c.text;
        EXPECT_EQ(c.readOnlyAfter, bank.isReadOnly()) << c.text;
        // Clears the flag before comparing, so the comparison checks only names, programs and the
        // default index against the text taken before.
        bank.setReadOnly(false);
        EXPECT_EQ(before, jsonOf(bank)) << c.text;
    }
}

TEST(ProgramBankTest, BankTextsReadWithTheirDefaults)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> names;
        int version;
        int defaultIndex;
    };
    // Ten program texts, P0 to P9, for the default-index case.
    const std::string ten = [] {
        std::string programs = programText("P0");
        for (int i = 1; i < 10; ++i)
            programs += ", " + programText("P" + std::to_string(i));
        return programs;
    }();
    // In order: the version defaults to 0; a numeric version is read; a string version is ignored;
    // entries without a name, or whose Parameters is not an array, are skipped, and Default
    // Program 1 counts among the kept B and C; names differing only in case are both kept; a
    // fractional default of 2.5 falls back to 0; default 5 of ten is kept.
    const Case cases[] = {
        {bankText(programText("A")), {"A"}, 0, 0},
        {bankText(programText("A"), ", \"Attributes\" : { \"Version\" : 7 }"), {"A"}, 7, 0},
        {bankText(programText("A"), ", \"Attributes\" : { \"Version\" : \"7\" }"), {"A"}, 0, 0},
        {bankText("3, { \"Parameters\" : [ ] }, { \"Name\" : \"NoArray\", \"Parameters\" : 1 }, " + programText("B") + ", "
                  + programText("C"), ", \"Default Program\" : 1"),
         {"B", "C"}, 0, 1},
        {bankText(programText("Same") + ", " + programText("same")), {"Same", "same"}, 0, 0},
        {bankText(programText("A") + ", " + programText("B") + ", " + programText("C"), ", \"Default Program\" : 2.5"),
         {"A", "B", "C"}, 0, 0},
        {bankText(ten, ", \"Default Program\" : 5"), {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}, 0, 5},
    };

    const SmallApplication application;
    for (const Case& c : cases)
    {
        // Old is replaced by the programs that are read.
        ProgramBank bank = bankOf(application, {"Old"});
        const Result result = bank.fromJSON(parsed(c.text));

        ASSERT_TRUE(result.success) << c.text << ": " << result.message.toStdString();
        EXPECT_EQ("Read", bank.getName().toStdString());
        EXPECT_EQ(c.names, programNames(bank)) << c.text;
        EXPECT_EQ(c.version, bank.getVersion()) << c.text;
        EXPECT_EQ(c.defaultIndex, bank.getDefaultProgramIndex()) << c.text;
        for (int i = 0; i < bank.getProgramCount(); ++i)
        {
            // Every program is stamped with the bank's name and version, whatever its own text
            // said.
            EXPECT_EQ("Read", bank.getProgram(i)->getBank().toStdString());
            EXPECT_EQ(c.version, bank.getProgram(i)->getVersion());
        }
    }
}

TEST(ProgramBankTest, ProgramsReadStartFromTheTemplate)
{
    const SmallApplication application;
    ProgramBank bank = bankOf(application, {"Old"});

    // The program text names another bank and version 3, lists Mix before Gain with values out of
    // range, and carries an undeclared metadata key.
    ASSERT_TRUE(bank.fromJSON(parsed(bankText(
        "{ \"Name\" : \"A\", \"Attributes\" : { \"Bank\" : \"Elsewhere\", \"Version\" : 3, \"Read Only\" : true }, "
        "\"Parameters\" : [ { \"Mix\" : 2.0 }, { \"Gain\" : -1 } ], \"Metadata\" : { \"IRPath0\" : \"a.wav\", \"Stray\" : 1 } }"))).success);

    const Program& program = *bank.getProgram(0);
    EXPECT_EQ("Velto", program.getModel().toStdString());
    // Read Only from the program's own text is kept.
    EXPECT_TRUE(program.isReadOnly());
    EXPECT_EQ("Read", program.getBank().toStdString());
    // The bank's version, 0 because the bank text has none, overrides the program's 3.
    EXPECT_EQ(0, program.getVersion());
    // Gain -1 is clamped to 0 and Mix 2.0 to 1; parameters are matched by name, not by position.
    EXPECT_EQ(0.0f, program.getParameterValue(0));
    EXPECT_EQ(1.0f, program.getParameterValue(1));
    EXPECT_EQ("a.wav", program.getMetadataValue("IRPath0").toString().toStdString());
    // Stray was never declared on the template, so it is dropped.
    EXPECT_FALSE(program.hasMetadata("Stray"));
}

TEST(ProgramBankTest, WrittenBanksReadBackToTheSameText)
{
    const SmallApplication application;
    ProgramBank original = bankOf(application, {"One", "Two", "Three"});
    original.setVersion(12);
    original.setDefaultProgramIndex(2);
    original.getProgram(1)->setParameter(0, 0.125f);
    original.getProgram(1)->setMetadata("IRPath0", Variant("${documents}/IR/Cab.wav"));
    // Version 12, default 2 and a changed gain and metadata on program 1 must all survive a write
    // and a read unchanged.
    const std::string text = jsonOf(original);

    ProgramBank read("Other", templateProgram(), &application);
    ASSERT_TRUE(read.fromJSON(parsed(text)).success);
    EXPECT_EQ(text, jsonOf(read));
}

// Raw control characters in a name made Python's json, jq and every strict parser refuse the file.
TEST(ProgramBankTest, ControlCharactersInNamesAndMetadataReadBackEverywhere)
{
    std::string controls;
    // Collects the bytes 1 through 31, then 0x7f.
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    controls += '\x7f';

    const SmallApplication application;
    ProgramBank original = bankOf(application, {"A" + controls, controls + "B"});
    original.setName(String("Bank" + controls));
    original.getProgram(1)->setMetadata("IRPath0", Variant(String("path" + controls)));
    const std::string text = jsonOf(original);
    // No byte below 0x20 may appear in the written text, so control characters must be written
    // escaped.
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));

    ProgramBank read("Other", templateProgram(), &application);
    ASSERT_TRUE(read.fromJSON(parsed(text)).success);
    EXPECT_EQ("Bank" + controls, read.getName().toStdString());
    EXPECT_EQ((std::vector<std::string> {"A" + controls, controls + "B"}), programNames(read));
    EXPECT_EQ("path" + controls, read.getProgram(1)->getMetadataValue("IRPath0").getString().toStdString());
    // The read bank writes the same text again, escapes included.
    EXPECT_EQ(text, jsonOf(read));

    // Files written before, with the characters raw, still read.
    ASSERT_TRUE(read.fromJSON(parsed(bankText(programText("Old" + controls)))).success);
    EXPECT_EQ((std::vector<std::string> {"Old" + controls}), programNames(read));

    // Python's reader is strict and must find the same texts.
    TemporaryFolder folder;
    writeFileBytes(folder / "bank.json", text);
    writeFileBytes(folder / "check.py",
                   "import json, sys\n"
                   "c = ''.join(map(chr, list(range(1, 32)) + [127]))\n"
                   "bank = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                   "assert bank['Name'] == 'Bank' + c\n"
                   "assert [p['Name'] for p in bank['Programs']] == ['A' + c, c + 'B']\n"
                   "assert bank['Programs'][1]['Metadata']['IRPath0'] == 'path' + c\n");
    // Runs python3 on the written file; an exit status of 0 means every assertion in the script
    // held.
    const std::string command = "/usr/bin/python3 " + (folder / "check.py") + " " + (folder / "bank.json");
    EXPECT_EQ(0, std::system(command.c_str())) << text;
}

TEST(ProgramBankTest, AHugeBankReadsWithoutTrouble)
{
    // 10000 programs: P0 has gain 0.1, and from P1 on each index divisible by 3 gets 2.0 and the
    // rest get -1.0.
    std::string programs = programText("P0", 0.1);
    for (int i = 1; i < 10000; ++i)
        programs += ", " + programText("P" + std::to_string(i), i % 3 == 0 ? 2.0 : -1.0);

    const SmallApplication application;
    ProgramBank bank = bankOf(application, {"Old"});
    // Default 9999 is the last program.
    ASSERT_TRUE(bank.fromJSON(parsed(bankText(programs, ", \"Default Program\" : 9999"))).success);

    EXPECT_EQ(10000, bank.getProgramCount());
    EXPECT_EQ("P9999", bank.getDefaultProgram()->getName().toStdString());
    // 9999 = 3 * 3333, so its gain is 2.0, clamped to 1.
    EXPECT_EQ(1.0f, bank.getProgram(9999)->getParameterValue(0));
    // 9998 leaves a remainder of 2 when divided by 3, so its gain is -1.0, clamped to 0.
    EXPECT_EQ(0.0f, bank.getProgram(9998)->getParameterValue(0));
}

TEST(ProgramBankTest, AddingAProgramOfAPresentNameReplacesItInPlace)
{
    const SmallApplication application;
    ProgramBank bank = bankOf(application, {"One", "Two", "Three"});

    // TWO matches Two without regard to case.
    Program replacement("TWO", templateProgram());
    replacement.setParameter(0, 0.9f);
    bank.addProgram(replacement, true);

    // The replacement takes Two's place at index 1 and brings its own spelling of the name.
    EXPECT_EQ((std::vector<std::string> {"One", "TWO", "Three"}), programNames(bank));
    // true made the replacing program the default.
    EXPECT_EQ(1, bank.getDefaultProgramIndex());
    EXPECT_EQ(0.9f, bank.getProgram(1)->getParameterValue(0));
    // The replacement is stamped with the bank name User.
    EXPECT_EQ("User", bank.getProgram(1)->getBank().toStdString());

    // Adding Three again with false replaces it in place, so the count stays at three.
    bank.addProgram(*bank.getProgram(2), false);
    bank.addProgram(Program("Four", templateProgram()), true);
    EXPECT_EQ((std::vector<std::string> {"One", "TWO", "Three", "Four"}), programNames(bank));
    // Four is appended at index 3 and, added with true, becomes the default.
    EXPECT_EQ(3, bank.getDefaultProgramIndex());

    EXPECT_EQ(2, bank.indexOfProgram("three"));
    EXPECT_EQ(-1, bank.indexOfProgram(String()));
    EXPECT_FALSE(bank.hasProgramNamed(String()));
    EXPECT_TRUE(bank.hasProgramNamed("FOUR"));
}

TEST(ProgramBankTest, RemovingProgramsKeepsTheDefaultIndexOnAProgram)
{
    const SmallApplication application;
    // Each case is {default, removed, expected default} on A to E: removing a program before the
    // default shifts it down (3,1 to 2; 4,0 to 3), removing the default keeps its index (1,1 to 1,
    // now C) unless it was the last (4,4 to 3), and removing one after it changes nothing (0,2 to
    // 0).
    const struct { int defaultIndex; int removed; int defaultAfter; } cases[] = {
        {3, 1, 2}, {1, 1, 1}, {0, 2, 0}, {4, 4, 3}, {4, 0, 3},
    };
    for (const auto& c : cases)
    {
        ProgramBank bank = bankOf(application, {"A", "B", "C", "D", "E"});
        bank.setDefaultProgramIndex(c.defaultIndex);
        bank.removeProgram(c.removed);
        EXPECT_EQ(c.defaultAfter, bank.getDefaultProgramIndex()) << c.defaultIndex << " " << c.removed;
    }

    ProgramBank bank = bankOf(application, {"A", "B", "C"});
    bank.setDefaultProgramIndex(1);
    // Removes B and sets the default to 0, unlike removeProgram(1) above, which kept index 1.
    bank.removeDefaultProgram();
    EXPECT_EQ((std::vector<std::string> {"A", "C"}), programNames(bank));
    EXPECT_EQ(0, bank.getDefaultProgramIndex());
    // Removes A, which leaves C at index 0.
    bank.removeDefaultProgram();
    EXPECT_EQ(0, bank.getDefaultProgramIndex());
    // Index 5 is out of range, so there is no default program and the next removeDefaultProgram
    // removes nothing.
    bank.setDefaultProgramIndex(5);
    EXPECT_EQ(nullptr, bank.getDefaultProgram());
    bank.removeDefaultProgram();
    EXPECT_EQ((std::vector<std::string> {"C"}), programNames(bank));

    bank.removeAllPrograms();
    // removeAllPrograms can leave a bank with no programs at all.
    EXPECT_EQ(0, bank.getProgramCount());
    bank.clear();
    // clear restores one program from the template, named Default and stamped with the bank name.
    EXPECT_EQ((std::vector<std::string> {"Default"}), programNames(bank));
    EXPECT_EQ("User", bank.getProgram(0)->getBank().toStdString());
}

TEST(ProgramBankTest, NameAndVersionFollowIntoEveryProgramUnlessReadOnly)
{
    const SmallApplication application;
    ProgramBank bank = bankOf(application, {"A", "B"});

    // The new name and version are copied into every program.
    bank.setName("Live");
    bank.setVersion(3);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ("Live", bank.getProgram(i)->getBank().toStdString());
        EXPECT_EQ(3, bank.getProgram(i)->getVersion());
    }

    // While the bank is read-only, setName and setVersion change neither the bank nor its
    // programs.
    bank.setReadOnly(true);
    bank.setName("Other");
    bank.setVersion(4);
    EXPECT_EQ("Live", bank.getName().toStdString());
    EXPECT_EQ(3, bank.getVersion());
    EXPECT_EQ("Live", bank.getProgram(1)->getBank().toStdString());
}

TEST(ProgramBankTest, CopiesCloneTheProgramsAndTheMetadata)
{
    const SmallApplication application;
    ProgramBank original = bankOf(application, {"A", "B"});
    original.setDefaultProgramIndex(1);
    original.setMetadata("Folder", Variant("/banks"));

    // Both copy construction and assignment are checked for a deep copy.
    ProgramBank copy(original);
    ProgramBank assigned("Other", &application);
    assigned = original;

    for (ProgramBank* target : {&copy, &assigned})
    {
        EXPECT_EQ(jsonOf(original), jsonOf(*target));
        // Different Program objects, so the programs are cloned, not shared.
        EXPECT_NE(original.getProgram(0), target->getProgram(0));
        EXPECT_EQ("/banks", target->getMetadata("Folder").toString().toStdString());
        EXPECT_TRUE(*target == original);
    }
    // Removing metadata from the original does not reach the copy.
    original.removeMetadata("Folder");
    EXPECT_FALSE(original.hasMetadata("Folder"));
    EXPECT_TRUE(copy.hasMetadata("Folder"));
    // == compares bank names without regard to case: a bank with other programs still equals the
    // original, while Users differs.
    EXPECT_TRUE(ProgramBank("user", &application) == original);
    EXPECT_TRUE(ProgramBank("Users", &application) != original);
}

TEST(ProgramBankTest, SortingAndResettingWorkOnEveryProgram)
{
    const SmallApplication application;
    ProgramBank bank = bankOf(application, {"b", "C", "a"});
    // b is at index 0 now and at index 1 after sorting, where the reset is checked.
    bank.getProgram(0)->setParameter(0, 0.9f);

    // Sorting ignores case, which gives a, b, C.
    bank.sortPrograms();
    EXPECT_EQ((std::vector<std::string> {"a", "b", "C"}), programNames(bank));

    bank.resetAllPrograms();
    EXPECT_EQ(0.5f, bank.getProgram(1)->getParameterValue(0));
    // Resetting also clears the modified flag.
    EXPECT_FALSE(bank.getProgram(1)->isModified());

    const auto& comparator = ProgramBank::ProgramComparator::getInstance();
    Program* a = bank.getProgram(0);
    Program* c = bank.getProgram(2);
    // A program named A with no parameters and an empty model, used only for its name.
    Program upper("A", 0, "");
    Program* upperA = &upper;
    // compare returns -1, 0 or 1 by name without regard to case, so a and A compare equal.
    EXPECT_EQ(-1, comparator.compare(a, c));
    EXPECT_EQ(1, comparator.compare(c, a));
    EXPECT_EQ(0, comparator.compare(a, upperA));
    EXPECT_TRUE(comparator.equals(a, upperA));
    EXPECT_FALSE(comparator.equals(a, c));
}
