#include "dsp/convolution/UnitGrouping.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

    enum class Search
    {
        found,
        noCutInBand,
        tooManyStates
    };

    /** The cut of both sequences that makes the groups' totals nearest to even: the least sum over
        the groups of their squared distance from the even total, an excess counting four times a
        shortfall (the slowest blocks are the ones a host notices), with the chain done by the end
        of group chainGroups - 1. Only cuts whose running total stays within band of the running
        even total are searched, which keeps the states to about the units times the groups; a
        budget bounds them, and the time preparation takes. */
    Search groupNearestToEven (const double* chainCosts, int chainCount, const double* freeCosts, int freeCount, int groups, int chainGroups,
                               double band, int* chainEnds, int* freeEnds)
    {
        constexpr std::size_t stateBudget = 1 << 16;
        std::vector<double> chainBefore (static_cast<std::size_t> (chainCount) + 1, 0.0), freeBefore (static_cast<std::size_t> (freeCount) + 1, 0.0);
        std::partial_sum (chainCosts, chainCosts + chainCount, chainBefore.begin() + 1);
        std::partial_sum (freeCosts, freeCosts + freeCount, freeBefore.begin() + 1);
        const double even = (chainBefore.back() + freeBefore.back()) / groups;
        const double largestGroup = even + 2 * band;

        // The states after g groups with c chain units done: the free counts f that keep the running
        // total within the band, numbered consecutively.
        const auto columns = static_cast<std::size_t> (chainCount) + 1;
        if ((static_cast<std::size_t> (groups) + 1) * columns > stateBudget)
            return Search::tooManyStates;
        std::vector<std::size_t> firstState ((static_cast<std::size_t> (groups) + 1) * columns + 1, 0);
        std::vector<int> firstFree ((static_cast<std::size_t> (groups) + 1) * columns, 0);
        for (int g = 0; g <= groups; ++g)
        {
            for (int c = 0; c <= chainCount; ++c)
            {
                const auto cell = static_cast<std::size_t> (g) * columns + static_cast<std::size_t> (c);
                const double low = g * even - band - chainBefore[static_cast<std::size_t> (c)], high = g * even + band - chainBefore[static_cast<std::size_t> (c)];
                const auto first = std::lower_bound (freeBefore.begin(), freeBefore.end(), low);
                const auto end = std::upper_bound (first, freeBefore.end(), high);
                firstFree[cell] = static_cast<int> (first - freeBefore.begin());
                firstState[cell + 1] = firstState[cell] + static_cast<std::size_t> (end - first);
                if (firstState[cell + 1] > stateBudget)
                    return Search::tooManyStates;
            }
        }

        const auto states = firstState.back();
        std::vector<double> cost (states, std::numeric_limits<double>::infinity());
        std::vector<int> cameFromChain (states, 0), cameFromFree (states, 0);
        const auto stateOf = [&] (int g, int c, int f) -> std::ptrdiff_t
        {
            const auto cell = static_cast<std::size_t> (g) * columns + static_cast<std::size_t> (c);
            const auto offset = static_cast<std::size_t> (f - firstFree[cell]);
            return f >= firstFree[cell] && firstState[cell] + offset < firstState[cell + 1] ? static_cast<std::ptrdiff_t> (firstState[cell] + offset) : -1;
        };

        const auto origin = stateOf (0, 0, 0);
        if (origin < 0)
            return Search::noCutInBand;
        cost[static_cast<std::size_t> (origin)] = 0;

        for (int g = 0; g < groups; ++g)
        {
            for (int c = 0; c <= chainCount; ++c)
            {
                const auto cell = static_cast<std::size_t> (g) * columns + static_cast<std::size_t> (c);
                for (auto state = firstState[cell]; state < firstState[cell + 1]; ++state)
                {
                    if (std::isinf (cost[state]))
                        continue;

                    const int f = firstFree[cell] + static_cast<int> (state - firstState[cell]);
                    for (int nextC = g + 1 < chainGroups ? c : chainCount; nextC <= chainCount; ++nextC)
                    {
                        const double chainLoad = chainBefore[static_cast<std::size_t> (nextC)] - chainBefore[static_cast<std::size_t> (c)];
                        if (chainLoad > largestGroup)
                            break;

                        const auto nextCell = static_cast<std::size_t> (g + 1) * columns + static_cast<std::size_t> (nextC);
                        const int lastF = firstFree[nextCell] + static_cast<int> (firstState[nextCell + 1] - firstState[nextCell]);
                        for (int nextF = std::max (f, firstFree[nextCell]); nextF < lastF; ++nextF)
                        {
                            const double load = chainLoad + freeBefore[static_cast<std::size_t> (nextF)] - freeBefore[static_cast<std::size_t> (f)];
                            if (load > largestGroup)
                                break;

                            const double error = load - even;
                            const double total = cost[state] + (error > 0 ? 4.0 : 1.0) * error * error;
                            const auto next = firstState[nextCell] + static_cast<std::size_t> (nextF - firstFree[nextCell]);
                            if (total < cost[next])
                            {
                                cost[next] = total;
                                cameFromChain[next] = c;
                                cameFromFree[next] = f;
                            }
                        }
                    }
                }
            }
        }

        const auto last = stateOf (groups, chainCount, freeCount);
        if (last < 0 || std::isinf (cost[static_cast<std::size_t> (last)]))
            return Search::noCutInBand;

        for (int g = groups, c = chainCount, f = freeCount; g > 0; --g)
        {
            chainEnds[g - 1] = c;
            freeEnds[g - 1] = f;
            const auto state = static_cast<std::size_t> (stateOf (g, c, f));
            c = cameFromChain[state];
            f = cameFromFree[state];
        }
        return Search::found;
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
                                      int groups, int chainGroups, int* chainEnds, int* freeEnds)
{
    if (groups <= 0)
        return;
    chainGroups = std::clamp (chainGroups, 1, groups);

    const double total = std::accumulate (chainCosts, chainCosts + chainCount, 0.0) + std::accumulate (freeCosts, freeCosts + freeCount, 0.0);
    double band = 0;
    for (int u = 0; u < chainCount; ++u)
        band = std::max (band, chainCosts[u]);
    for (int u = 0; u < freeCount; ++u)
        band = std::max (band, freeCosts[u]);

    // The band starts at the largest unit, which nearly always holds the best cut, and widens
    // until some cut fits in it; where that is too large to search, each sequence tops up the
    // other in turn.
    for (auto search = Search::noCutInBand; total > 0 && search == Search::noCutInBand && band <= 2 * total; band *= 2)
    {
        search = groupNearestToEven (chainCosts, chainCount, freeCosts, freeCount, groups, chainGroups, band, chainEnds, freeEnds);
        if (search == Search::found)
            return;
    }

    groupChainAndFreeQuickly (chainCosts, chainCount, freeCosts, freeCount, groups, chainGroups, chainEnds, freeEnds);
}

