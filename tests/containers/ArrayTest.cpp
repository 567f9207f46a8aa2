/*
 * Tests the growable Array container through its visible results: count, capacity, data pointer,
 * element values and what the element counters record. Every growth test expects the new capacity
 * to be the needed count plus half of it plus one, rounded down. Removal, sizing and copy tests
 * check values and capacity, and that slots past the count hold zero values. Self-referencing
 * arguments and copies that throw check that values are taken before storage moves, and that a
 * failed copy leaves the array unchanged.
 */
#include "containers/Array.h"
#include "containers/ArrayContentsSupport.h"
#include "containers/ElementCountersSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

TEST(ArrayGrowth, AppendingGrowsByHalfAgainPlusOne)
{
    Array<int> array;
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_EQ(array.getCapacity(), 16);
    // Each pair is (count reached, expected capacity). A default array starts at 16. The 17th add
    // needs 17 slots, so 17 + 8 + 1 = 26. Then 27 gives 27 + 13 + 1 = 41, and 42 gives 42 + 21 + 1
    // = 64. Capacity holds steady between these points.
    const std::vector<std::pair<int, int>> capacityAfterAdds = {{16, 16}, {17, 26}, {26, 26}, {27, 41}, {41, 41}, {42, 64}};
    for (const auto& [adds, capacity] : capacityAfterAdds)
    {
        while (array.getCount() < adds)
            array.add(array.getCount());
        EXPECT_EQ(array.getCapacity(), capacity) << adds << " adds";
    }
}

TEST(ArrayGrowth, ClearedArrayGrowsFromNothing)
{
    Array<int> array = arrayOf({1, 2, 3});
    // Unlike removing elements one by one, clear drops the storage itself, as the three checks
    // below show.
    array.clear();
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_EQ(array.getCapacity(), 0);
    EXPECT_EQ(array.getData(), nullptr);
    // Growing from no storage follows the same rule. One needed slot gives 1 + 0 + 1 = 2, three
    // give 3 + 1 + 1 = 5, then 6 + 3 + 1 = 10 and 11 + 5 + 1 = 17.
    const std::vector<std::pair<int, int>> capacityAfterAdds = {{1, 2}, {3, 5}, {6, 10}, {11, 17}};
    for (const auto& [adds, capacity] : capacityAfterAdds)
    {
        while (array.getCount() < adds)
            array.add(7);
        EXPECT_EQ(array.getCapacity(), capacity) << adds << " adds";
    }
}

TEST(ArrayGrowth, BulkOperationsGrowOnceByWhatTheyNeed)
{
    Array<int> array = arrayOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Array<int> tenMore = arrayOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    array.addAll(tenMore);
    // addAll grows once for all 20 elements: 20 + 10 + 1 = 31. Adding them one at a time would
    // stop at 26, since only the 17th add grows.
    EXPECT_EQ(array.getCapacity(), 31);

    Array<int> sized;
    sized.setSize(100);
    // 100 + 50 + 1 = 151, sized from the requested count rather than stepped up from 16.
    EXPECT_EQ(sized.getCapacity(), 151);
}

TEST(ArrayGrowth, ExplicitCapacity)
{
    // A capacity of 0 allocates nothing, and the first add then grows the same way a cleared array
    // does.
    Array<int> none(0);
    EXPECT_EQ(none.getData(), nullptr);
    EXPECT_EQ(none.getCapacity(), 0);
    none.add(1);
    EXPECT_EQ(none.getCapacity(), 2);

    Array<int> three(3);
    EXPECT_EQ(three.getCapacity(), 3);
    EXPECT_EQ(three.getCount(), 0);
}

TEST(ArrayGrowth, GrowthAndShiftsNeverCopyElements)
{
    ElementCounters::reset();
    {
        Array<CountedElement> array;
        for (int i = 0; i < 100; ++i)
            array.add(CountedElement(i));
        for (int i = 0; i < 50; ++i)
            array.insert(0, CountedElement(-i));
        // One copy per value put in; temporaries account for the destructions.
        EXPECT_EQ(ElementCounters::copies, 150);
        // No assignments shows that growing and shifting toward the end never assign into live
        // elements.
        EXPECT_EQ(ElementCounters::destructions, 150);
        EXPECT_EQ(ElementCounters::assignments, 0);
        EXPECT_EQ(array[0].value, -49);
        EXPECT_EQ(array[149].value, 99);
    }
    // 150 temporaries plus the 150 elements the array held, which are destroyed when it leaves
    // scope.
    EXPECT_EQ(ElementCounters::destructions, 300);
}

