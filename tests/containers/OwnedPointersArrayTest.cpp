/*
 * Checks that OwnedPointersArray destroys pointees exactly when they leave through owning
 * operations, and never for operations that only drop or null slots. OwnedObject::destroyedIds
 * records the ids of destroyed objects in order, and ElementCounters::reset clears it between
 * steps. Each case starts from ids 1 to 5. It then compares the remaining layout, the ids
 * destroyed, and the capacity, which stays at 16. It also checks that the destructor destroys what
 * remains in index order, skipping null slots.
 */
#include "containers/ArrayContentsSupport.h"
#include "containers/OwnedPointersArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Owned = OwnedPointersArray<OwnedObject, ObjectAllocator>;

/** Fills an owning array from ids; 0 stands for a null slot. */
void fill(Owned& array, const std::vector<int>& ids)
{
    for (int id : ids)
        array.add(id == 0 ? nullptr : new OwnedObject(id));
}
} // namespace

TEST(OwnedPointersArray, RemovalsDestroyExactlyWhatLeaves)
{
    struct Case
    {
        const char* name;
        void (*remove)(Owned&);
        std::vector<int> after;
        std::vector<int> destroyedIds;
    };
    // Removals that return an element return null, because the pointee has already been destroyed.
    // setSize never adds slots: 9 leaves the five elements alone. setCount(8) adds three null
    // slots. Setting a slot to the pointer it already holds returns false and destroys nothing.
    const std::vector<Case> cases = {
        {"removeAt", [](Owned& a) { EXPECT_EQ(a.removeAt(1), nullptr); }, {1, 3, 4, 5}, {2}},
        {"removeFirst", [](Owned& a) { EXPECT_EQ(a.removeFirst(), nullptr); }, {2, 3, 4, 5}, {1}},
        {"removeLast", [](Owned& a) { EXPECT_EQ(a.removeLast(), nullptr); }, {1, 2, 3, 4}, {5}},
        {"removeFirstOccurrence", [](Owned& a) { EXPECT_TRUE(a.removeFirstOccurrence(a[2])); }, {1, 2, 4, 5}, {3}},
        {"removeLastOccurrence", [](Owned& a) { EXPECT_TRUE(a.removeLastOccurrence(a[3])); }, {1, 2, 3, 5}, {4}},
        {"removeAllOccurrences", [](Owned& a) { EXPECT_TRUE(a.removeAllOccurrences(a[0])); }, {2, 3, 4, 5}, {1}},
        {"setSize(2)", [](Owned& a) { a.setSize(2); }, {1, 2}, {3, 4, 5}},
        {"setSize(0)", [](Owned& a) { a.setSize(0); }, {}, {1, 2, 3, 4, 5}},
        {"setSize(5)", [](Owned& a) { a.setSize(5); }, {1, 2, 3, 4, 5}, {}},
        {"setSize(9)", [](Owned& a) { a.setSize(9); }, {1, 2, 3, 4, 5}, {}},
        {"setCount(2)", [](Owned& a) { a.setCount(2); }, {1, 2}, {3, 4, 5}},
        {"setCount(8)", [](Owned& a) { a.setCount(8); }, {1, 2, 3, 4, 5, 0, 0, 0}, {}},
        {"clear", [](Owned& a) { a.clear(); }, {}, {1, 2, 3, 4, 5}},
        {"set other", [](Owned& a) { EXPECT_TRUE(a.set(0, new OwnedObject(9))); }, {9, 2, 3, 4, 5}, {1}},
        {"set same", [](Owned& a) { EXPECT_FALSE(a.set(0, a[0])); }, {1, 2, 3, 4, 5}, {}},
        {"set null", [](Owned& a) { EXPECT_TRUE(a.set(4, nullptr)); }, {1, 2, 3, 4, 0}, {5}},
    };
    for (const auto& c : cases)
    {
        {
            Owned array;
            fill(array, {1, 2, 3, 4, 5});
            // Resetting after fill makes destroyedIds record only the operation under test.
            ElementCounters::reset();
            c.remove(array);
            EXPECT_EQ(idsOf(array), c.after) << c.name;
            EXPECT_EQ(OwnedObject::destroyedIds, c.destroyedIds) << c.name;
            EXPECT_EQ(array.getCapacity(), 16) << c.name;
            // A second reset isolates the destruction done by the array's destructor when the
            // scope closes.
            ElementCounters::reset();
        }
        // Null slots (id 0) destroy nothing, so they are left out of the expected destructor
        // order.
        std::vector<int> remaining;
        for (int id : c.after)
            if (id != 0)
                remaining.push_back(id);
        EXPECT_EQ(OwnedObject::destroyedIds, remaining) << c.name << ": the destructor destroys the rest in index order";
    }
}

