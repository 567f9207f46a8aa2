/*
 * Tests exercise Array::quickSort through comparators that count and record their calls, and
 * through an array that counts the swaps it is asked to make. Ordering in both directions is
 * checked, both on fixed cases and against std::sort on random keys. Other tests pin down the
 * exact placement of equal keys, what empty and single ranges cost, that a sub-range leaves the
 * rest alone and that scans stay inside the range when the comparator contradicts itself. A death
 * test checks that a singleton comparator still sorts from an exit handler registered before the
 * comparator's first use.
 */
#include "containers/AbstractComparator.h"
#include "containers/Array.h"
#include "containers/Singleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
/** An element ordered by key only; the tag tells equal keys apart. Bitwise relocatable. */
struct Keyed
{
    int key;
    int tag;

    // Compares tag as well, unlike KeyComparator::equals, so keysOf is used where the order of
    // equal keys may vary.
    bool operator==(const Keyed& other) const { return key == other.key && tag == other.tag; }
};

/** Orders by key and records every element it was asked about. */
class KeyComparator : public AbstractComparator<Keyed>
{
public:
    // Only the first argument's tag is recorded.
    int compare(const Keyed& a, const Keyed& b) const override
    {
        seenTags.push_back(a.tag);
        ++calls;
        // Gives -1, 0 or 1 without subtracting, so it cannot overflow; 5 against 3 gives 1 - 0 =
        // 1.
        return (a.key > b.key) - (a.key < b.key);
    }

    bool equals(const Keyed& a, const Keyed& b) const override { return a.key == b.key; }

    // Mutable because compare and equals are const.
    mutable int calls = 0;
    mutable std::vector<int> seenTags;
};

/** A comparator that contradicts itself: everything orders before everything else. */
class AlwaysBefore : public KeyComparator
{
public:
    int compare(const Keyed& a, const Keyed& b) const override
    {
        KeyComparator::compare(a, b);
        return -1;
    }
};

/** Counts the exchanges the sort makes through the virtual swap. */
class SwapCountingArray : public Array<Keyed>
{
public:
    // Counts only if quickSort exchanges through the virtual swap.
    void swap(int first, int second) override
    {
        ++swaps;
        Array<Keyed>::swap(first, second);
    }

    int swaps = 0;
};

// Tags number elements 1, 2, 3 and so on in insertion order, so keys {7, 7} become x1 and x2.
void fill(Array<Keyed>& array, const std::vector<int>& keys)
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        array.add({keys[i], static_cast<int>(i + 1)});
}

std::vector<int> keysOf(const Array<Keyed>& array)
{
    std::vector<int> keys;
    for (const auto& element : array)
        keys.push_back(element.key);
    return keys;
}

std::string tagsOf(const Array<Keyed>& array)
{
    std::string tags;
    // Each element adds "x<tag> ", so the string ends with a space.
    for (const auto& element : array)
        tags.append("x").append(std::to_string(element.tag)).append(" ");
    return tags;
}
} // namespace

TEST(ArrayQuickSort, SortsBothDirections)
{
    struct Case
    {
        std::vector<int> keys;
        bool ascending;
        std::vector<int> sorted;
    };
    const std::vector<Case> cases = {
        {{3, 1, 2}, true, {1, 2, 3}},
        {{3, 1, 2}, false, {3, 2, 1}},
        {{5, 4, 3, 2, 1}, true, {1, 2, 3, 4, 5}},
        {{1, 2, 3, 4, 5}, false, {5, 4, 3, 2, 1}},
        {{2, 2, 1, 1, 3, 3}, true, {1, 1, 2, 2, 3, 3}},
    };
    for (const auto& c : cases)
    {
        Array<Keyed> array;
        fill(array, c.keys);
        KeyComparator comparator;
        // The bounds are inclusive, hence getCount() - 1.
        array.quickSort(comparator, 0, array.getCount() - 1, c.ascending);
        EXPECT_EQ(keysOf(array), c.sorted);
    }
}

TEST(ArrayQuickSort, MatchesAReferenceSortOnRandomInput)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> key(0, 40);
    for (int round = 0; round < 20; ++round)
    {
        // Sizes run 1, 14, 27 up to 248, with keys from 0 to 40, so larger rounds contain many
        // duplicates.
        std::vector<int> keys(static_cast<std::size_t>(round * 13 + 1));
        for (int& k : keys)
            k = key(random);
        Array<Keyed> array;
        fill(array, keys);
        KeyComparator comparator;
        array.quickSort(comparator, 0, array.getCount() - 1, true);
        std::sort(keys.begin(), keys.end());
        // Only keys are compared, since quickSort does not keep equal elements in their original
        // order.
        EXPECT_EQ(keysOf(array), keys);
    }
}

