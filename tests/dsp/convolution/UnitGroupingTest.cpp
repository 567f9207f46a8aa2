#include "dsp/convolution/UnitGrouping.h"

#include <gtest/gtest.h>

#include <algorithm>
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