TEST(ArrayAdding, InsertionPositions)
{
    struct Case
    {
        std::vector<int> before;
        int index;
        std::vector<int> after;
    };
    // The cases cover an empty array, an index equal to the count (append) and inserts at the
    // front and middle.
    const std::vector<Case> cases = {{{}, 0, {9}}, {{1, 2}, 2, {1, 2, 9}}, {{1, 2}, 0, {9, 1, 2}}, {{1, 2, 3}, 1, {1, 9, 2, 3}}};
    for (const auto& c : cases)
    {
        Array<int> array;
        for (int v : c.before)
            array.add(v);
        EXPECT_TRUE(array.insert(c.index, 9));
        EXPECT_EQ(valuesOf(array), c.after);
        EXPECT_TRUE(spareSlotsAreZero(array));
    }

    // arrayOf is a support helper; insertFirst, push and set all report success with true.
    Array<int> first = arrayOf({1, 2});
    EXPECT_TRUE(first.insertFirst(9));
    EXPECT_TRUE(first.push(8));
    EXPECT_EQ(valuesOf(first), (std::vector<int>{9, 1, 2, 8}));
    EXPECT_TRUE(first.set(1, 5));
    EXPECT_EQ(valuesOf(first), (std::vector<int>{9, 5, 2, 8}));
}

TEST(ArrayAdding, InsertAllAndAddAll)
{
    Array<int> array = arrayOf({1, 2, 3});
    EXPECT_TRUE(array.insertAll(1, arrayOf({7, 8})));
    EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 7, 8, 2, 3}));
    EXPECT_TRUE(spareSlotsAreZero(array));

    Array<int> small(3);
    small.add(1);
    // Inserting an empty array must not grow storage that still has room (count 1 of 3).
    EXPECT_TRUE(small.insertAll(0, Array<int>()));
    EXPECT_EQ(small.getCapacity(), 3);
    EXPECT_EQ(valuesOf(small), (std::vector<int>{1}));

    Array<int> doubled = arrayOf({1, 2});
    // Appending an array to itself copies only the two elements it held at the call, so it neither
    // loops nor doubles again.
    EXPECT_TRUE(doubled.addAll(doubled));
    EXPECT_EQ(valuesOf(doubled), (std::vector<int>{1, 2, 1, 2}));
}

TEST(ArrayAdding, ValuesFromTheSameArrayAreCopiedBeforeTheStorageMoves)
{
    // Heap-owning elements, so a copy read from a moved slot is caught as a memory fault.
    using HeapValue = std::vector<int>;
    const HeapValue a{1, 1, 1}, b{2, 2, 2};
    Array<HeapValue> full(2);
    full.add(a);
    full.add(b);
    // The array is full at 2 of 2, so this add grows. The argument refers into the old storage and
    // must be copied before that storage goes. The new capacity is 3 + 1 + 1 = 5.
    full.add(full[0]); // grows: full[0] moves with the storage
    // No growth is needed (4 of 5), but shifting from index 0 moves the slot the argument refers
    // to. After this line the array is a, a, b, a.
    full.insert(0, full[2]);
    full.insert(1, full[2]); // the source slot shifts up
    const std::vector<HeapValue> expected = {a, b, a, b, a};
    ASSERT_EQ(full.getCount(), 5);
    EXPECT_EQ(std::vector<HeapValue>(full.begin(), full.end()), expected);

    Array<HeapValue> selfInserted;
    selfInserted.add(a);
    selfInserted.add(b);
    // Inserting an array into itself at 1 places a copy of the original a, b between them, giving
    // a, a, b, b.
    EXPECT_TRUE(selfInserted.insertAll(1, selfInserted));
    EXPECT_EQ(std::vector<HeapValue>(selfInserted.begin(), selfInserted.end()), (std::vector<HeapValue>{a, a, b, b}));
}

