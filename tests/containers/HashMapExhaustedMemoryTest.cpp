/*
 * Checks that HashMap keeps its contents when an allocation throws. Values are long enough to
 * allocate when copied. For each operation, the test first counts its allocation calls under
 * FailingAllocations. It then reruns the operation once per call, failing that call. After each
 * failure the map must match its earlier Shape. It must then succeed on retry with the same result
 * as a map that never failed, and leave no live blocks.
 */
#include "containers/HashMap.h"

#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{
    /** Values long enough that copying one allocates, so value copies are failure points too. */
    using TextMap = HashMap<int, std::string>;

    std::string valueFor(int key)
    {
        return "value of key " + std::to_string(key) + " beyond the short-string buffer";
    }

    /** Keys that share chains in 16 and 32 buckets, so growth reorders them. */
    int keyNumber(int i)
    {
        // Every third key is 1000 + 16 * i, so these keys differ by multiples of 16 and collide
        // with one another.
        return i % 3 == 0 ? 1000 + 16 * i : i;
    }

    void fill(TextMap& map, int keyCount)
    {
        for (int i = 0; i < keyCount; ++i)
            map.set(keyNumber(i), valueFor(keyNumber(i)));
    }

    /** Everything a user of the map can see: the entries in iteration order, bucket count, threshold. */
    struct Shape
    {
        std::vector<std::pair<int, std::string>> entries;
        int size;
        int buckets;
        int threshold;

        bool operator==(const Shape&) const = default;
    };

    Shape shapeOf(const TextMap& map)
    {
        // Shape records size, bucket count, threshold and entries in iteration order, so order
        // changes count as differences.
        Shape shape { {}, map.size(), map.getBucketCount(), map.getThreshold() };
        for (const auto& entry : map)
            shape.entries.emplace_back(entry.key, entry.value);
        return shape;
    }

    struct Case
    {
        const char* name;
        int keysBefore;
        /** Runs the operation that may fail on a map filled with keysBefore keys. */
        std::function<void(TextMap&)> operation;
    };

    const std::vector<Case>& cases()
    {
        static const std::vector<Case> table = {
            { "13th key grows 16 buckets", 12, [](TextMap& map) { map.set(keyNumber(12), valueFor(keyNumber(12))); } },
            { "25th key grows 32 buckets", 24, [](TextMap& map) { map.set(keyNumber(24), valueFor(keyNumber(24))); } },
            { "copy of 20 entries", 20, [](TextMap& map) { const TextMap copy(map); } },
        };
        return table;
    }

    long allocationCallsOf(const Case& c)
    {
        TextMap map;
        fill(map, c.keysBefore);
        // Counts only the allocations the operation makes, not those made while filling.
        FailingAllocations allocations;
        c.operation(map);
        return allocations.callsSoFar();
    }
}

TEST(HashMapExhaustedMemory, EveryFailingAllocationLeavesTheMapAsItWasWithoutLeaking)
{
    for (const Case& c : cases())
    {
        const long calls = allocationCallsOf(c);
        // The operation must make a fair number of allocations, or the loop below would test few
        // failure points.
        ASSERT_GT(calls, c.keysBefore / 2) << c.name;

        TextMap unfailed;
        fill(unfailed, c.keysBefore);
        c.operation(unfailed);
        const Shape expectedAfter = shapeOf(unfailed);

        // Fail each allocation the operation makes in turn, from the first to the last counted.
        for (long failing = 1; failing <= calls; ++failing)
        {
            SCOPED_TRACE(std::string(c.name) + ", failing allocation " + std::to_string(failing));
            FailingAllocations allocations;
            {
                TextMap map;
                fill(map, c.keysBefore);
                const Shape before = shapeOf(map);

                allocations.failCall(failing);
                EXPECT_THROW(c.operation(map), std::bad_alloc);
                EXPECT_TRUE(allocations.failureDelivered());
                EXPECT_EQ(shapeOf(map), before);

                // Still usable: the same operation now succeeds and lands exactly as if nothing failed.
                c.operation(map);
                EXPECT_EQ(shapeOf(map), expectedAfter);
                EXPECT_EQ(map.get(keyNumber(0)), valueFor(keyNumber(0)));
            }
            // With the map destroyed, every block allocated in this round must have been freed.
            EXPECT_EQ(allocations.liveBlocks(), 0);
        }
    }
}

TEST(HashMapExhaustedMemory, GrowthWithoutFailureKeepsOrderBucketsAndThresholds)
{
    HashMap<int, int> map;
    for (int key : { 1, 17, 33, 2, 3, 4, 5, 6, 7, 8, 9, 10 })
        map.set(key, key);

    // The 13th key passes the threshold of 12, doubling to 32 buckets with threshold 24 (32 *
    // 0.75).
    map.set(11, 11);

    std::vector<int> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    // 1 and 33 still share a chain but now in reverse order, while 17 moves to its own bucket at
    // the end.
    EXPECT_EQ(keys, (std::vector<int> { 1, 33, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17 }));
    EXPECT_EQ(map.getBucketCount(), 32);
    EXPECT_EQ(map.getThreshold(), 24);
}
