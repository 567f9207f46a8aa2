#pragma once

/**
    Cuts a sequence of work units of known cost into consecutive groups, one group per audio
    block, as evenly as the units allow: the largest group is as small as it can be, and within
    that bound each group ends as close to its even share of the running total as it can. A tail
    segment's work then costs about the same in every block, whatever the sizes of its units.
*/
struct UnitGrouping
{
    /** ends[g] = one past the last unit of group g, for groups >= 1; ends[groups - 1] = count.
        Groups may be empty. Costs are non-negative. */
    static void groupEvenly (const double* costs, int count, int groups, int* ends);
};
