#include "AllocationCounterSupport.h"

#include "containers/HeapBlock.h"
#include "platform/memory/AlignedMemory.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct alignas(128) WideValue
{
    float lanes[32];
};

// Kept beyond each counted piece of code, so that no allocation is optimised away.
std::unique_ptr<int> keptValue;
std::unique_ptr<WideValue> keptWideValue;
std::unique_ptr<HeapBlock<float>> keptBlock;
AlignedArray<float> keptArray;
}

// The allocation checks of this folder are only as good as the counter.
TEST(AllocationCounterTest, SeesNewAndTheCAllocationFunctions)
{
    EXPECT_EQ(1, AllocationCounter::countDuring([] { keptValue.reset(new int(3)); }));
    EXPECT_EQ(1, AllocationCounter::countDuring([] { keptWideValue = std::make_unique<WideValue>(); }));
    // new and calloc, then realloc
    EXPECT_EQ(2, AllocationCounter::countDuring([] { keptBlock = std::make_unique<HeapBlock<float>>(8); }));
    EXPECT_EQ(1, AllocationCounter::countDuring([] { keptBlock->resize(64); }));
    EXPECT_EQ(1, AllocationCounter::countDuring([] { keptArray = allocateAligned<float>(16); }));
    EXPECT_EQ(0, AllocationCounter::countDuring([] {}));
}