TEST(ArrayQuickSort, EqualElementsAreExchangedNotKeptInOrder)
{
    Array<Keyed> four;
    fill(four, {7, 7, 7, 7});
    KeyComparator comparator;
    four.quickSort(comparator, 0, 3, true);
    // The exact result pins down how equal keys are exchanged.
    EXPECT_EQ(tagsOf(four), "x3 x4 x1 x2 ");

    Array<Keyed> two;
    fill(two, {7, 7});
    // The same comparator is reused; its counters are not checked here.
    two.quickSort(comparator, 0, 1, true);
    EXPECT_EQ(tagsOf(two), "x2 x1 ");
}

TEST(ArrayQuickSort, EmptyAndSingleRanges)
{
    SwapCountingArray empty;
    KeyComparator comparator;
    // An empty range, hi below lo, makes no comparison and no swap.
    empty.quickSort(comparator, 0, -1, true);
    EXPECT_EQ(comparator.calls, 0);
    EXPECT_EQ(empty.swaps, 0);

    SwapCountingArray single;
    fill(single, {4});
    single.quickSort(comparator, 0, 0, true);
    // The comparator's counts carry over from the empty case, which added none, so a single
    // element costs 2 comparisons and 1 swap.
    EXPECT_EQ(comparator.calls, 2);
    EXPECT_EQ(single.swaps, 1);
    EXPECT_EQ(keysOf(single), std::vector<int>{4});
}

TEST(ArrayQuickSort, SortingASubRangeLeavesTheRestAlone)
{
    Array<Keyed> array;
    fill(array, {9, 5, 3, 4, 1, 0});
    KeyComparator comparator;
    array.quickSort(comparator, 1, 4, true);
    // Indices 1 to 4 inclusive, {5, 3, 4, 1}, become {1, 3, 4, 5}, while 9 and 0 stay in place.
    EXPECT_EQ(keysOf(array), (std::vector<int>{9, 1, 3, 4, 5, 0}));
}

TEST(ArrayQuickSort, ScansStayInsideTheRangeWithAnInconsistentComparator)
{
    Array<Keyed> array;
    // The 100s at both ends, tagged 1 and 5, lie outside the sorted range 1 to 3.
    fill(array, {100, 1, 2, 3, 100});
    AlwaysBefore comparator;
    array.quickSort(comparator, 1, 3, true);
    // Only first arguments are recorded, so this checks the left side of each comparison.
    for (const auto& tag : comparator.seenTags)
        EXPECT_TRUE(tag != 1 && tag != 5) << "compared x" << tag << ", outside the range";
    EXPECT_EQ(array[0].tag, 1);
    EXPECT_EQ(array[4].tag, 5);
}

namespace
{
/** A comparator first used after the exit handler below is registered. */
class LateComparator : public AbstractComparator<int>, public Singleton<LateComparator>
{
public:
    int compare(const int& a, const int& b) const override { return (a > b) - (a < b); }
    bool equals(const int& a, const int& b) const override { return a == b; }
};

void sortThree(const char* when)
{
    Array<int> values;
    for (int value : { 3, 1, 2 })
        values.add(value);
    // In the death test this is the comparator's first use, made after sortAtExit has been
    // registered.
    values.quickSort(LateComparator::getInstance(), 0, values.getCount() - 1, true);
    // Written to stderr, which EXPECT_EXIT matches against.
    std::fprintf(stderr, "%s: %d %d %d\n", when, values[0], values[1], values[2]);
}

void sortAtExit()
{
    sortThree("sorted at exit");
}
}

TEST(ArraySortDeathTest, AComparatorStillSortsFromAnExitHandlerRegisteredBeforeItsFirstUse)
{
    // exit runs atexit handlers and destroys static objects in reverse order of registration.
    // Anything with static storage that the first use constructs is therefore torn down before
    // sortAtExit runs, and the second sort must still print 1 2 3 and exit with code 0.
    EXPECT_EXIT(
        {
            std::atexit(sortAtExit);
            sortThree("sorted before exit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "sorted before exit: 1 2 3\nsorted at exit: 1 2 3");
}
