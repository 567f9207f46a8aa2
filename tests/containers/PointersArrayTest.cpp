/*
 * Checks PointersArray, which stores pointers it does not own. Letters maps letters to distinct
 * addresses in a small array, so layouts can be written and read as strings such as "AB0CD". The
 * tests cover moveUsingEmptySlots with and without using null slots, the growth rule of setCount,
 * construction with a count of null slots, and indexOf comparing addresses without reading the
 * pointees.
 */
#include "containers/PointersArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** Letters stand for distinct pointees, '0' for a null slot. */
struct Letters
{
    char pointees[26] = {};

    PointersArray<char> make(const std::string& layout)
    {
        PointersArray<char> array;
        for (char c : layout)
            array.add(c == '0' ? nullptr : &pointees[c - 'A']);
        return array;
    }

    std::string read(const PointersArray<char>& array) const
    {
        std::string layout;
        for (char* p : array)
            layout += p == nullptr ? '0' : static_cast<char>('A' + (p - pointees));
        return layout;
    }
};
} // namespace

TEST(PointersArray, MoveUsingEmptySlots)
{
    struct Case
    {
        std::string before;
        int from;
        int to;
        bool useEmptySlots;
        std::string after;
    };
    // With the flag, the null nearest the destination becomes the gap, entries between it and the
    // destination shift one step, and the origin becomes null. For "AB0CD" moving 4 to 0: A and B
    // shift into the null at 2, D lands at 0, and slot 4 becomes null, giving "DABC0". Without a
    // null on the way, this is a plain move.
    const std::vector<Case> cases = {
        {"AB0CD", 4, 0, true, "DABC0"},
        {"AB0CD", 4, 0, false, "DAB0C"},
        {"A0B0C", 0, 4, true, "00BCA"},
        {"ABC", 0, 2, true, "BCA"},
        {"ABC", 1, 1, true, "ABC"},
        {"ABC", 1, 1, false, "ABC"},
        {"A0C", 0, 1, true, "0AC"},   // null at the destination: only two slots change
        {"ABC0", 3, 0, true, "0ABC"}, // a null origin is never the gap
        {"AB0CD", 4, 1, true, "ADBC0"},
        {"0BC", 0, 2, true, "BC0"}, // moving a null: plain move, no other null between
        {"A0C", 2, 0, true, "CA0"},
        {"A00D", 0, 3, true, "00DA"}, // only the null nearest the destination is used
    };
    Letters letters;
    for (const auto& c : cases)
    {
        PointersArray<char> array = letters.make(c.before);
        array.moveUsingEmptySlots(c.from, c.to, c.useEmptySlots);
        EXPECT_EQ(letters.read(array), c.after) << c.before << " " << c.from << "->" << c.to << " " << c.useEmptySlots;
    }
}

TEST(PointersArray, MovingANullElementWithTheFlagLeavesBothEndsNull)
{
    Letters letters;
    PointersArray<char> array = letters.make("0A0B");
    // Moving the null at 0 to 3 shifts B into the null at 2 and puts null at 3, while the origin
    // stays null.
    array.moveUsingEmptySlots(0, 3, true);
    EXPECT_EQ(letters.read(array), "0AB0");
    PointersArray<char> direct = letters.make("00A");
    // Moving a null onto a null changes nothing.
    direct.moveUsingEmptySlots(0, 1, true);
    EXPECT_EQ(letters.read(direct), "00A");
}

TEST(PointersArray, SetCountGrowsByHalfAgainPlusOneAndNullsWhatItDrops)
{
    // New capacity is count + count / 2 + 1 once the initial 16 is exceeded. For example, 17 + 8 +
    // 1 = 26, 20 + 10 + 1 = 31 and 32 + 16 + 1 = 49.
    const std::vector<std::pair<int, int>> capacityForCount = {{16, 16}, {17, 26}, {20, 31}, {32, 49}};
    for (const auto& [newCount, capacity] : capacityForCount)
    {
        PointersArray<int> array;
        array.setCount(newCount);
        EXPECT_EQ(array.getCount(), newCount);
        EXPECT_EQ(array.getCapacity(), capacity) << newCount;
        for (int* p : array)
            EXPECT_EQ(p, nullptr);
    }

    int a = 1, b = 2, c = 3;
    PointersArray<int> array;
    array.add(&a);
    array.add(&b);
    array.add(&c);
    array.setCount(1);
    EXPECT_EQ(array.getCount(), 1);
    EXPECT_EQ(array.getCapacity(), 16);
    // The slots dropped by setCount(1) were nulled, so growing again shows null and not the old &b
    // and &c.
    array.setCount(3);
    EXPECT_EQ(array[0], &a);
    EXPECT_EQ(array[1], nullptr);
    EXPECT_EQ(array[2], nullptr);
    array.setCount(0);
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_EQ(array.getCapacity(), 16);
}

TEST(PointersArray, ConstructionWithACountOfNullElements)
{
    PointersArray<int> five(5);
    EXPECT_EQ(five.getCount(), 5);
    EXPECT_EQ(five.getCapacity(), 5);
    for (int* p : five)
        EXPECT_EQ(p, nullptr);

    PointersArray<int> none(0);
    // A count of 0 allocates nothing.
    EXPECT_EQ(none.getData(), nullptr);
    int x = 0;
    none.add(&x);
    // The first add from capacity 0 grows to 1 + 0 + 1 = 2.
    EXPECT_EQ(none.getCapacity(), 2);
}

TEST(PointersArray, DestroyedPointeesAreNeverFollowed)
{
    auto* array = new PointersArray<std::string>;
    auto* text = new std::string("gone");
    array->add(text);
    delete text;
    // indexOf compares pointer values only, so a dangling pointer is still found at index 0
    // without its freed string being read.
    EXPECT_EQ(array->indexOf(text), 0);
    delete array;
}
