#pragma once

#include <functional>

/**
    Makes one chosen heap allocation of the calling thread fail and counts the blocks left live, so
    that a test can walk every allocation point of an operation and show that no failure leaks:

        FailingAllocations allocations;
        {
            HashMap<int, std::string> map;
            allocations.failCall(3);    // the third allocation from now fails
            EXPECT_THROW(map.set(13, text), std::bad_alloc);
        }
        EXPECT_EQ(allocations.liveBlocks(), 0);

    Seen while the object lives, on its thread only: every form of operator new (the throwing forms
    throw std::bad_alloc, the nothrow forms give null) and operator delete, and the C allocations
    malloc, calloc, realloc and free made by code linked statically into the test (the test link
    wraps them). One object at a time per thread.
*/
class FailingAllocations
{
public:
    FailingAllocations();
    ~FailingAllocations();

    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    /** Makes the n-th allocation from now fail (1 is the next one); later ones succeed again. */
    void failCall(long n);

    /** Allocation calls counted so far, the failed one included. */
    long callsSoFar() const;

    /** Whether the failure asked for has happened. */
    bool failureDelivered() const;

    /** Blocks allocated and not yet released since the object was made. */
    long liveBlocks() const;
};

/**
    Walks the allocation points of an operation: runs it once to count its allocation calls, then
    again with each chosen call failing (every step-th one from first), and expects each failure
    to be delivered and to leave no block live. A std::bad_alloc that leaves the operation is taken
    here. Blocks of shared caches made before the walk may be released by it, so the live count
    may go below zero; the leak checker sees what the count cannot (aligned blocks).
*/
void expectNothingLeaksAtAnyFailure(const std::function<void()>& operation, long first = 1, long step = 1);
