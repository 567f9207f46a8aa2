#include "support/AllocationCasesSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
// Allocates and releases on its own thread until stopped, counting its rounds.
class BusyAllocator
{
public:
    BusyAllocator()
        : thread([this] {
              while (!stopping.load())
              {
                  // Handed to an atomic, so that the allocation cannot be optimised away.
                  kept.store(std::malloc(64));
                  std::free(kept.exchange(nullptr));
                  rounds.fetch_add(1);
              }
          })
    {
    }

    ~BusyAllocator()
    {
        stopping.store(true);
        thread.join();
    }

    void waitForRounds(long count) const
    {
        const long target = rounds.load() + count;
        while (rounds.load() < target)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> stopping { false };
    std::atomic<long> rounds { 0 };
    std::atomic<void*> kept { nullptr };
    std::thread thread;
};
}

TEST(AllocationCounterConcurrencyTest, AnotherThreadsAllocationsAreNotCounted)
{
    BusyAllocator other;
    EXPECT_EQ(0, AllocationCounter::countDuring([&] { other.waitForRounds(1000); }));
}

// Run on a thread of its own while another allocates, as an audio thread would be.
TEST(AllocationCounterConcurrencyTest, EachThreadCountsItsOwnAllocations)
{
    BusyAllocator other;
    std::thread counter([&] {
        for (const auto& allocation : allAllocationCases())
        {
            void* storage = nullptr;
            EXPECT_EQ(1, AllocationCounter::countDuring([&] {
                other.waitForRounds(10);
                storage = allocation.allocate();
            })) << allocation.name;
            allocation.release(storage);
        }
    });
    counter.join();
}
