#include "dsp/convolution/UnitGrouping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
    struct Case
    {
        const char* name;
        std::vector<double> costs;
        int groups;
        double largestGroup;   // the smallest largest group there is
    };

    std::vector<double> groupLoads (const std::vector<double>& costs, const std::vector<int>& ends)
    {
        std::vector<double> loads;
        int start = 0;
        for (int end : ends)
        {
            double load = 0;
            for (int u = start; u < end; ++u)
                load += costs[static_cast<std::size_t> (u)];
            loads.push_back (load);
            start = end;
        }
        return loads;
    }

    /** Cuts both sequences, the chain within its first chainGroups groups (all where 0), checks
        that the groups take every unit in order and the chain's by then, and gives each group's
        total. */
    std::vector<double> chainAndFreeLoads (const std::vector<double>& chain, const std::vector<double>& free, int groups, int chainGroups = 0,
                                           bool quickly = false)
    {
        chainGroups = chainGroups > 0 ? chainGroups : groups;
        std::vector<int> chainEnds (static_cast<std::size_t> (groups), -1), freeEnds (static_cast<std::size_t> (groups), -1);
        (quickly ? UnitGrouping::groupChainAndFreeQuickly : UnitGrouping::groupChainAndFree) (chain.data(), static_cast<int> (chain.size()), free.data(),
                                                                                            static_cast<int> (free.size()), groups, chainGroups,
                                                                                            chainEnds.data(), freeEnds.data());

        EXPECT_EQ (chainEnds[static_cast<std::size_t> (chainGroups - 1)], static_cast<int> (chain.size()));

        EXPECT_TRUE (std::is_sorted (chainEnds.begin(), chainEnds.end()));
        EXPECT_TRUE (std::is_sorted (freeEnds.begin(), freeEnds.end()));
        EXPECT_GE (chainEnds.front(), 0);
        EXPECT_GE (freeEnds.front(), 0);
        EXPECT_EQ (chainEnds.back(), static_cast<int> (chain.size()));
        EXPECT_EQ (freeEnds.back(), static_cast<int> (free.size()));

        auto loads = groupLoads (chain, chainEnds);
        const auto freeLoads = groupLoads (free, freeEnds);
        for (std::size_t g = 0; g < loads.size(); ++g)
            loads[g] += freeLoads[g];
        return loads;
    }
}

