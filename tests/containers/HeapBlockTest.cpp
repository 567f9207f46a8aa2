/*
 * Checks the HeapBlock storage holder through its public data pointer and capacity. Construction
 * allocates only for positive counts. resize zero-fills added slots, keeps the leading slots when
 * shrinking, frees storage on zero and does nothing when the count is unchanged. The failure tests
 * depend on the allocator returning null, which the ASan option below allows. They expect
 * std::bad_alloc with the old pointer, capacity and contents left intact.
 */
#include "containers/HeapBlock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>

// Let a huge request fail with a null pointer, as the C allocator does, instead of ASan stopping.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer reads this string at startup, so the option covers every test in the
    // binary.
    return "allocator_may_return_null=1";
}

namespace
{
// Reads raw bytes instead of typed values, so it checks zero-filling the same way for any element
// type.
bool allBytesZero(const void* data, std::size_t byteCount)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < byteCount; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

TEST(HeapBlock, SizeZeroOrLessObtainsNoStorage)
{
    HeapBlock<double> block(0);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.capacity, 0);
}

TEST(HeapBlock, NegativeSizeObtainsNothingAndLaterGrowthFillsOnlyItsOwnSlots)
{
    HeapBlock<int> block(-3);
    EXPECT_EQ(block.data, nullptr);
    // The negative argument is stored in capacity as given, even though nothing was allocated.
    EXPECT_EQ(block.capacity, -3);
    block.resize(5);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(block.capacity, 5);
    // 5 ints are 20 bytes. Growth from a negative capacity must not try to keep any old slots.
    EXPECT_TRUE(allBytesZero(block.data, 5 * sizeof(int)));
}

TEST(HeapBlock, NewSlotsReadAsZeroBytes)
{
    HeapBlock<std::int64_t> block(16);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(block.capacity, 16);
    // 16 slots of 8 bytes give the 128 bytes checked.
    EXPECT_TRUE(allBytesZero(block.data, 128));
}

TEST(HeapBlock, ResizeToSameCapacityTouchesNothing)
{
    HeapBlock<int> block(4);
    block.data[3] = 7;
    int* before = block.data;
    block.resize(4);
    // An equal pointer shows that no reallocation took place.
    EXPECT_EQ(block.data, before);
    EXPECT_EQ(block.data[3], 7);
}

TEST(HeapBlock, ResizeToZeroFreesAndLaterResizeObtainsZeroSlots)
{
    HeapBlock<int> block(16);
    block.data[0] = 1;
    block.resize(0);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.capacity, 0);
    block.resize(5);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(block.capacity, 5);
    EXPECT_TRUE(allBytesZero(block.data, 5 * sizeof(int)));
}

TEST(HeapBlock, GrowingKeepsOldSlotsAndZerosTheAddedOnes)
{
    HeapBlock<std::int64_t> block(16);
    for (int i = 0; i < 16; ++i)
        block.data[i] = i + 100;
    block.resize(26);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block.data[i], i + 100);
    // Only the added slots 16 to 25 are checked, which is 10 × 8 = 80 bytes.
    EXPECT_TRUE(allBytesZero(block.data + 16, 10 * sizeof(std::int64_t)));
}

TEST(HeapBlock, ShrinkingKeepsTheLeadingSlots)
{
    HeapBlock<int> block(26);
    for (int i = 0; i < 26; ++i)
        block.data[i] = i;
    block.resize(10);
    EXPECT_EQ(block.capacity, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(block.data[i], i);
}

TEST(HeapBlock, ByteCountThatDoesNotFitThrowsAndKeepsTheBlock)
{
    // INT64_MAX / 4 slots of 8 bytes need about twice INT64_MAX bytes. -3 gives a negative byte
    // count. Neither count can become a valid allocation size.
    for (std::int64_t hugeCount : {std::int64_t(INT64_MAX / 4), std::int64_t(-3)})
    {
        HeapBlock<std::int64_t> block(2);
        block.data[1] = 42;
        std::int64_t* before = block.data;
        EXPECT_THROW(block.resize(hugeCount), std::bad_alloc) << hugeCount;
        EXPECT_EQ(block.data, before);
        EXPECT_EQ(block.capacity, 2);
        EXPECT_EQ(block.data[1], 42);
    }
}

TEST(HeapBlock, FailedReallocationThrowsAndKeepsTheOldBlock)
{
    HeapBlock<char> block(8);
    block.data[7] = 'x';
    char* before = block.data;
    // 2^60 bytes cannot be served, so the allocator returns null and resize must turn that into an
    // exception without losing the old block.
    EXPECT_THROW(block.resize(std::int64_t(1) << 60), std::bad_alloc);
    EXPECT_EQ(block.data, before);
    EXPECT_EQ(block.capacity, 8);
    EXPECT_EQ(block.data[7], 'x');
}

TEST(HeapBlock, FailedAllocationAtConstructionThrows)
{
    EXPECT_THROW(HeapBlock<char> block(std::int64_t(1) << 60), std::bad_alloc);
}
