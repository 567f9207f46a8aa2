/*
 * Checks that OwnedPointersSet destroys pointees that leave through owning operations, as the
 * array version does. Unlike the array, it refuses a pointer it already holds, and a refused
 * pointer stays with the caller. The tests also cover destruction from first to last, and
 * operations that drop slots without destroying anything. They also cover adopt, which appends and
 * takes ownership, and destroys its argument when growing the storage fails. Capacity stays at 16
 * across these removals.
 */
#include "containers/ArrayContentsSupport.h"
#include "containers/OwnedPointersSet.h"

#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace
{
using OwnedSet = OwnedPointersSet<OwnedObject, ObjectAllocator>;

void fill(OwnedSet& set, const std::vector<int>& ids)
{
    for (int id : ids)
        set.add(new OwnedObject(id));
}
} // namespace

TEST(OwnedPointersSet, RemovalsDestroyExactlyWhatLeaves)
{
    struct Case
    {
        const char* name;
        void (*remove)(OwnedSet&);
        std::vector<int> after;
        std::vector<int> destroyedIds;
    };
    const std::vector<Case> cases = {
        {"removeAt", [](OwnedSet& s) { EXPECT_EQ(s.removeAt(1), nullptr); }, {1, 3}, {2}},
        {"removeFirst", [](OwnedSet& s) { EXPECT_EQ(s.removeFirst(), nullptr); }, {2, 3}, {1}},
        {"removeLast", [](OwnedSet& s) { EXPECT_EQ(s.removeLast(), nullptr); }, {1, 2}, {3}},
        {"removeFirstOccurrence", [](OwnedSet& s) { EXPECT_TRUE(s.removeFirstOccurrence(s[1])); }, {1, 3}, {2}},
        {"clear", [](OwnedSet& s) { s.clear(); }, {}, {1, 2, 3}},
        {"set new", [](OwnedSet& s) { EXPECT_TRUE(s.set(0, new OwnedObject(9))); }, {9, 2, 3}, {1}},
        {"set held elsewhere", [](OwnedSet& s) { EXPECT_FALSE(s.set(0, s[2])); }, {1, 2, 3}, {}},
        {"set held in place", [](OwnedSet& s) { EXPECT_FALSE(s.set(0, s[0])); }, {1, 2, 3}, {}},
    };
    for (const auto& c : cases)
    {
        OwnedSet set;
        fill(set, {1, 2, 3});
        ElementCounters::reset();
        c.remove(set);
        EXPECT_EQ(idsOf(set), c.after) << c.name;
        EXPECT_EQ(OwnedObject::destroyedIds, c.destroyedIds) << c.name;
        EXPECT_EQ(set.getCapacity(), 16) << c.name;
    }
}

TEST(OwnedPointersSet, ARefusedPointerStaysWithItsCaller)
{
    ElementCounters::reset();
    auto* object = new OwnedObject(1);
    {
        OwnedSet set;
        EXPECT_TRUE(set.add(object));
        // Both refusals leave the object owned only through the first add, so it is destroyed
        // once, when the set goes.
        EXPECT_FALSE(set.add(object));
        EXPECT_FALSE(set.insertFirst(object));
        EXPECT_EQ(set.getCount(), 1);
        EXPECT_TRUE(OwnedObject::destroyedIds.empty());
    }
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{1});

    auto* refused = new OwnedObject(2);
    OwnedSet other;
    other.add(refused);
    Array<OwnedObject*> offered;
    offered.add(refused);
    offered.add(new OwnedObject(3));
    // addAll reports false because 2 was refused, but 3 is still appended and owned.
    EXPECT_FALSE(other.addAll(offered));
    EXPECT_EQ(idsOf(other), (std::vector<int>{2, 3}));
}

TEST(OwnedPointersSet, DestructionDestroysFirstToLast)
{
    ElementCounters::reset();
    {
        OwnedSet set;
        fill(set, {1, 2, 3});
    }
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{1, 2, 3}));
}

TEST(OwnedPointersSet, RemoveAllOfAndRetainAllOf)
{
    OwnedSet set;
    fill(set, {1, 2, 3, 4});
    Array<OwnedObject*> listed;
    listed.add(set[0]);
    listed.add(set[2]);
    ElementCounters::reset();
    set.removeAllOf(listed);
    EXPECT_EQ(idsOf(set), (std::vector<int>{2, 4}));
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{1, 3}));

    ElementCounters::reset();
    set.retainAllOf(Array<OwnedObject*>());
    EXPECT_EQ(set.getCount(), 0);
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{2, 4}));
}

TEST(OwnedPointersSet, SetSizeRemoveRangeAndResetAllDropWithoutDestroying)
{
    OwnedSet set;
    fill(set, {1, 2, 3, 4});
    // The pointers are copied first, because the operations below drop them without destroying
    // them.
    std::vector<OwnedObject*> dropped(set.begin(), set.end());
    ElementCounters::reset();
    // Trace: setSize(3) gives 1,2,3. removeRange leaves two entries, and resetAll nulls them to
    // 0,0.
    set.setSize(3);
    set.removeRange(0, 1, 0);
    set.resetAll();
    EXPECT_EQ(idsOf(set), (std::vector<int>{0, 0}));
    EXPECT_TRUE(OwnedObject::destroyedIds.empty());
    for (OwnedObject* object : dropped)
        delete object;
}

// Banks of many programs filled their sets with add, whose search made reading quadratic.
TEST(OwnedPointersSet, AdoptedPointersAreAppendedAndOwned)
{
    ElementCounters::reset();
    std::vector<int> ids;
    {
        OwnedSet set;
        for (int id = 1; id <= 40; ++id)
        {
            set.adopt(new OwnedObject(id));
            ids.push_back(id);
        }
        EXPECT_EQ(idsOf(set), ids);
        EXPECT_TRUE(OwnedObject::destroyedIds.empty());

        const int64_t capacity = set.getCapacity();
        set.clear();
        EXPECT_EQ(set.getCount(), 0);
        EXPECT_EQ(set.getCapacity(), capacity);
        // clear destroys in index order, 1 to 40, and keeps the grown capacity.
        EXPECT_EQ(OwnedObject::destroyedIds, ids);
    }
    // The already empty set destroys nothing more when it goes out of scope.
    EXPECT_EQ(OwnedObject::destroyedIds, ids);
}

TEST(OwnedPointersSet, APointerAdoptedWhenTheStorageCannotGrowIsDestroyed)
{
    OwnedSet set;
    // Sixteen elements fill the capacity of 16, so adopting a seventeenth needs new storage.
    fill(set, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ASSERT_EQ(set.getCapacity(), 16);
    auto* object = new OwnedObject(17);
    ElementCounters::reset();

    FailingAllocations allocations;
    // The arranged allocation failure is meant to hit the growth that adopt needs.
    // failureDelivered below confirms that it was actually hit.
    allocations.failCall(1);
    EXPECT_THROW(set.adopt(object), std::bad_alloc);
    EXPECT_TRUE(allocations.failureDelivered());
    // The adopted object is destroyed even though it never entered the set, and the sixteen held
    // elements are kept.
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{17});
    EXPECT_EQ(set.getCount(), 16);
}