TEST(ArraySizing, SetSizeExposesZeroValuesAndDestroysSurplus)
{
    Array<std::vector<int>> vectors;
    // Five zero-valued vectors fit in the default 16 slots, so capacity stays 16.
    vectors.setSize(5);
    EXPECT_EQ(vectors.getCount(), 5);
    EXPECT_EQ(vectors.getCapacity(), 16);
    for (const auto& v : vectors)
        EXPECT_TRUE(v.empty());

    Array<std::vector<int>> grown;
    grown.setSize(20);
    // Sizing to 20 grows straight to 20 + 10 + 1 = 31.
    EXPECT_EQ(grown.getCapacity(), 31);

    ElementCounters::reset();
    Array<CountedElement> counted;
    for (int i = 0; i < 5; ++i)
        counted.add(CountedElement(i));
    // Reset after the adds so only the destructions caused by shrinking are recorded.
    ElementCounters::reset();
    counted.setSize(2);
    // Shrinking destroys the surplus in index order but keeps the capacity.
    EXPECT_EQ(ElementCounters::destroyedValues, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(counted.getCapacity(), 16);
    // Setting the same size again is a no-op.
    counted.setSize(2);
    EXPECT_EQ(counted.getCount(), 2);
    counted.setSize(4);
    // Growing back exposes fresh zero values, not the destroyed 3 and 4.
    EXPECT_EQ(counted[2].value, 0);
    EXPECT_EQ(counted[3].value, 0);
}

TEST(ArraySizing, ResetAllKeepsCountAndStorage)
{
    Array<int*> pointers;
    int p = 1, q = 2;
    pointers.add(&p);
    pointers.add(&q);
    // resetAll sets each element to its zero value (null here) and keeps the count.
    pointers.resetAll();
    EXPECT_EQ(pointers.getCount(), 2);
    EXPECT_EQ(pointers[0], nullptr);
    EXPECT_EQ(pointers[1], nullptr);
}

TEST(ArrayCopying, CopiesKeepCapacityAndAssignmentNeverShrinks)
{
    Array<int> source;
    for (int i = 0; i < 17; ++i)
        source.add(i);
    source.setSize(3);
    // 17 adds grew capacity to 26, and shrinking the count to 3 keeps it.
    EXPECT_EQ(source.getCapacity(), 26);

    const Array<int> copy(source);
    // A copy takes the source's capacity, not just its count.
    EXPECT_EQ(copy.getCapacity(), 26);
    EXPECT_EQ(valuesOf(copy), (std::vector<int>{0, 1, 2}));

    Array<int> target;
    for (int i = 0; i < 20; ++i)
        target.add(i);
    // 20 adds leave target at capacity 26. Assigning 3 elements keeps that larger capacity and
    // zeroes the slots past the new count.
    target = arrayOf({5, 6, 7});
    EXPECT_EQ(target.getCapacity(), 26);
    EXPECT_EQ(valuesOf(target), (std::vector<int>{5, 6, 7}));
    EXPECT_TRUE(spareSlotsAreZero(target));

    Array<int>& alias = target;
    // Self-assignment must leave the contents unchanged.
    target = alias;
    EXPECT_EQ(valuesOf(target), (std::vector<int>{5, 6, 7}));

    Array<int> tooSmall(1);
    // When the target is too small, assignment grows it by the usual rule: 3 + 1 + 1 = 5.
    tooSmall = arrayOf({1, 2, 3});
    EXPECT_EQ(tooSmall.getCapacity(), 5);
}

TEST(ArrayCopying, DestructionEndsElementsInIndexOrder)
{
    {
        Array<CountedElement> array;
        for (int i = 0; i < 3; ++i)
            array.add(CountedElement(i));
        // Reset after filling so the temporaries' destructions are not recorded, only those at the
        // end of the scope.
        ElementCounters::reset();
    }
    EXPECT_EQ(ElementCounters::destroyedValues, (std::vector<int>{0, 1, 2}));
}

namespace
{
// Builds a char array one add at a time, so it has the default capacity of 16 for short text.
Array<char> lettersOf(const std::string& text)
{
    Array<char> array;
    for (char c : text)
        array.add(c);
    return array;
}

std::string textOf(const Array<char>& array)
{
    return std::string(array.begin(), array.end());
}
} // namespace

TEST(ArrayComparing, EqualsComparesCountThenElementsInOrder)
{
    EXPECT_TRUE(Array<int>().equals(Array<int>()));
    EXPECT_TRUE(arrayOf({1, 2}).equals(arrayOf({1, 2})));
    EXPECT_FALSE(arrayOf({1, 2}).equals(arrayOf({2, 1})));

    Array<CountedElement> two, three;
    for (int i = 0; i < 2; ++i)
        two.add(CountedElement(i));
    three = two;
    three.add(CountedElement(2));
    // two holds 2 elements and three holds 3, so the count check alone must decide.
    ElementCounters::reset();
    EXPECT_FALSE(two.equals(three));
    // Zero comparisons shows the count is checked before any element.
    EXPECT_EQ(ElementCounters::comparisons, 0);

    Array<float> withNaN;
    withNaN.add(std::nanf(""));
    // NaN never equals itself, so even an array compared with itself is unequal. equals compares
    // elements, not identity.
    EXPECT_FALSE(withNaN.equals(withNaN));

    int x = 1, y = 1;
    Array<int*> pointsToX, pointsToY;
    pointsToX.add(&x);
    pointsToY.add(&y);
    // Pointer elements compare by address, so equal pointees do not make the arrays equal.
    EXPECT_FALSE(pointsToX.equals(pointsToY));
}

TEST(ArrayRemoving, RemovalsByPosition)
{
    struct Case
    {
        const char* name;
        void (*remove)(Array<char>&);
        std::string after;
    };
    // Each case starts from ABCDE. The removeRange cases record their outcomes: (1, 1, 2) drops B
    // and C, (0, 3, 2) empties the array, (2, 2, 0) drops nothing and (3, 4, 1) drops D and E.
    const std::vector<Case> cases = {
        {"removeAt first", [](Array<char>& a) { EXPECT_EQ(a.removeAt(0), 'A'); }, "BCDE"},
        {"removeAt middle", [](Array<char>& a) { EXPECT_EQ(a.removeAt(2), 'C'); }, "ABDE"},
        {"removeAt last", [](Array<char>& a) { EXPECT_EQ(a.removeAt(4), 'E'); }, "ABCD"},
        {"removeFirst", [](Array<char>& a) { EXPECT_EQ(a.removeFirst(), 'A'); }, "BCDE"},
        {"removeLast", [](Array<char>& a) { EXPECT_EQ(a.removeLast(), 'E'); }, "ABCD"},
        {"removeRange(1, 1, 2)", [](Array<char>& a) { a.removeRange(1, 1, 2); }, "ADE"},
        {"removeRange(0, 3, 2)", [](Array<char>& a) { a.removeRange(0, 3, 2); }, ""},
        {"removeRange(2, 2, 0)", [](Array<char>& a) { a.removeRange(2, 2, 0); }, "ABCDE"},
        {"removeRange(3, 4, 1)", [](Array<char>& a) { a.removeRange(3, 4, 1); }, "ABC"},
    };
    for (const auto& c : cases)
    {
        Array<char> array = lettersOf("ABCDE");
        c.remove(array);
        EXPECT_EQ(textOf(array), c.after) << c.name;
        // Removal never shrinks the storage.
        EXPECT_EQ(array.getCapacity(), 16) << c.name;
        EXPECT_TRUE(spareSlotsAreZero(array)) << c.name;
    }
}

TEST(ArrayRemoving, RemovalsByValue)
{
    struct Case
    {
        const char* name;
        bool (*remove)(Array<char>&);
        bool result;
        std::string after;
    };
    // Each case starts from ABCBD, which holds B twice and A only at index 0. A is the edge for a
    // backward search.
    const std::vector<Case> cases = {
        {"first of two", [](Array<char>& a) { return a.removeFirstOccurrence('B'); }, true, "ACBD"},
        {"last of two", [](Array<char>& a) { return a.removeLastOccurrence('B'); }, true, "ABCD"},
        {"last, held only at 0", [](Array<char>& a) { return a.removeLastOccurrence('A'); }, true, "BCBD"},
        {"first, absent", [](Array<char>& a) { return a.removeFirstOccurrence('Z'); }, false, "ABCBD"},
        {"last, absent", [](Array<char>& a) { return a.removeLastOccurrence('Z'); }, false, "ABCBD"},
        {"all of two", [](Array<char>& a) { return a.removeAllOccurrences('B'); }, true, "ACD"},
        {"all, absent", [](Array<char>& a) { return a.removeAllOccurrences('Z'); }, false, "ABCBD"},
    };
    for (const auto& c : cases)
    {
        Array<char> array = lettersOf("ABCBD");
        EXPECT_EQ(c.remove(array), c.result) << c.name;
        EXPECT_EQ(textOf(array), c.after) << c.name;
        EXPECT_TRUE(spareSlotsAreZero(array)) << c.name;
    }

    // The X values sit at both ends and between the others, so removing all of them must close
    // gaps at the start, middle and end.
    Array<char> thrice = lettersOf("XAXBX");
    EXPECT_TRUE(thrice.removeAllOccurrences('X'));
    EXPECT_EQ(textOf(thrice), "AB");
}

TEST(ArrayRemoving, RemovingAllOccurrencesOfAnElementOfTheArrayItself)
{
    Array<char> array = lettersOf("ABA");
    EXPECT_TRUE(array.removeAllOccurrences(array[0])); // the removals shift what array[0] refers to
    // Had the argument been read through the reference after the first removal, it would have
    // become B. The result B shows it was copied first.
    EXPECT_EQ(textOf(array), "B");
}

TEST(ArrayRemoving, RemovedSlotsComeBackAsZeroValues)
{
    Array<std::vector<int>> vectors;
    vectors.add({1});
    vectors.add({2});
    vectors.add({3});
    vectors.removeAt(2);
    // After removeAt(2) and this call, only {2} remains. setSize(3) then shows that the vacated
    // slots come back as empty vectors, not as the old {1} or {3}.
    vectors.removeRange(0, 0, 1);
    vectors.setSize(3);
    EXPECT_EQ(vectors[0], std::vector<int>{2});
    EXPECT_TRUE(vectors[1].empty());
    EXPECT_TRUE(vectors[2].empty());

    Array<int> emptied = arrayOf({1, 2, 3});
    while (emptied.getCount() > 0)
        emptied.removeLast();
    // Removing elements one by one keeps capacity 16. Only clear drops the storage.
    EXPECT_EQ(emptied.getCapacity(), 16);
}

TEST(ArrayRemoving, RemoveAllOfAndRetainAllOf)
{
    struct Case
    {
        std::string before;
        std::string other;
        std::string afterRemoveAllOf;
        std::string afterRetainAllOf;
    };
    // Each case gives the text before, the other array, and the results of removeAllOf and of
    // retainAllOf. An empty other removes nothing and retains nothing, and an empty array stays
    // empty.
    const std::vector<Case> cases = {
        {"ABCBD", "", "ABCBD", ""},
        {"ABCBD", "DCBA", "", "ABCBD"},
        {"ABCBD", "BZ", "ACD", "BB"},
        {"", "AB", "", ""},
    };
    for (const auto& c : cases)
    {
        Array<char> removed = lettersOf(c.before);
        removed.removeAllOf(lettersOf(c.other));
        EXPECT_EQ(textOf(removed), c.afterRemoveAllOf) << c.before << " / " << c.other;
        Array<char> retained = lettersOf(c.before);
        retained.retainAllOf(lettersOf(c.other));
        EXPECT_EQ(textOf(retained), c.afterRetainAllOf) << c.before << " / " << c.other;
    }
}

TEST(ArrayRemoving, RetainAllOfEndsAndDropsElementsUnequalToThemselves)
{
    const float nan = std::nanf("");
    Array<float> values;
    for (float v : {1.0f, nan, 2.0f, nan, 3.0f})
        values.add(v);
    Array<float> kept;
    kept.add(3.0f);
    kept.add(1.0f);
    kept.add(nan);
    // Both NaNs are dropped even though kept holds a NaN, because NaN equals nothing. The
    // survivors keep their order in values (1 then 3), not their order in kept.
    values.retainAllOf(kept);
    ASSERT_EQ(values.getCount(), 2);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 3.0f);
}

