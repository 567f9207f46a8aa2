#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/PartitionPlan.h"
#include "platform/memory/AlignedMemory.h"

#include <vector>

/**
    Times a partition plan's work as the convolver does it for whole blocks: a convolver built
    with the plan processes block after block on one thread, so that the head's and the tails'
    data share the caches as they do in a host, and the code timed is the code that will run.

    Estimates from a plan's head and its tails timed apart rank plans well but miss what the
    caches the tails share with the head add, which decides between close plans; the plan chosen
    is the one that ran fastest here.

    Building one allocates, plans transforms and times the tails' units: main thread only.
*/
class PlanTimer : private Uncopyable
{
public:
    PlanTimer (const PartitionPlan& plan, int length, int blockSize);

    /** Runs more runs of each plan's whole period, the plans taking turns so that a busy machine
        slows them alike, and gives their times per output sample in ns: each the lower quartile
        of all the runs of its plan so far. */
    static std::vector<double> nanosecondsPerSample (const std::vector<PlanTimer*>& timers, int runs);

    /** Runs that tell what a plan costs, and all the runs of plans that are compared closely. */
    static constexpr int estimating = 8, deciding = 24;

    /** A lower bound of a plan's time per output sample that is close and quick to take, as it
        builds no convolver with tails: the plan's head as the convolver runs it and, beside it
        block by block, each tail with its nearest partitions only, so that they share the caches
        as they will. The tails' farther partitions, and the regrouping of their units by what
        they take there, are left out. */
    static double headWithNearestTails (const PartitionPlan& plan, int blockSize);

private:
    double timeRun() noexcept;

    int blockSize = 0, period = 1;
    FFTConvolver<float> convolver;
    AlignedArray<float> block, output;
    std::vector<double> times;   // of the runs so far
};
