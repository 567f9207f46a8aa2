/*
 * Tests ProgramBankAggregator as a list of banks that are unique by name without regard to case,
 * with one default index. Banks are added as copies, with a flag that makes the added bank the
 * default. fromJSON reads a Program Banks array and a Default Program Bank index, skipping entries
 * that do not read as banks for the application. When the root or the array is missing, it fails
 * and keeps the current banks.
 */
#include "framework/programs/ProgramBankAggregator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    struct SmallApplication : ApplicationDescriptor
    {
        SmallApplication()
        {
            setShortName("Velto");
            setParameterCount(1);
        }
    };

    std::vector<std::string> bankNames(ProgramBankAggregator& aggregator)
    {
        std::vector<std::string> names;
        for (int i = 0; i < aggregator.getBankCount(); ++i)
            names.push_back(aggregator.getBank(i)->getName().toStdString());
        return names;
    }

    std::string bankText(const std::string& name, const std::string& application = "Velto")
    {
        // Bank text with a single program P, naming the given application.
        return "{ \"Name\" : \"" + name + "\", \"Application\" : { \"Name\" : \"" + application + "\" }, "
               "\"Programs\" : [ { \"Name\" : \"P\", \"Parameters\" : [ ] } ] }";
    }
}

TEST(ProgramBankAggregatorTest, BanksAreUniqueByNameAndTheFirstBecomesTheDefault)
{
    const SmallApplication application;
    ProgramBankAggregator aggregator(&application);
    EXPECT_EQ(-1, aggregator.getDefaultBankIndex());
    EXPECT_EQ(nullptr, aggregator.getDefaultBank());

    ProgramBank factory("Factory", &application);
    // The aggregator stores its own copy, so changing factory's version afterwards does not reach
    // it.
    aggregator.addBank(factory, false);
    aggregator.addBank(ProgramBank("User", &application), false);
    factory.setVersion(9);
    ProgramBank shouting("FACTORY", &application);
    // FACTORY matches Factory without regard to case and is ignored.
    aggregator.addBank(shouting, false);

    EXPECT_EQ((std::vector<std::string> {"Factory", "User"}), bankNames(aggregator));
    EXPECT_EQ(0, aggregator.getDefaultBankIndex());
    EXPECT_NE(9, aggregator.getBank(0)->getVersion());

    // Adding the duplicate with the default flag leaves the default at 0.
    aggregator.addBank(shouting, true);
    EXPECT_EQ(0, aggregator.getDefaultBankIndex());
    aggregator.addBank(ProgramBank("Live", &application), true);
    // Live is appended at index 2 and becomes the default.
    EXPECT_EQ(2, aggregator.getDefaultBankIndex());
    EXPECT_EQ("Live", aggregator.getDefaultBank()->getName().toStdString());

    EXPECT_EQ(1, aggregator.indexOfBank("user"));
    // A null name matches no bank.
    EXPECT_EQ(-1, aggregator.indexOfBank(String()));
    EXPECT_TRUE(aggregator.hasBank("LIVE"));

    // Removing bank 0 moves Live from index 2 to 1, and the default index follows it.
    aggregator.removeBank(0);
    EXPECT_EQ(1, aggregator.getDefaultBankIndex());
    // After the default bank is removed, the index stays at 1 while only one bank remains, so
    // getDefaultBank returns null.
    aggregator.removeBank(1);
    EXPECT_EQ(1, aggregator.getDefaultBankIndex());
    EXPECT_EQ(nullptr, aggregator.getDefaultBank());
    EXPECT_EQ(nullptr, aggregator.getBank(-1));
}

TEST(ProgramBankAggregatorTest, TextsReadTheFirstBankOfANameAndSkipTheRest)
{
    const SmallApplication application;
    ProgramBankAggregator aggregator(&application);
    aggregator.addBank(ProgramBank("Old", &application), true);

    Variant tree;
    // Entries skipped: 5 is not an object, the bare Programs object has no name, B belongs to
    // another application, and a repeats A without regard to case; A and C remain and replace Old.
    ASSERT_TRUE(JSON::parse(String("{ \"Program Banks\" : [ " + bankText("A") + ", 5, { \"Programs\" : [ ] }, "
                                    + bankText("B", "Other") + ", " + bankText("a") + ", " + bankText("C")
                                    + " ], \"Default Program Bank\" : 1 }"),
                            tree).success);
    const Result result = aggregator.fromJSON(tree);

    ASSERT_TRUE(result.success);
    EXPECT_EQ((std::vector<std::string> {"A", "C"}), bankNames(aggregator));
    // The default index 1 counts only the banks kept, so it points at C.
    EXPECT_EQ(1, aggregator.getDefaultBankIndex());

    Variant written(Variant::Type::Object);
    aggregator.toJSON(written);
    // A copy reads the written text back and must write it out again unchanged.
    ProgramBankAggregator copy(aggregator);
    ASSERT_TRUE(copy.fromJSON(written).success);
    Variant rewritten(Variant::Type::Object);
    copy.toJSON(rewritten);
    EXPECT_EQ(JSON::write(written).toStdString(), JSON::write(rewritten).toStdString());
    // Program Banks is written first in the object and Default Program Bank second.
    EXPECT_EQ("Program Banks", Variant::memberAt(written.getObjectRef(), 0).getName().toStdString());
    EXPECT_EQ("Default Program Bank", Variant::memberAt(written.getObjectRef(), 1).getName().toStdString());
}

TEST(ProgramBankAggregatorTest, EachFailureHasItsMessageAndKeepsTheBanks)
{
    const SmallApplication application;
    ProgramBankAggregator aggregator(&application);
    aggregator.addBank(ProgramBank("Old", &application), true);

    Variant notAnObject(Variant::Type::Array);
    Variant noBanks(Variant::Type::Object);
    Variant::setMember(noBanks.getObjectRef(), "Program Banks", Variant(3));

    EXPECT_EQ("JSON root is not an Object.", aggregator.fromJSON(notAnObject).message.toStdString());
    EXPECT_EQ("Program Banks not found.", aggregator.fromJSON(noBanks).message.toStdString());
    // Neither failed read touched the existing bank.
    EXPECT_EQ((std::vector<std::string> {"Old"}), bankNames(aggregator));
}