TEST(ArrayReordering, MoveAndSwap)
{
    struct Case
    {
        const char* name;
        void (*reorder)(Array<char>&);
        std::string after;
    };
    // move(1, 3) takes B out of index 1 and puts it at index 3, shifting C and D down. Moving or
    // swapping an index with itself changes nothing.
    const std::vector<Case> cases = {
        {"move(1, 3)", [](Array<char>& a) { a.move(1, 3); }, "ACDBE"},
        {"move(3, 1)", [](Array<char>& a) { a.move(3, 1); }, "ADBCE"},
        {"move(0, 4)", [](Array<char>& a) { a.move(0, 4); }, "BCDEA"},
        {"move(2, 2)", [](Array<char>& a) { a.move(2, 2); }, "ABCDE"},
        {"swap(0, 4)", [](Array<char>& a) { a.swap(0, 4); }, "EBCDA"},
        {"swap(3, 1)", [](Array<char>& a) { a.swap(3, 1); }, "ADCBE"},
        {"swap(2, 2)", [](Array<char>& a) { a.swap(2, 2); }, "ABCDE"},
    };
    for (const auto& c : cases)
    {
        Array<char> array = lettersOf("ABCDE");
        c.reorder(array);
        EXPECT_EQ(textOf(array), c.after) << c.name;
    }
}

