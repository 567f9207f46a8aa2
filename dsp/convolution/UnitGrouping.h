#pragma once

/**
    Cuts a sequence of work units of known cost into consecutive groups, one group per audio
    block, as evenly as the units allow: the largest group is as small as it can be, and within
    that bound each group ends as close to its even share of the running total as it can; or each
    group takes a share of its own, to even out what other work the blocks carry. A tail segment's
    work then costs about the same in every block, whatever the sizes of its units.
*/
struct UnitGrouping
{
    /** ends[g] = one past the last unit of group g, for groups >= 1; ends[groups - 1] = count.
        Groups may be empty. Costs are non-negative. */
    static void groupEvenly (const double* costs, int count, int groups, int* ends);

    /** Cuts units into groups of given shares of their total: each group ends where the running
        total of the units comes nearest to the running total of the shares, so no group's error
        carries over to the next. The same ends as groupEvenly's for even shares of units that
        divide evenly. */
    static void groupToShares (const double* costs, int count, const double* shares, int groups, int* ends);

    /** Two sequences in the same groups: a chain of units that must run in order, all of them
        within the first chainGroups groups (1 .. groups), and free units that depend on nothing in
        the chain. The cut of both whose group totals come nearest to even is searched for; where
        there are too many units and groups for that, each sequence is cut in turn to top the other
        up to an even total per group, a few times over, and the cut with the smallest largest
        group is kept. */
    static void groupChainAndFree (const double* chainCosts, int chainCount, const double* freeCosts, int freeCount,
                                   int groups, int chainGroups, int* chainEnds, int* freeEnds);

    /** The same groups cut only by each sequence topping up the other: less even, but quick, for
        work of which only a whole period's time counts. */
    static void groupChainAndFreeQuickly (const double* chainCosts, int chainCount, const double* freeCosts, int freeCount,
                                          int groups, int chainGroups, int* chainEnds, int* freeEnds);
};
