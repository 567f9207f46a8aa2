#pragma once

#include <functional>

/**
    Counts the heap allocations that the calling thread makes while running a piece of code, to show
    that an audio-thread path allocates nothing:

        EXPECT_EQ(0, AllocationCounter::countDuring([&] { filter.process(block, 256); }));

    Every form of operator new is counted, and malloc, calloc, realloc, aligned_alloc, posix_memalign
    and memalign; so is the first use of a function-local static, whose guard may wait for another
    thread. Only the calling thread counts, so other threads may allocate meanwhile.
*/
struct AllocationCounter
{
    static long countDuring(const std::function<void()>& code);
};