TEST(ArraySearching, IndexOfLastIndexOfAndCountOccurrences)
{
    const Array<char> array = lettersOf("ABCBD");
    EXPECT_EQ(array.indexOf('B'), 1);
    EXPECT_EQ(array.lastIndexOf('B'), 3);
    EXPECT_EQ(array.lastIndexOf('A'), 0);
    // A value that is absent gives -1 from both searches.
    EXPECT_EQ(array.indexOf('Z'), -1);
    EXPECT_EQ(array.lastIndexOf('Z'), -1);
    EXPECT_EQ(array.countOccurrences('B'), 2);
    EXPECT_EQ(array.countOccurrences('Z'), 0);
    EXPECT_EQ(Array<char>().countOccurrences('A'), 0);
}

namespace
{
/** An element whose copy fails once copiesLeft runs out, as a copy may when memory is exhausted. */
struct FailingCopy
{
    // The number of copies still allowed. The copy constructor throws once it reaches zero.
    static int copiesLeft;

    FailingCopy(int initialValue = 0)
        : value(std::make_shared<int>(initialValue))
    {
    }

    FailingCopy(const FailingCopy& other)
        : value(other.value)
    {
        // Post-decrement: with copiesLeft at 1, the first copy passes (1 <= 0 is false) and the
        // second throws.
        if (copiesLeft-- <= 0)
            throw std::bad_alloc();
    }

