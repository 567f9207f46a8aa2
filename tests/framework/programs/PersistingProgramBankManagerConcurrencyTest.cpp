/*
 * Two threads each add fifteen programs to one bank of a PersistingProgramBankManager and then
 * update each program. Afterwards the test checks that the aggregator shows every addition and
 * every update. The manager keeps its bank file in a temporary folder, so the threads compete for
 * one file as well as one in-memory bank.
 */
#include "framework/programs/PersistingProgramBankManager.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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
}

TEST(PersistingProgramBankManagerConcurrencyTest, ThreadsChangingOneBankLoseNoChange)
{
    TemporaryFolder folder;
    const SmallApplication application;
    const Program templateProgram("Default", 1, "Velto");
    PersistingProgramBankManager manager(&application, File(String(folder.path())), templateProgram, ".json");
    ASSERT_EQ(PersistingProgramBankManager::done, manager.addBank(ProgramBank("Live", templateProgram, &application)));

    constexpr int perThread = 15;
    const auto addPrograms = [&](const std::string& prefix) {
        for (int i = 0; i < perThread; ++i)
        {
            // The prefixes differ per thread, so all thirty names are distinct and no add can
            // return programExists.
            Program program(String(prefix + std::to_string(i)), templateProgram);
            EXPECT_EQ(PersistingProgramBankManager::done, manager.addProgram("Live", program));
            program.setParameter(0, 0.25f);
            EXPECT_EQ(PersistingProgramBankManager::done, manager.updateProgram("Live", program));
        }
    };

    std::thread first(addPrograms, "first ");
    std::thread second(addPrograms, "second ");
    first.join();
    second.join();

    ProgramBankAggregator& aggregator = manager.getAggregator();
    ASSERT_EQ(1, aggregator.getBankCount());
    const ProgramBank& bank = *aggregator.getBank(0);
    // 1 + 2 * 15 = 31: the one program the new bank was built with from the template, plus fifteen
    // from each thread.
    ASSERT_EQ(1 + 2 * perThread, bank.getProgramCount());
    // Index 0 is the starting program, left at its template value; every later program must carry
    // the 0.25 written by its update.
    for (int i = 1; i < bank.getProgramCount(); ++i)
        EXPECT_EQ(0.25f, bank.getProgram(i)->getParameterValue(0)) << i;
}
