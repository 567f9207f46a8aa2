#include "engine/ApplicationFactory.h"
#include "engine/VeltoApplicationCore.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <memory>

TEST (ApplicationFactoryTest, BuildsIndependentApplicationsWithoutEditors)
{
    std::unique_ptr<AudioApplication> first (createApplication());
    std::unique_ptr<AudioApplication> second (createApplication());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getEditor(), nullptr);
    auto* core = dynamic_cast<VeltoApplicationCore*> (first->getCore());
    ASSERT_NE (core, nullptr);
    EXPECT_NE (first->getCore(), second->getCore());
    EXPECT_EQ (&first->getCore()->getDescriptor(), &second->getCore()->getDescriptor());

    core->setParameterNotify (0, 0.9f);
    EXPECT_NE (second->getCore()->getCurrentProgram().getParameterValue (0), 0.9f);
}

TEST (ApplicationFactoryTest, AllocationFailureGivesNullAndLeaksNothing)
{
    delete createApplication();   // process-wide singletons are built once, outside the count

    long calls = 0;
    {
        FailingAllocations allocations;
        delete createApplication();
        calls = allocations.callsSoFar();
    }
    ASSERT_GT (calls, 2);

    // The core object itself and the application object, the first and last allocations.
    for (long failing : { 1L, calls })
    {
        FailingAllocations allocations;
        allocations.failCall (failing);
        AudioApplication* application = createApplication();
        EXPECT_TRUE (allocations.failureDelivered()) << failing;
        EXPECT_EQ (application, nullptr) << failing;
        delete application;
    }
}

// Every allocation point of a whole application, in interleaved shards that run side by side.
// A few failures are absorbed further down and still give an application; none may leak.
class ApplicationFactoryFailureWalk : public testing::TestWithParam<int>
{
public:
    static constexpr int shards = 8;
};

TEST_P (ApplicationFactoryFailureWalk, NoAllocationFailureLeaks)
{
    delete createApplication();
    expectNothingLeaksAtAnyFailure ([] { delete createApplication(); }, GetParam() + 1, ApplicationFactoryFailureWalk::shards);
}

INSTANTIATE_TEST_SUITE_P (Shards, ApplicationFactoryFailureWalk, testing::Range (0, ApplicationFactoryFailureWalk::shards));