    FailingCopy& operator=(const FailingCopy&) = default;

    bool operator==(const FailingCopy& other) const { return *value == *other.value; }

    std::shared_ptr<int> value;
};

int FailingCopy::copiesLeft = 0;

// This overload reads the shared int in each element, for the FailingCopy tests below.
std::vector<int> valuesOf(const Array<FailingCopy>& array)
{
    std::vector<int> values;
    for (const auto& element : array)
        values.push_back(*element.value);
    return values;
}
} // namespace

TEST(ArrayAdding, AFailedCopyLeavesTheArrayAsItWas)
{
    struct Case
    {
        const char* name;
        int copiesAllowed;
        void (*offer)(Array<FailingCopy>&, const Array<FailingCopy>&);
    };
    // copiesAllowed picks which copy fails: the first for insert, the second of three for
    // insertAll and the third for addAll. These are failures at different depths of a
    // multi-element copy.
    const std::vector<Case> cases = {
        {"insert", 0, [](Array<FailingCopy>& a, const Array<FailingCopy>&) { a.insert(1, FailingCopy(9)); }},
        {"insertAll", 1, [](Array<FailingCopy>& a, const Array<FailingCopy>& other) { a.insertAll(1, other); }},
        {"addAll", 2, [](Array<FailingCopy>& a, const Array<FailingCopy>& other) { a.addAll(other); }},
    };
    for (const auto& c : cases)
    {
        // Allow plenty of copies while building, so only the operation under test can fail.
        FailingCopy::copiesLeft = 100;
        // Capacity 3 filled with 3 elements, so every offer below must grow the array.
        Array<FailingCopy> array(3);
        Array<FailingCopy> other;
        for (int i = 1; i <= 3; ++i)
        {
            array.add(FailingCopy(i));
            other.add(FailingCopy(10 * i));
        }
        FailingCopy::copiesLeft = c.copiesAllowed;
        EXPECT_THROW(c.offer(array, other), std::bad_alloc) << c.name;
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 2, 3})) << c.name;
        // After the throw, the old elements and zeroed spare slots must be intact.
        EXPECT_TRUE(spareSlotsAreZero(array)) << c.name;
        FailingCopy::copiesLeft = 100;
    }
}
