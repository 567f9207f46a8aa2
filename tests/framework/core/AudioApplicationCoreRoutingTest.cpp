/*
 * Tests of the core's routing-mode list: registration order and the current mode, narrowing by
 * descriptor and by channel layout, and mapping a normalised host value onto what is offered.
 * offered() flattens the available entries into (mode, name) pairs, so a whole offer compares in
 * one expectation. Routing changes show in the journal as "event 8 <mode>".
 */
#include "framework/core/AudioApplicationCore.h"

#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <limits>

using Journal = std::vector<std::string>;

namespace
{
    std::vector<std::pair<int, std::string>> offered(const AudioApplicationCore& core)
    {
        std::vector<std::pair<int, std::string>> modes;
        for (const auto& entry : core.getAvailableRoutingModes())
            modes.emplace_back(entry.mode, entry.name.toStdString());
        return modes;
    }

    struct RoutingTest : ::testing::Test
    {
        RoutingTest()
        {
            core.addRoutingMode(1, "Mono", true);
            core.addRoutingMode(4, "Dual Mono", false);
            core.addRoutingMode(3, "Stereo", false);
        }

        recording::Descriptor descriptor;
        recording::Core core {descriptor};
    };
}

TEST_F(RoutingTest, RegisteredModesAreOfferedInOrderWithTheFirstCurrent)
{
    using Modes = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(offered(core), (Modes {{1, "Mono"}, {4, "Dual Mono"}, {3, "Stereo"}}));
    EXPECT_EQ(core.getRoutingMode(), 1);
    EXPECT_EQ(core.take(), (Journal {"event 8 1"}));

    // Registering mode 1 again under another name, and mode 7 as current, change nothing and post
    // nothing.
    core.addRoutingMode(1, "Other", true);
    core.addRoutingMode(7, "Seven", true);
    EXPECT_EQ(core.getSupportedRoutingModes().getCount(), 3);
    EXPECT_EQ(core.getRoutingMode(), 1);
    EXPECT_TRUE(core.take().empty());
}

TEST_F(RoutingTest, SmallerApplicationsRefuseModesTheyCannotRun)
{
    recording::Descriptor monoIn(1, 2);
    recording::Core narrow(monoIn);
    // Of five registrations, a (1, 2) descriptor keeps three, and mode 0 becomes current although
    // none was registered as current.
    for (int mode : {3, 4, 0, 1, 2})
        narrow.addRoutingMode(mode, "Mode", false);
    EXPECT_EQ(narrow.getSupportedRoutingModes().getCount(), 3);
    EXPECT_EQ(narrow.getRoutingMode(), 0);
}

TEST_F(RoutingTest, MonoLayoutOffersOnlyMonoThenStereoOffersTheRegisteredAgain)
{
    using Modes = std::vector<std::pair<int, std::string>>;
    core.setParameter(0, false, 0.1f);
    core.take();

    // One input and one output offer only mode 0 and post the switch. The program is then applied
    // again, with the 0.1 set above.
    core.setChannelCounts(1, 1);
    EXPECT_EQ(offered(core), (Modes {{0, "Mono"}}));
    EXPECT_EQ(core.getRoutingMode(), 0);
    const Journal journal = core.take();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "event 8 0");
    EXPECT_EQ(journal[1], "hook 0 0.1");
    EXPECT_EQ(journal.back(), "event 9 Default");

    core.setChannelCounts(2, 2);
    EXPECT_EQ(offered(core), (Modes {{1, "Mono"}, {4, "Dual Mono"}, {3, "Stereo"}}));
    EXPECT_EQ(core.getRoutingMode(), 1);

    // An unchanged layout still applies the program again.
    core.take();
    core.setChannelCounts(2, 2);
    EXPECT_EQ(core.take().back(), "event 9 Default");
}

TEST_F(RoutingTest, ALayoutWithNothingOnOfferKeepsTheMode)
{
    // With nothing on offer, the current mode stays and normalised values are ignored.
    core.setChannelCounts(0, 2);
    EXPECT_EQ(core.getAvailableRoutingModes().getCount(), 0);
    EXPECT_EQ(core.getRoutingMode(), 1);

    core.setRoutingModeNormalized(0.5f);
    EXPECT_EQ(core.getRoutingMode(), 1);
}

TEST_F(RoutingTest, NormalisedValuesPickAnAvailableModeWhateverTheyAre)
{
    struct Case { float x; int mode; };
    // The results fit floor(x * 3), clamped to 0..2, as an index into the three modes. For
    // example, 0.3 gives 0.9 and index 0, and 0.34 gives 1.02 and index 1. Values of 5 and
    // infinity clamp to index 2.
    const Case cases[] = {
        {0.0f, 1}, {0.3f, 1}, {0.34f, 4}, {0.6f, 4}, {0.67f, 3}, {1.0f, 3},
        {-2.0f, 1}, {5.0f, 3}, {std::numeric_limits<float>::infinity(), 3},
    };
    for (const Case& c : cases)
    {
        core.setRoutingModeNormalized(c.x);
        EXPECT_EQ(core.getRoutingMode(), c.mode) << c.x;
    }
    // NaN keeps the previous mode, which is Stereo from the last case.
    core.setRoutingModeNormalized(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(core.getRoutingMode(), 3);
}