TEST (UnitGrouping, GroupsConsecutiveUnitsWithTheSmallestLargestGroup)
{
    const Case cases[] = {
        { "one unit per group", { 1, 1, 1, 1 }, 4, 1 },
        { "two per group", { 1, 1, 1, 1, 1, 1, 1, 1 }, 4, 2 },
        { "a large unit alone", { 1, 1, 6, 1, 1, 1, 1 }, 3, 6 },
        { "a proportional cut would put 3 + 3 together", { 2, 3, 3, 2 }, 2, 5 },
        { "more groups than units", { 5, 5 }, 4, 5 },
        { "no units", {}, 3, 0 },
        { "free units", { 0, 0, 4, 0 }, 2, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> ends (static_cast<std::size_t> (c.groups), -1);
        UnitGrouping::groupEvenly (c.costs.data(), static_cast<int> (c.costs.size()), c.groups, ends.data());

        EXPECT_TRUE (std::is_sorted (ends.begin(), ends.end()));
        EXPECT_GE (ends.front(), 0);
        EXPECT_EQ (ends.back(), static_cast<int> (c.costs.size()));

        const auto loads = groupLoads (c.costs, ends);
        EXPECT_NEAR (*std::max_element (loads.begin(), loads.end()), c.largestGroup, 1.0e-2 * std::max (c.largestGroup, 1.0));
    }
}

TEST (UnitGrouping, EachGroupEndsNearItsShareOfTheTotal)
{
    // 48 units of 1 over 16 groups: the even cut gives every group 3, never 4 then 2.
    const std::vector<double> costs (48, 1.0);
    std::vector<int> ends (16);
    UnitGrouping::groupEvenly (costs.data(), 48, 16, ends.data());
    for (double load : groupLoads (costs, ends))
        EXPECT_EQ (load, 3.0);
}

TEST (UnitGrouping, GroupsEndWhereTheRunningTotalMeetsTheRunningShares)
{
    struct SharesCase
    {
        const char* name;
        std::vector<double> costs, shares;
        std::vector<int> ends;
    };

    const SharesCase cases[] = {
        { "even shares of even units", { 1, 1, 1, 1, 1, 1 }, { 2, 2, 2 }, { 2, 4, 6 } },
        { "uneven shares", { 1, 1, 1, 1, 1, 1 }, { 1, 3, 2 }, { 1, 4, 6 } },
        // A group that takes a little too much leaves the next one less: errors do not add up.
        { "errors do not carry over", { 3, 3, 3, 3 }, { 4, 4, 4 }, { 1, 3, 4 } },
        { "a zero share", { 1, 1 }, { 0, 1, 1 }, { 0, 1, 2 } },
        { "the last group takes what is left", { 1, 1, 1, 5 }, { 1, 1, 1 }, { 1, 2, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> ends (c.shares.size(), -1);
        UnitGrouping::groupToShares (c.costs.data(), static_cast<int> (c.costs.size()), c.shares.data(), static_cast<int> (c.shares.size()), ends.data());
        EXPECT_EQ (ends, c.ends);
    }
}

TEST (UnitGrouping, AChainOfLargeUnitsAndSmallFreeUnitsEndUpWithinAFreeUnitOfEven)
{
    // Transform-like chain units of 1 to 6 beside sum-like free units of 1: cut alone, the chain
    // leaves groups of 4 and 6; the free units make up the difference.
    const std::vector<double> chain { 6, 1, 1, 4, 4, 2, 2, 6, 3, 3, 1, 1, 1, 1, 4 };
    const std::vector<double> free (24, 1.0);
    constexpr int groups = 8;
    const double even = (40.0 + 24.0) / groups;
    const auto loads = chainAndFreeLoads (chain, free, groups);
    for (std::size_t g = 0; g < loads.size(); ++g)
        EXPECT_LE (std::abs (loads[g] - even), 1.0) << g;
}

TEST (UnitGrouping, TransformSlicesBesideSumUnitsComeWithinAFewPercentOfEven)
{
    // Unit costs in ns as a segment of 38 partitions of 512 at B = 32 timed them: the transform's
    // slices range from 3 to 134, and its dearest quarter lies next to the products. Topping each
    // sequence up in turn left groups 18 % over even; the best cut is within 5 %.
    const std::vector<double> chain { 8, 7, 7, 3, 73, 62, 48, 48, 120, 111, 106, 106, 51, 42, 42, 51, 51, 69, 73, 76, 68,
                                      67, 1, 48, 45, 40, 52, 76, 49, 64, 46, 134, 115, 122, 128, 3, 5, 2, 2, 44, 44 };
    const std::vector<double> free { 106, 79, 82, 72, 79, 68, 78, 73, 77, 92, 72, 78, 84, 72, 87, 74,
                                     77, 83, 85, 81, 76, 67, 77, 68, 71, 75, 77, 66, 74, 83, 84, 105 };
    constexpr int groups = 16;
    const auto loads = chainAndFreeLoads (chain, free, groups);
    const double even = std::accumulate (loads.begin(), loads.end(), 0.0) / groups;
    const double largest = *std::max_element (loads.begin(), loads.end());
    EXPECT_LE (largest, 1.05 * even) << largest / even;
}

TEST (UnitGrouping, AChainDueByThePeriodsMiddleEndsThereAndTheFreeUnitsEvenTheGroupsOut)
{
    // The transform slices and sums of a segment whose output leads by half its period: the
    // chain, about half of the work, must be done within the first nine of sixteen groups.
    const std::vector<double> chain { 36, 36, 36, 36, 40, 40, 40, 40, 40, 40, 40, 40, 44, 44, 44, 44 };
    const std::vector<double> free (20, 30.0);
    constexpr int groups = 16, chainGroups = 9;
    for (bool quickly : { false, true })
    {
        SCOPED_TRACE (quickly ? "quickly" : "searched");
        const auto loads = chainAndFreeLoads (chain, free, groups, chainGroups, quickly);
        const double even = std::accumulate (loads.begin(), loads.end(), 0.0) / groups;
        EXPECT_LE (*std::max_element (loads.begin(), loads.end()), (quickly ? 1.5 : 1.2) * even);
    }
}

TEST (UnitGrouping, ManyUnitsInManyGroupsStillGetAWholeCut)
{
    // Too many units and groups to search every cut: the groups still take every unit in order.
    std::vector<double> chain (1100);
    const std::vector<double> free (550, 80.0);
    for (std::size_t u = 0; u < chain.size(); ++u)
        chain[u] = 5.0 + static_cast<double> (u * 37 % 125);
    chainAndFreeLoads (chain, free, 512);
    chainAndFreeLoads (chain, free, 512, 257);
}
