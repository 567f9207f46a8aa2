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

    Estimates from the costs of single transforms and products rank plans well but miss what a
    tail's bookkeeping and the caches it shares with the head add, which decides between close
    plans; the plan chosen is the one that ran fastest here.

    Building one allocates, plans transforms and times the tails' units: main thread only.
*/
class PlanTimer : private Uncopyable
{
public:
    PlanTimer (const PartitionPlan& plan, int length, int blockSize);

    /** The plans' times per output sample in ns, each the lower quartile of many runs of its
        whole period; the plans take turns, so that a busy machine slows them alike. */
    static std::vector<double> nanosecondsPerSample (const std::vector<PlanTimer*>& timers);

private:
    double timeRun() noexcept;

    int blockSize = 0, period = 1;
    FFTConvolver<float> convolver;
    AlignedArray<float> block, output;
};
