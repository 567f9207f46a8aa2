/*
 * Tests HashMap: bucket count and threshold sizing, bucket indexes from hashes, hashing of ints
 * and text, the order of chains and iteration, growth, and the hooks a derived map receives. Ints,
 * a text key type with its own hashCode, and a hook-counting subclass serve as keys and maps. The
 * chain tests depend on 1, 17 and 33 sharing a chain in 16 buckets. New entries go to the head of
 * a chain, so iteration shows them newest first until growth reverses the chain.
 */
#include "containers/HashMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
    using IntMap = HashMap<int, int>;

    /** A text key hashed over its bytes as the system's text type hashes. */
    struct TextKey
    {
        std::string text;

        // generateHash uses this member for class keys, as the check on "abc" below shows.
        int32_t hashCode() const { return DefaultHashGenerator::hashBytes(text.data(), text.size()); }
        bool operator==(const TextKey& other) const { return text == other.text; }
    };

    std::vector<int> keysInOrder(const IntMap& map)
    {
        std::vector<int> keys;
        for (const auto& entry : map)
            keys.push_back(entry.key);
        return keys;
    }

    void setKeys(IntMap& map, std::initializer_list<int> keys)
    {
        for (int key : keys)
            map.set(key, key * 10);
    }

    /** Counts the hook calls a derived map receives. */
    class HookedMap : public IntMap
    {
    public:
        int accessed = 0, added = 0, updated = 0, removed = 0;

    protected:
        void entryAccessed(Entry*) override { ++accessed; }
        void entryAdded(Entry*) override { ++added; }
        void entryUpdated(Entry*) override { ++updated; }
        void entryRemoved(Entry*) override { ++removed; }
    };
}

TEST(HashMap, BucketCountAndThresholdFollowTheRequestedCapacity)
{
    struct Case { int capacity; int buckets; int threshold; };

    // Capacity rounds up to a power of two (3 to 4, 17 to 32, 0 to 1). The threshold is buckets
    // times 0.75, truncated: 4 gives 3 and 1 gives 0.
    for (const auto& c : { Case { 16, 16, 12 }, Case { 1, 1, 0 }, Case { 3, 4, 3 }, Case { 17, 32, 24 },
                           Case { 64, 64, 48 }, Case { 0, 1, 0 } })
    {
        SCOPED_TRACE(c.capacity);
        IntMap map(c.capacity, 0.75f);
        EXPECT_EQ(map.getBucketCount(), c.buckets);
        EXPECT_EQ(map.getThreshold(), c.threshold);
        EXPECT_EQ(map.size(), 0);
    }

    // The bucket count is capped at 1 << 30 even for larger requests.
    EXPECT_EQ(IntMap::bucketCountFor((1 << 30) + 1), 1 << 30);
    EXPECT_EQ(IntMap::bucketCountFor(INT_MAX), 1 << 30);
}

TEST(HashMap, ThirteenthKeyDoublesSixteenBuckets)
{
    IntMap map;
    for (int key = 0; key < 12; ++key)
        map.set(key, key);
    EXPECT_EQ(map.getBucketCount(), 16);

    map.set(12, 12);
    EXPECT_EQ(map.getBucketCount(), 32);
    EXPECT_EQ(map.getThreshold(), 24);
    EXPECT_EQ(map.size(), 13);

    for (int key = 0; key < 13; ++key)
        EXPECT_EQ(map.get(key), key);
}

TEST(HashMap, SingleBucketTableGrowsOnEveryEarlyInsertion)
{
    IntMap map(1, 0.75f);

    // With threshold 0, the first entry already passes it: 2 buckets with threshold 1. The second
    // entry then passes 1 and doubles to 4.
    map.set(1, 1);
    EXPECT_EQ(map.getBucketCount(), 2);
    EXPECT_EQ(map.getThreshold(), 1);

    map.set(2, 2);
    EXPECT_EQ(map.getBucketCount(), 4);
    EXPECT_EQ(map.size(), 2);
}

TEST(HashMap, BucketIndexMixesTheSignedRemainder)
{
    struct Case { int32_t hash; int buckets; int index; };

    // The index is not always the plain remainder. 96354 % 16 gives 2, but -1978 leaves a signed
    // remainder of -10 and maps to 6. 17 in 32 buckets maps to 16, not 17. INT_MIN maps to 0.
    for (const auto& c : { Case { 96354, 16, 2 }, Case { -1978, 16, 6 }, Case { 5000, 1024, 951 },
                           Case { 17, 16, 1 }, Case { 17, 32, 16 }, Case { INT_MIN, 16, 0 } })
    {
        SCOPED_TRACE(c.hash);
        EXPECT_EQ(IntMap::bucketIndexFor(c.hash, c.buckets), c.index);
    }
}

