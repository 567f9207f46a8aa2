/*
 * Tests the application factory. The editor it builds is a frame around one Velto panel, and two
 * applications share only their binders and the core descriptor. An allocation failure makes the
 * factory return null without leaking. Each allocation test first builds and deletes one
 * application, so the process-wide singletons exist before counting starts.
 */
#include "editors/frame/DefaultGUIWrapper.h"
#include "editors/product/VeltoEditor.h"
#include "engine/ApplicationFactory.h"
#include "engine/GUIWrapperParameterBinder.h"
#include "engine/VeltoParameterBinder.h"
#include "engine/VeltoApplicationCore.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <memory>

TEST (ApplicationFactoryTest, BuildsTheFrameWithThePanelAsItsOnlySlave)
{
    // The caller owns the returned application.
    std::unique_ptr<AudioApplication> application (createApplication());
    ASSERT_NE (application, nullptr);
    auto* frame = dynamic_cast<DefaultGUIWrapper*> (application->getEditor());
    ASSERT_NE (frame, nullptr);
    // The frame works on the application's own core.
    EXPECT_EQ (frame->getCore(), application->getCore());
    EXPECT_EQ (frame->getWidth(), 890);
    EXPECT_EQ (frame->getHeight(), 487);
    EXPECT_TRUE (frame->isZoomEnabled());
    EXPECT_FALSE (frame->isOpen());
    EXPECT_EQ (frame->getBinder(), &GUIWrapperParameterBinder::getInstance());

    ASSERT_EQ (frame->getSlaveCount(), 1);
    auto* panel = dynamic_cast<VeltoEditor*> (frame->getSlave (-1));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getMaster(), frame);
    EXPECT_EQ (panel->getBinder(), &VeltoParameterBinder::getInstance());
}

TEST (ApplicationFactoryTest, TwoApplicationsShareOnlyTheBindersAndTheDescriptor)
{
    std::unique_ptr<AudioApplication> first (createApplication());
    std::unique_ptr<AudioApplication> second (createApplication());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    auto* core = dynamic_cast<VeltoApplicationCore*> (first->getCore());
    ASSERT_NE (core, nullptr);
    EXPECT_NE (first->getCore(), second->getCore());
    EXPECT_EQ (&first->getCore()->getDescriptor(), &second->getCore()->getDescriptor());
    EXPECT_NE (first->getEditor(), second->getEditor());
    EXPECT_NE (first->getEditor()->getSlave (-1), second->getEditor()->getSlave (-1));
    EXPECT_EQ (first->getEditor()->getBinder(), second->getEditor()->getBinder());
    EXPECT_EQ (first->getEditor()->getSlave (-1)->getBinder(), second->getEditor()->getSlave (-1)->getBinder());

    // A change on one core doesn't reach the other's current program.
    core->setParameterNotify (0, 0.9f);
    EXPECT_NE (second->getCore()->getCurrentProgram().getParameterValue (0), 0.9f);
}

TEST (ApplicationFactoryTest, AllocationFailureGivesNullAndLeaksNothing)
{
    delete createApplication();   // process-wide singletons are built once, outside the count

    // A successful build, counted, gives the number of allocation calls to fail below.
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
        // The chosen failure must actually happen, and the factory must answer it with null.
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
    // Eight instances, one per shard, share the failure points between them.
    static constexpr int shards = 8;
};

TEST_P (ApplicationFactoryFailureWalk, NoAllocationFailureLeaks)
{
    delete createApplication();
    // The shard index plus one is that shard's one-based starting failure point, and shards is the
    // interleave step.
    expectNothingLeaksAtAnyFailure ([] { delete createApplication(); }, GetParam() + 1, ApplicationFactoryFailureWalk::shards);
}

INSTANTIATE_TEST_SUITE_P (Shards, ApplicationFactoryFailureWalk, testing::Range (0, ApplicationFactoryFailureWalk::shards));

