#pragma once

#include "dsp/convolution/PartitionPlan.h"
#include "dsp/convolution/TailSegment.h"

#include <vector>

/**
    The tails' schedules as the convolver timed them amid its head's work, kept for the process by
    plan and block size: a convolver of a layout timed before takes them as they are, so that
    loading a response times nothing where one of its layout was loaded before. Thread-safe: hosts
    may prepare convolvers on several threads at once.
*/
struct TailSchedules
{
    /** The schedules of the plan's tails, in order; empty where none were kept. */
    static std::vector<TailSegment::Schedule> find (const PartitionPlan& plan, int blockSize);

    static void keep (const PartitionPlan& plan, int blockSize, std::vector<TailSegment::Schedule> schedules);
};
