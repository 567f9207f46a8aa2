/*
 * Keeps schedules for the whole process in one map, keyed by a flat list of integers taken from
 * the block size and the plan's tail layout, behind one mutex. find() returns a copy, or an empty
 * list when nothing is kept. keep() leaves in place any entry already stored for the same key.
 */
#include "dsp/convolution/TailSchedules.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
    /** Block size, head partitions, then offset, size and partitions of each tail. */
    std::vector<int> layoutOf (const PartitionPlan& plan, int blockSize)
    {
        // Equal layouts give equal keys, which lets std::map compare plans element by element.
        std::vector<int> layout { blockSize, plan.headPartitions };
        for (int t = 0; t < plan.tailCount; ++t)
            layout.insert (layout.end(), { plan.tails[t].offset, plan.tails[t].size, plan.tails[t].partitions });
        return layout;
    }

    struct Kept
    {
        std::mutex mutex;
        std::map<std::vector<int>, std::vector<TailSegment::Schedule>> schedules;
    };

    Kept& kept()
    {
        // A function-local static: built on first use, and that first use is itself thread-safe.
        static Kept all;
        return all;
    }
}

std::vector<TailSegment::Schedule> TailSchedules::find (const PartitionPlan& plan, int blockSize)
{
    auto& all = kept();
    const std::lock_guard<std::mutex> lock (all.mutex);
    const auto found = all.schedules.find (layoutOf (plan, blockSize));
    // Returned by value, so the caller never holds a reference into the map once the lock is
    // released.
    return found != all.schedules.end() ? found->second : std::vector<TailSegment::Schedule> {};
}

void TailSchedules::keep (const PartitionPlan& plan, int blockSize, std::vector<TailSegment::Schedule> schedules)
{
    auto& all = kept();
    const std::lock_guard<std::mutex> lock (all.mutex);
    // emplace keeps the first schedules stored for a layout; a later keep() for the same key
    // changes nothing.
    all.schedules.emplace (layoutOf (plan, blockSize), std::move (schedules));
}