void UnitGrouping::groupChainAndFreeQuickly (const double* chainCosts, int chainCount, const double* freeCosts, int freeCount,
                                             int groups, int chainGroups, int* chainEnds, int* freeEnds)
{
    if (groups <= 0)
        return;
    chainGroups = std::clamp (chainGroups, 1, groups);

    const double chainTotal = std::accumulate (chainCosts, chainCosts + chainCount, 0.0);
    const double total = chainTotal + std::accumulate (freeCosts, freeCosts + freeCount, 0.0);
    const double even = total / groups;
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
        // The groups after the chain's last take none of it; where the others' room falls short of
        // the chain, each takes more in proportion rather than the last taking the rest.
        auto chainShares = sharesBeside (loadsOf (freeCosts, free.data(), groups), even);
        const double room = std::accumulate (chainShares.begin(), chainShares.begin() + chainGroups, 0.0);
        if (room > 0 && room < chainTotal)
            for (auto share = chainShares.begin(); share != chainShares.begin() + chainGroups; ++share)
                *share *= chainTotal / room;
        groupToShares (chainCosts, chainCount, chainShares.data(), chainGroups, chain.data());
        std::fill (chain.begin() + chainGroups, chain.end(), chainCount);
        keepIfBetter();
        groupToShares (freeCosts, freeCount, sharesBeside (loadsOf (chainCosts, chain.data(), groups), even).data(), groups, free.data());
        keepIfBetter();
    }
}