TEST(HashMap, IntKeysHashToTheirAbsoluteValue)
{
    EXPECT_EQ(DefaultHashGenerator::generateHash(17), 17);
    EXPECT_EQ(DefaultHashGenerator::generateHash(-17), 17);
    EXPECT_EQ(DefaultHashGenerator::generateHash(0), 0);
    // INT_MIN has no positive counterpart, so its hash stays INT_MIN.
    EXPECT_EQ(DefaultHashGenerator::generateHash(INT_MIN), INT_MIN);
}

TEST(HashMap, TextBytesHashAsSignedValues)
{
    const char acute[] = "\xC3\xA9";
    const unsigned char acuteUnsigned[] = { 0xC3, 0xA9 };

    EXPECT_EQ(DefaultHashGenerator::hashBytes("abc", 3), 96354);
    EXPECT_EQ(DefaultHashGenerator::hashBytes(acute, 2), -1978);
    // Signed and unsigned byte arrays must hash alike.
    EXPECT_EQ(DefaultHashGenerator::hashBytes(acuteUnsigned, 2), -1978);
    EXPECT_EQ(DefaultHashGenerator::hashBytes("", 0), 0);

    // Class keys hash through their own hashCode().
    EXPECT_EQ(DefaultHashGenerator::generateHash(TextKey { "abc" }), 96354);
}

TEST(HashMap, TextKeysWithHighBytesLandInTheirBucket)
{
    HashMap<TextKey, int> map;
    map.set(TextKey { "\xC3\xA9" }, 1);
    map.set(TextKey { "abc" }, 2);

    // "abc" is in bucket 2, the accented letter in bucket 6.
    std::vector<std::string> order;
    for (const auto& entry : map)
        order.push_back(entry.key.text);
    // Iteration follows bucket order, 2 before 6, not insertion order.
    EXPECT_EQ(order, (std::vector<std::string> { "abc", "\xC3\xA9" }));
    EXPECT_EQ(map.get(TextKey { "\xC3\xA9" }), 1);
}

