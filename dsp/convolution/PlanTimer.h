#pragma once

#include "containers/Uncopyable.h"
#include "dsp/convolution/OouraFFTProcessor.h"
#include "dsp/convolution/PartitionPlan.h"
#include "dsp/convolution/PartitionedSpectra.h"
#include "dsp/convolution/SplitComplexBuffer.h"
#include "dsp/convolution/TailSegment.h"
#include "platform/memory/AlignedMemory.h"

#include <memory>
#include <vector>

/**
    Times a partition plan's work as the convolver does it for whole blocks: the head's
    transforms and products over its partitions, then each tail segment's share of its work,
    one block after the other on one thread, so that the head's and the tails' data share the
    caches as they do in a host.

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
    void runBlock() noexcept;
    double timeRun() noexcept;

    int blockSize = 0, headPartitions = 0, current = 0, period = 1, tailCount = 0;
    bool inSlots = false;   // the head's ring of input spectra in slots, as the convolver keeps a small one
    OouraFFTProcessor processor;
    PartitionedSpectra responses, inputs;
    SplitComplexBuffer newest, sum;
    AlignedArray<float> block;         // 2B: an input block, then B zeros
    AlignedArray<float> transformed;   // 2B
    AlignedArray<float> overlap, output;
    std::unique_ptr<TailSegment[]> tails;
};
