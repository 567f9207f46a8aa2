/*
 * Checks Set, an ordered collection that refuses an element equal to one it already holds, and
 * PointersSet, which compares the pointers themselves. The table-driven test gives each adding
 * operation a fresh {1, 2, 3} and compares both the returned flag and the resulting order, which
 * pins down that bulk adds return false when any offered element was refused while still adding
 * the rest. Other tests cover how insertAll positions shift past refusals, float equality, a
 * custom operator==, and position-wise equals.
 */
#include "containers/ArrayContentsSupport.h"
#include "containers/PointersSet.h"
#include "containers/Set.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace
{
Set<int> setOf(std::initializer_list<int> values)
{
    Set<int> set;
    for (int value : values)
        set.add(value);
    return set;
}

/** A name compared ignoring letter case, the way banks are told apart. Bitwise relocatable. */
struct CaseInsensitiveName
{
    // All eight bytes take part in the comparison; the brace initialisers used below fill the
    // bytes after a shorter name with zeros, so "User" compares cleanly.
    char text[8];

    bool operator==(const CaseInsensitiveName& other) const
    {
        for (int i = 0; i < 8; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(other.text[i])))
                return false;
        return true;
    }
};
} // namespace

TEST(Set, AddingOperationsRefuseEqualElements)
{
    struct Case
    {
        const char* name;
        bool (*offer)(Set<int>&);
        bool result;
        std::vector<int> after;
    };
    // "set equal in place" returns false even though the value is unchanged; in "insertAll with a
    // repeat" 4 goes to index 0, the second 4 is refused at index 1, and 5 goes to index 2, giving
    // {4, 1, 5, 2, 3}.
    const std::vector<Case> cases = {
        {"add new", [](Set<int>& s) { return s.add(9); }, true, {1, 2, 3, 9}},
        {"add held", [](Set<int>& s) { return s.add(2); }, false, {1, 2, 3}},
        {"push held", [](Set<int>& s) { return s.push(3); }, false, {1, 2, 3}},
        {"insert new", [](Set<int>& s) { return s.insert(1, 9); }, true, {1, 9, 2, 3}},
        {"insert held", [](Set<int>& s) { return s.insert(1, 1); }, false, {1, 2, 3}},
        {"insertFirst new", [](Set<int>& s) { return s.insertFirst(9); }, true, {9, 1, 2, 3}},
        {"insertFirst held", [](Set<int>& s) { return s.insertFirst(3); }, false, {1, 2, 3}},
        {"set new", [](Set<int>& s) { return s.set(1, 9); }, true, {1, 9, 3}},
        {"set equal in place", [](Set<int>& s) { return s.set(1, 2); }, false, {1, 2, 3}},
        {"set held elsewhere", [](Set<int>& s) { return s.set(1, 3); }, false, {1, 2, 3}},
        {"addAll with a repeat", [](Set<int>& s) { return s.addAll(arrayOf({4, 2, 4, 5})); }, false, {1, 2, 3, 4, 5}},
        {"addAll empty", [](Set<int>& s) { return s.addAll(Array<int>()); }, true, {1, 2, 3}},
        {"addAll new", [](Set<int>& s) { return s.addAll(arrayOf({7, 8})); }, true, {1, 2, 3, 7, 8}},
        {"insertAll with a repeat", [](Set<int>& s) { return s.insertAll(0, arrayOf({4, 4, 5})); }, false, {4, 1, 5, 2, 3}},
        {"insertAll empty", [](Set<int>& s) { return s.insertAll(1, Array<int>()); }, true, {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        Set<int> set = setOf({1, 2, 3});
        EXPECT_EQ(c.offer(set), c.result) << c.name;
        EXPECT_EQ(valuesOf(set), c.after) << c.name;
    }

    // An empty set holds nothing to be equal to, so the first insertFirst or add succeeds.
    Set<int> empty;
    EXPECT_TRUE(empty.insertFirst(1));
    Set<int> alsoEmpty;
    EXPECT_TRUE(alsoEmpty.add(1));
}

// Trace: X goes to index 0 giving XAB, A is refused at index 1 but still uses that index, and Y
// goes to index 2, giving XAYB rather than XYAB.
TEST(Set, InsertAllKeepsEachOfferedPositionAfterRefusals)
{
    Set<char> set;
    set.add('A');
    set.add('B');
    Array<char> offered;
    for (char c : std::string("XAY"))
        offered.add(c);
    EXPECT_FALSE(set.insertAll(0, offered));
    EXPECT_EQ(std::string(set.begin(), set.end()), "XAYB");
}

// The two 1s are refused at indices 1 and 2, and 5 would go to index 3, past a count of 1, so it
// lands at the end.
TEST(Set, InsertAllAppendsOncePositionsRunPastTheEnd)
{
    Set<int> set = setOf({1});
    EXPECT_FALSE(set.insertAll(1, arrayOf({1, 1, 5})));
    EXPECT_EQ(valuesOf(set), (std::vector<int>{1, 5}));
}

// Equality is the float ==, so NaN never equals itself: it is added twice, and set(0, NaN)
// succeeds though a NaN is already there; 0.0 and -0.0 compare equal, so either refuses the other.
TEST(Set, FloatEquality)
{
    const float nan = std::nanf("");
    Set<float> withNaN;
    EXPECT_TRUE(withNaN.add(nan));
    EXPECT_TRUE(withNaN.add(nan));
    EXPECT_EQ(withNaN.getCount(), 2);
    EXPECT_TRUE(withNaN.set(0, nan));

    for (const auto& [held, offered] : {std::pair{0.0f, -0.0f}, std::pair{-0.0f, 0.0f}})
    {
        Set<float> zero;
        zero.add(held);
        EXPECT_FALSE(zero.add(offered));
        EXPECT_EQ(zero.getCount(), 1);
    }

    Set<float> three;
    for (float v : {1.0f, 2.0f, 3.0f})
        three.add(v);
    // resetAll zeroes each element without removing the copies that are now equal, so the count
    // stays at 3.
    three.resetAll();
    ASSERT_EQ(three.getCount(), 3);
    for (float v : three)
        EXPECT_EQ(v, 0.0f);
}

TEST(Set, UsesTheElementTypesOwnEquality)
{
    Set<CaseInsensitiveName> banks;
    EXPECT_TRUE(banks.add({"Factory"}));
    EXPECT_FALSE(banks.add({"FACTORY"}));
    EXPECT_TRUE(banks.add({"User"}));
    EXPECT_EQ(banks.getCount(), 2);
}

// Order matters: the same elements in another order are not equal.
TEST(Set, EqualsComparesPositionByPosition)
{
    EXPECT_FALSE(setOf({1, 2}).equals(setOf({2, 1})));
    EXPECT_TRUE(setOf({1, 2}).equals(setOf({1, 2})));
}

TEST(PointersSet, ComparesPointersNotPointees)
{
    // a and b hold equal values at different addresses, so both are added and only the second &a
    // is refused.
    int a = 5, b = 5;
    PointersSet<int> set;
    EXPECT_TRUE(set.add(&a));
    EXPECT_TRUE(set.add(&b));
    EXPECT_FALSE(set.add(&a));
    EXPECT_EQ(set.getCount(), 2);
}