TEST(HashMap, NewEntriesGoToTheHeadOfTheirChainAndGrowthReversesChains)
{
    IntMap map;
    setKeys(map, { 1, 17, 33 });
    // All three share one chain, and each new key goes to its head, so the newest comes first.
    EXPECT_EQ(keysInOrder(map), (std::vector<int> { 33, 17, 1 }));

    setKeys(map, { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    EXPECT_EQ(map.getBucketCount(), 32);
    // Growth reverses the shared chain to 1, 33, and 17 moves to bucket 16, after the small keys.
    EXPECT_EQ(keysInOrder(map), (std::vector<int> { 1, 33, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17 }));
}

TEST(HashMap, SettingAnExistingKeyUpdatesWithoutGrowing)
{
    HookedMap map;
    for (int key = 0; key < 12; ++key)
        map.set(key, key);

    // Updating an existing key fires entryUpdated, not entryAdded. It does not grow, even though
    // the map is at its threshold of 12.
    map.set(5, 500);

    EXPECT_EQ(map.getBucketCount(), 16);
    EXPECT_EQ(map.size(), 12);
    EXPECT_EQ(map.get(5), 500);
    EXPECT_EQ(map.updated, 1);
    EXPECT_EQ(map.added, 12);
}

TEST(HashMap, HooksRunAtTheirPointsAndNotDuringGrowth)
{
    HookedMap map;
    for (int key = 0; key < 13; ++key)
        map.set(key, key);
    // Growth on the 13th key re-links entries without firing entryAdded again.
    EXPECT_EQ(map.added, 13);
    EXPECT_EQ(map.removed, 0);

    map.get(3);
    EXPECT_TRUE(map.contains(4));
    // Only get fires entryAccessed, and contains does not.
    EXPECT_EQ(map.accessed, 1);

    map.remove(3);
    // Removing an absent key fires no hook.
    map.remove(99);
    EXPECT_EQ(map.removed, 1);

    map.clear();
    // clear fires entryRemoved for each of the 12 remaining entries: 1 + 12 = 13.
    EXPECT_EQ(map.removed, 13);
}

TEST(HashMap, RemovalKeepsTheOtherEntriesInOrder)
{
    struct Case { int key; bool found; std::vector<int> remaining; };

    for (const auto& c : { Case { 33, true, { 17, 1 } }, Case { 17, true, { 33, 1 } },
                           Case { 1, true, { 33, 17 } }, Case { 49, false, { 33, 17, 1 } } })
    {
        SCOPED_TRACE(c.key);
        IntMap map;
        setKeys(map, { 1, 17, 33 });

        EXPECT_EQ(map.remove(c.key), c.found);
        EXPECT_EQ(keysInOrder(map), c.remaining);
        EXPECT_EQ(map.size(), static_cast<int>(c.remaining.size()));
        EXPECT_FALSE(map.contains(c.key));
    }
}

TEST(HashMap, ClearKeepsTheGrownBucketCount)
{
    IntMap map;
    for (int key = 0; key < 13; ++key)
        map.set(key, key);

    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.getBucketCount(), 32);
    EXPECT_EQ(map.getThreshold(), 24);
    EXPECT_TRUE(keysInOrder(map).empty());

    setKeys(map, { 17, 1 });
    // With 32 buckets kept, 17 and 1 sit in separate buckets, so they iterate in bucket order, not
    // newest first.
    EXPECT_EQ(keysInOrder(map), (std::vector<int> { 1, 17 }));
}

TEST(HashMap, CopyIteratesLikeItsSource)
{
    IntMap source;
    setKeys(source, { 1, 17, 33, 2, 18 });
    // Removing an entry before copying checks that the copy reflects the gap.
    source.remove(17);

    const IntMap copy(source);
    EXPECT_EQ(keysInOrder(copy), keysInOrder(source));
    EXPECT_EQ(copy.getBucketCount(), source.getBucketCount());
    EXPECT_EQ(copy.getThreshold(), source.getThreshold());
    EXPECT_EQ(copy.size(), 4);

    source.set(2, -1);
    // The copy owns its entries, so later changes to the source do not reach it.
    EXPECT_EQ(const_cast<IntMap&>(copy).get(2), 20);
}

TEST(HashMap, AssignmentReinsertsIntoItsOwnBuckets)
{
    IntMap source;
    setKeys(source, { 1, 17, 33 });

    HookedMap target;
    for (int key = 100; key < 113; ++key)
        target.set(key, key);
    ASSERT_EQ(target.getBucketCount(), 32);

    // Calls the base class assignment, so the derived hooks see the old entries removed.
    static_cast<IntMap&>(target) = source;

    EXPECT_EQ(target.removed, 13);
    EXPECT_EQ(target.getBucketCount(), 32);
    // The bucket count stays at 32, but the threshold becomes the source's 12.
    EXPECT_EQ(target.getThreshold(), 12);
    // Reinserting 33, 17, 1 into 32 buckets puts 1 at the head of the chain it shares with 33, and
    // 17 in its own later bucket.
    EXPECT_EQ(keysInOrder(target), (std::vector<int> { 1, 33, 17 }));
    EXPECT_EQ(target.get(33), 330);
}

TEST(HashMap, AssigningAMapToItselfChangesNothing)
{
    IntMap map;
    setKeys(map, { 1, 17, 33 });

    IntMap& alias = map;
    map = alias;

    EXPECT_EQ(keysInOrder(map), (std::vector<int> { 33, 17, 1 }));
}

TEST(HashMap, GetOfAnAbsentKeyGivesADefaultValueAndInsertsNothing)
{
    HookedMap map;
    setKeys(map, { 1, 17 });

    // get of an absent key returns a reference to a default value without inserting. Writing 7
    // through it neither adds the key nor changes what get(49) returns next.
    int& absent = map.get(33);
    EXPECT_EQ(absent, 0);
    absent = 7;

    EXPECT_EQ(map.get(49), 0);
    EXPECT_EQ(map.size(), 2);
    EXPECT_FALSE(map.contains(33));
    // Misses do not fire entryAccessed.
    EXPECT_EQ(map.accessed, 0);

    HashMap<TextKey, std::string> texts;
    // For string values, the default returned on a miss is the empty string.
    EXPECT_EQ(texts.get(TextKey { "missing" }), "");
}
