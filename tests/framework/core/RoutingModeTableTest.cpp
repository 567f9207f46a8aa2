/*
 * Checks the routing mode table's static rules: which modes an application may register for its
 * own input and output counts, which registered entries a layout is offered, and how a normalised
 * value in 0..1 picks one of N entries. Each test sweeps a table of cases and tags each failure
 * with the counts or value that produced it.
 */
#include "framework/core/RoutingModeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Keeps the entries in the order they come back, so the comparisons against the expected
    // vectors also check that order.
    std::vector<int> modesOf(const Array<SupportedRoutingMode>& entries)
    {
        std::vector<int> modes;
        for (const SupportedRoutingMode& entry : entries)
            modes.push_back(entry.mode);
        return modes;
    }

    // Registers modes 0 to 4 under one shared name, so the layout test compares only mode numbers.
    Array<SupportedRoutingMode> allFive()
    {
        Array<SupportedRoutingMode> entries;
        for (int mode : {0, 1, 2, 3, 4})
            entries.add({mode, "Mode"});
        return entries;
    }
}

TEST(RoutingModeTable, RegistrationFollowsTheApplicationsOwnChannels)
{
    struct Case { int inputs, outputs; std::vector<int> accepted; };
    // Per the cases, one input and two outputs accept modes 0 to 2, any single output allows only
    // mode 0, and zero inputs or a negative output count register nothing.
    const Case cases[] = {
        {2, 2, {0, 1, 2, 3, 4}},
        {1, 2, {0, 1, 2}},
        {2, 1, {0}},
        {1, 1, {0}},
        {0, 2, {}},
        {2, -1, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> accepted;
        // Sweeps from -1 to 7 so modes on both sides of 0..4 are probed; no case may accept any of
        // them.
        for (int mode = -1; mode <= 7; ++mode)
            if (RoutingModeTable::canRegister(mode, c.inputs, c.outputs))
                accepted.push_back(mode);
        EXPECT_EQ(accepted, c.accepted) << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST(RoutingModeTable, LayoutsOfferTheRegisteredModesThatFit)
{
    struct Case { int inputs, outputs; std::vector<int> offered; };
    const Case cases[] = {
        {2, 2, {0, 1, 2, 3, 4}},
        {4, 6, {0, 1, 2, 3, 4}},
        {1, 2, {0, 1, 2}},
        {2, 1, {0}},
        {0, 2, {}},
        {2, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modesOf(RoutingModeTable::availableFor(allFive(), c.inputs, c.outputs)), c.offered)
            << c.inputs << " in, " << c.outputs << " out";
}

// With one input and one output the table offers exactly one entry, mode 0 named Mono, whatever
// was registered: the registered Mono here carries mode 1 and is not what comes back. Even an
// empty registration yields that entry, while a 2-by-2 layout with nothing registered is offered
// nothing.
TEST(RoutingModeTable, MonoLayoutAlwaysOffersItsOwnMonoEntry)
{
    Array<SupportedRoutingMode> registered;
    registered.add({1, "Mono"});
    registered.add({3, "Stereo"});

    const Array<SupportedRoutingMode> offered = RoutingModeTable::availableFor(registered, 1, 1);
    ASSERT_EQ(offered.getCount(), 1);
    EXPECT_EQ(offered[0].mode, 0);
    EXPECT_EQ(offered[0].name, String("Mono"));

    EXPECT_EQ(RoutingModeTable::availableFor(Array<SupportedRoutingMode>(), 1, 1).getCount(), 1);
    EXPECT_EQ(RoutingModeTable::availableFor(Array<SupportedRoutingMode>(), 2, 2).getCount(), 0);
}

TEST(RoutingModeTable, NormalisedValuesShareTheEntriesEqually)
{
    struct Case { float x; int index; };
    // Each entry owns an equal third of the axis together with its lower border: 0.33f lies below
    // the float nearest 1/3 and stays at 0, 0.66f likewise stays at 1, and 1.0 belongs to the last
    // entry rather than to a fourth.
    const Case cases[] = {
        {0.0f, 0}, {0.33f, 0}, {1.0f / 3.0f, 1}, {0.5f, 1}, {0.66f, 1}, {2.0f / 3.0f, 2}, {0.9f, 2}, {1.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoutingModeTable::indexForNormalized(3, c.x), c.index) << c.x;
}

TEST(RoutingModeTable, HostileNormalisedValuesNeverIndexOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // A count of zero or less and a NaN value both give -1, which callers must check before
    // indexing.
    EXPECT_EQ(RoutingModeTable::indexForNormalized(0, 0.5f), -1);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(-3, 0.5f), -1);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, nan), -1);
    // Values outside 0..1, infinities included, clamp to the first or last entry; the float just
    // below 1 also lands on entry 2.
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, -0.5f), 0);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, -infinity), 0);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, 7.0f), 2);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, infinity), 2);
    EXPECT_EQ(RoutingModeTable::indexForNormalized(3, std::nextafter(1.0f, 0.0f)), 2);
}
