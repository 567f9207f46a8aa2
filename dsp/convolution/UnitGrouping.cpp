#include "dsp/convolution/UnitGrouping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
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
