#include "dsp/convolution/UnitGrouping.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
    std::vector<double> loadsOf (const double* costs, const int* ends, int groups)
    {
        std::vector<double> loads (static_cast<std::size_t> (groups), 0.0);
        for (int g = 0, u = 0; g < groups; ++g)
            for (; u < ends[g]; ++u)
                loads[static_cast<std::size_t> (g)] += costs[u];
        return loads;
    }

    /** What each group needs to reach the even total beside the other sequence's loads. */
    std::vector<double> sharesBeside (const std::vector<double>& other, double even)
    {
        std::vector<double> shares;
        for (double load : other)
            shares.push_back (std::max (0.0, even - load));
        return shares;
    }

    /** Whether units start .. count - 1 fit in the given groups with none over the limit. */
    bool fits (const double* costs, int count, int start, int groups, double limit)
    {
        for (int i = start; i < count; --groups)
        {
            if (groups == 0 || costs[i] > limit)
                return false;

            for (double load = 0; i < count && load + costs[i] <= limit; ++i)
                load += costs[i];
        }
        return true;
    }
}

void UnitGrouping::groupEvenly (const double* costs, int count, int groups, int* ends)
{
    std::vector<double> before (static_cast<std::size_t> (count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        before[static_cast<std::size_t> (i) + 1] = before[static_cast<std::size_t> (i)] + costs[i];
    const double total = before.back();

    // The smallest largest group, to a thousandth of the total.
    double low = count > 0 ? *std::max_element (costs, costs + count) : 0.0, high = total;
    if (! fits (costs, count, 0, groups, low))
    {
        while (high - low > 1.0e-3 * total)
        {
            const double middle = 0.5 * (low + high);
            (fits (costs, count, 0, groups, middle) ? high : low) = middle;
        }
        low = high;
    }
    const double limit = low;

    int start = 0;
    for (int g = 0; g < groups; ++g)
    {
        const double share = total * (g + 1) / groups;
        int best = -1;
        for (int end = start; end <= count && before[static_cast<std::size_t> (end)] - before[static_cast<std::size_t> (start)] <= limit; ++end)
        {
            if (! fits (costs, count, end, groups - g - 1, limit))
                continue;
            if (best < 0 || std::abs (before[static_cast<std::size_t> (end)] - share) < std::abs (before[static_cast<std::size_t> (best)] - share))
                best = end;
        }

        start = best < 0 ? count : best;   // cannot happen with a limit that fits; keeps the last group whole
        ends[g] = start;
    }

    if (groups > 0)
        ends[groups - 1] = count;
}

void UnitGrouping::groupToShares (const double* costs, int count, const double* shares, int groups, int* ends)
{
    double wanted = 0, done = 0;
    int end = 0;
    for (int g = 0; g < groups; ++g)
    {
        wanted += shares[g];
        // Take the next unit while that brings the running total nearer to what is wanted by now.
        while (end < count && std::abs (done + costs[end] - wanted) <= std::abs (done - wanted))
            done += costs[end++];
        ends[g] = end;
    }

    if (groups > 0)
        ends[groups - 1] = count;
}

void UnitGrouping::groupChainAndFree (const double* chainCosts, int chainCount, const double* freeCosts, int freeCount,
                                      int groups, int* chainEnds, int* freeEnds)
{
    if (groups <= 0)
        return;

    const double even = (std::accumulate (chainCosts, chainCosts + chainCount, 0.0) + std::accumulate (freeCosts, freeCosts + freeCount, 0.0)) / groups;
    std::vector<int> chain (static_cast<std::size_t> (groups)), free (static_cast<std::size_t> (groups));
    groupEvenly (freeCosts, freeCount, groups, free.data());

    double best = -1;
    const auto keepIfBetter = [&]
    {
        const auto chainLoads = loadsOf (chainCosts, chain.data(), groups), freeLoads = loadsOf (freeCosts, free.data(), groups);
        double largest = 0;
        for (std::size_t g = 0; g < chainLoads.size(); ++g)
            largest = std::max (largest, chainLoads[g] + freeLoads[g]);
        if (best < 0 || largest < best)
        {
            best = largest;
            std::copy (chain.begin(), chain.end(), chainEnds);
            std::copy (free.begin(), free.end(), freeEnds);
        }
    };

    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round)
    {
        groupToShares (chainCosts, chainCount, sharesBeside (loadsOf (freeCosts, free.data(), groups), even).data(), groups, chain.data());
        keepIfBetter();
        groupToShares (freeCosts, freeCount, sharesBeside (loadsOf (chainCosts, chain.data(), groups), even).data(), groups, free.data());
        keepIfBetter();
    }
}
