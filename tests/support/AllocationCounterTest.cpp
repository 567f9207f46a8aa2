#include "support/AllocationCasesSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The allocation checks of the audio paths are only as good as this counter.
TEST(AllocationCounterTest, CountsEachWayOfAllocatingOnce)
{
    for (const auto& allocation : allAllocationCases())
    {
        // Kept beyond the counted code, so that no allocation can be optimised away.
        void* storage = nullptr;
        EXPECT_EQ(1, AllocationCounter::countDuring([&] { storage = allocation.allocate(); })) << allocation.name;
        EXPECT_NE(nullptr, storage) << allocation.name;
        allocation.release(storage);
    }
}

TEST(AllocationCounterTest, CountsAGrowingReallocation)
{
    void* storage = std::malloc(16);
    EXPECT_EQ(1, AllocationCounter::countDuring([&] { storage = std::realloc(storage, 1 << 16); }));
    std::free(storage);
}

TEST(AllocationCounterTest, CountsNothingForCodeThatDoesNotAllocate)
{
    int sum = 0;
    EXPECT_EQ(0, AllocationCounter::countDuring([&] {
        for (int i = 0; i < 100; ++i)
            sum += i;
    }));
    EXPECT_EQ(4950, sum);
}

namespace
{
// Initialised at its first use, from a value the compiler cannot know.
int seedOnFirstUse()
{
    static const int seed = std::rand() % 1000;
    return seed;
}
}

// A first use takes the static's guard, which may wait for another thread; later uses take none.
TEST(AllocationCounterTest, CountsTheFirstUseOfAFunctionLocalStatic)
{
    int seed = 0;
    EXPECT_EQ(1, AllocationCounter::countDuring([&] { seed = seedOnFirstUse(); }));
    EXPECT_EQ(0, AllocationCounter::countDuring([&] { seed += seedOnFirstUse(); }));
    EXPECT_EQ(2 * seedOnFirstUse(), seed);
}

TEST(AllocationCounterTest, StartsEveryCountFromZero)
{
    void* storage = nullptr;
    AllocationCounter::countDuring([&] { storage = std::malloc(8); });
    std::free(storage);
    EXPECT_EQ(0, AllocationCounter::countDuring([] {}));
}