TEST(OwnedPointersArray, SetCountDropsByPositionAndKeepsTheOrderAroundNullSlots)
{
    Owned array;
    fill(array, {1, 0, 2, 0, 3});
    ElementCounters::reset();
    array.setCount(3);
    EXPECT_EQ(idsOf(array), (std::vector<int>{1, 0, 2}));
    // setCount(3) drops by position and counts null slots, so only the object in the last slot, id
    // 3, is destroyed.
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{3});
}

TEST(OwnedPointersArray, RemoveAllOfAndRetainAllOf)
{
    Owned array;
    fill(array, {1, 2, 3, 4});
    Array<OwnedObject*> listed;
    listed.add(array[1]);
    listed.add(array[1]);
    listed.add(array[3]);
    ElementCounters::reset();
    array.removeAllOf(listed); // the second mention of 2 finds nothing left to remove
    EXPECT_EQ(idsOf(array), (std::vector<int>{1, 3}));
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{2, 4}));

    Array<OwnedObject*> keep;
    keep.add(array[1]);
    ElementCounters::reset();
    // After the removal the array holds 1 and 3, so array[1] is the object with id 3, and only 1
    // is destroyed.
    array.retainAllOf(keep);
    EXPECT_EQ(idsOf(array), std::vector<int>{3});
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{1});

    ElementCounters::reset();
    // Retaining against an empty list removes and destroys every remaining element.
    array.retainAllOf(Array<OwnedObject*>());
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{3});
}

TEST(OwnedPointersArray, ClearKeepsTheStorageForRefilling)
{
    Owned array;
    for (int i = 1; i <= 20; ++i)
        array.add(new OwnedObject(i));
    const std::int64_t capacity = array.getCapacity();
    array.clear();
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_EQ(array.getCapacity(), capacity);
    OwnedObject** const slots = array.getData();
    for (int i = 1; i <= 20; ++i)
        array.add(new OwnedObject(i));
    // An unchanged data pointer shows that refilling to 20 needed no new allocation after clear.
    EXPECT_EQ(array.getData(), slots);
}

TEST(OwnedPointersArray, DroppingOperationsDestroyNothing)
{
    Owned array;
    fill(array, {1, 2, 3});
    OwnedObject* kept[3] = {array[0], array[1], array[2]};
    ElementCounters::reset();
    // The element removed by removeRange and the pointees nulled by resetAll are not destroyed.
    // The test deletes all three itself.
    array.removeRange(0, 1, 0);
    array.resetAll();
    EXPECT_EQ(idsOf(array), (std::vector<int>{0, 0}));
    EXPECT_TRUE(OwnedObject::destroyedIds.empty());
    for (OwnedObject* object : kept)
        delete object;
}

TEST(OwnedPointersArray, InsertionsTakeOwnership)
{
    ElementCounters::reset();
    {
        // Constructing with 2 gives two null slots. Trace: set gives 0,1; insertFirst gives 2,0,1;
        // push gives 2,0,1,3; addAll gives 2,0,1,3,4,0.
        Owned array(2);
        EXPECT_EQ(idsOf(array), (std::vector<int>{0, 0}));
        array.set(1, new OwnedObject(1));
        array.insertFirst(new OwnedObject(2));
        array.push(new OwnedObject(3));
        Array<OwnedObject*> more;
        more.add(new OwnedObject(4));
        more.add(nullptr);
        EXPECT_TRUE(array.addAll(more));
        EXPECT_EQ(idsOf(array), (std::vector<int>{2, 0, 1, 3, 4, 0}));
        EXPECT_TRUE(OwnedObject::destroyedIds.empty());
    }
    // The destructor destroys in index order and skips the two null slots.
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{2, 1, 3, 4}));
}

TEST(OwnedPointersArray, DestroysThroughTheVirtualDestructor)
{
    struct Derived : OwnedObject
    {
        explicit Derived(int derivedId)
            : OwnedObject(derivedId)
        {
        }
        // This vector's heap storage is released only if destruction goes through the virtual
        // destructor down to Derived.
        std::vector<int> payload = std::vector<int>(100, 1);
    };
    ElementCounters::reset();
    {
        Owned array;
        array.add(new Derived(7));
    }
    EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{7});
}

TEST(OwnedPointersArray, OwnsPointeesHeldThroughConstPointers)
{
    ElementCounters::reset();
    {
        // The pointee type is const. Trace: set gives 1; add gives 1,2; moving index 1 to index 0
        // gives 2,1; removeAt(1) destroys 1, and the destructor then destroys 2.
        OwnedPointersArray<const OwnedObject, ObjectAllocator> array(1);
        array.set(0, new OwnedObject(1));
        array.add(new OwnedObject(2));
        array.moveUsingEmptySlots(1, 0, true);
        array.removeAt(1);
        EXPECT_EQ(OwnedObject::destroyedIds, std::vector<int>{1});
    }
    EXPECT_EQ(OwnedObject::destroyedIds, (std::vector<int>{1, 2}));
}
