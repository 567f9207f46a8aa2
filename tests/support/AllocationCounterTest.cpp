#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>

namespace
{
struct alignas(128) WideValue
{
    float lanes[32];
};

struct AllocationCase
{
    const char* name;
    std::function<void*()> allocate;
    std::function<void(void*)> release;
};

void releaseWithFree(void* storage)
{
    std::free(storage);
}
}

// The allocation checks of the audio paths are only as good as this counter.
TEST(AllocationCounterTest, CountsEachWayOfAllocatingOnce)
{
    const AllocationCase cases[] = {
        { "new", [] { return static_cast<void*>(new int(3)); }, [](void* p) { delete static_cast<int*>(p); } },
        { "new[]", [] { return static_cast<void*>(new int[8]); }, [](void* p) { delete[] static_cast<int*>(p); } },
        { "nothrow new", [] { return static_cast<void*>(new (std::nothrow) int(3)); },
          [](void* p) { delete static_cast<int*>(p); } },
        { "aligned new", [] { return static_cast<void*>(new WideValue()); },
          [](void* p) { delete static_cast<WideValue*>(p); } },
        { "aligned new[]", [] { return static_cast<void*>(new WideValue[3]); },
          [](void* p) { delete[] static_cast<WideValue*>(p); } },
        { "malloc", [] { return std::malloc(24); }, releaseWithFree },
        { "calloc", [] { return std::calloc(6, 4); }, releaseWithFree },
        { "realloc of nothing", [] { return std::realloc(nullptr, 24); }, releaseWithFree },
        { "aligned_alloc", [] { return std::aligned_alloc(64, 256); }, releaseWithFree },
        { "posix_memalign", [] {
              void* storage = nullptr;
              return posix_memalign(&storage, 64, 256) == 0 ? storage : nullptr;
          }, releaseWithFree },
        { "memalign", [] { return memalign(64, 256); }, releaseWithFree },
    };

    for (const auto& allocation : cases)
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

TEST(AllocationCounterTest, StartsEveryCountFromZero)
{
    void* storage = nullptr;
    AllocationCounter::countDuring([&] { storage = std::malloc(8); });
    std::free(storage);
    EXPECT_EQ(0, AllocationCounter::countDuring([] {}));
}
