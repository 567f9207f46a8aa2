#include "AllocationCounterSupport.h"

#include "containers/HeapBlock.h"
#include "platform/memory/AlignedMemory.h"

#include <gtest/gtest.h>

#include <memory>

// The allocation checks of this folder are only as good as the counter.
TEST(AllocationCounterTest, SeesNewAndTheCAllocationFunctions)
{
    EXPECT_EQ(1, AllocationCounter::countDuring([] { auto value = std::make_unique<int>(3); }));
    EXPECT_EQ(2, AllocationCounter::countDuring([] {
        HeapBlock<float> block(8);   // calloc
        block.resize(64);            // realloc
    }));
    EXPECT_EQ(1, AllocationCounter::countDuring([] { auto values = allocateAligned<float>(16); }));
    EXPECT_EQ(0, AllocationCounter::countDuring([] {}));
}
