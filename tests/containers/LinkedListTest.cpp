/*
 * Checks LinkedList through its public count, indexed get, add and removeAt. The checks cover
 * append order, removal at each position with both link directions still correct afterwards, and
 * reuse of a list after it has been emptied. They also cover writable access through get,
 * destruction from last to first, and debug-only index assertions. A static_assert also requires
 * that lists can be neither copied nor copy-assigned.
 */
#include "containers/LinkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace
{
    // Collects the values by index through get, so every check also exercises indexed lookup.
    std::vector<std::string> valuesOf(const LinkedList<std::string>& list)
    {
        std::vector<std::string> values;

        for (int i = 0; i < list.getCount(); ++i)
            values.push_back(list.get(i));

        return values;
    }

    void fill(LinkedList<std::string>& list, std::initializer_list<const char*> values)
    {
        for (auto* value : values)
            list.add(value);
    }

    /** Writes its name into a journal when destroyed. */
    struct Named
    {
        std::string name;
        std::vector<std::string>* journal;

        // The temporaries passed to add are destroyed with a null journal. Only the copies held by
        // the list, whose journal is set afterwards, record anything.
        ~Named() { if (journal != nullptr) journal->push_back(name); }
    };
}

// A memberwise copy would share the nodes and free them twice.
static_assert(!std::is_copy_constructible_v<LinkedList<int>> && !std::is_copy_assignable_v<LinkedList<int>>);

TEST(LinkedList, AddAppendsInOrder)
{
    LinkedList<std::string> list;
    EXPECT_EQ(list.getCount(), 0);

    fill(list, { "a", "b", "c" });
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.get(0), "a");
    EXPECT_EQ(list.get(2), "c");
}

TEST(LinkedList, RemoveAtHeadMiddleAndTail)
{
    struct Case { int index; const char* removed; std::vector<std::string> remaining; };

    // Each case removes one of three positions: head, middle and tail.
    for (const auto& c : { Case { 0, "a", { "b", "c" } },
                           Case { 1, "b", { "a", "c" } },
                           Case { 2, "c", { "a", "b" } } })
    {
        SCOPED_TRACE(c.index);
        LinkedList<std::string> list;
        fill(list, { "a", "b", "c" });

        EXPECT_EQ(list.removeAt(c.index), c.removed);
        EXPECT_EQ(valuesOf(list), c.remaining);

        // The links both ways must still hold: an append goes after the remaining last value.
        list.add("d");
        auto expected = c.remaining;
        expected.push_back("d");
        EXPECT_EQ(valuesOf(list), expected);
        // Removing index 0 again checks that the head link is still correct after the earlier
        // removal.
        EXPECT_EQ(list.removeAt(0), c.remaining.front());
    }
}

TEST(LinkedList, RemovingTheOnlyValueLeavesAFreshList)
{
    LinkedList<std::string> list;
    list.add("a");

    EXPECT_EQ(list.removeAt(0), "a");
    EXPECT_EQ(list.getCount(), 0);

    // If the head or tail still pointed at the freed node, this append would be lost or would
    // corrupt the list.
    list.add("b");
    EXPECT_EQ(valuesOf(list), (std::vector<std::string> { "b" }));
}

TEST(LinkedList, GetGivesAWritableValue)
{
    LinkedList<std::string> list;
    fill(list, { "a", "b" });

    list.get(0) = "z";
    EXPECT_EQ(valuesOf(list), (std::vector<std::string> { "z", "b" }));
}

TEST(LinkedList, DestructionRunsFromLastToFirst)
{
    std::vector<std::string> journal;
    {
        LinkedList<Named> list;
        list.add(Named { "a", nullptr });
        list.add(Named { "b", nullptr });
        list.add(Named { "c", nullptr });

        // The journals are set only after all adds, so the log records only the list's own
        // destruction.
        for (int i = 0; i < list.getCount(); ++i)
            list.get(i).journal = &journal;
    }

    // "c", "b", "a" shows that the list destroys its values from the tail towards the head.
    EXPECT_EQ(journal, (std::vector<std::string> { "c", "b", "a" }));
}

TEST(LinkedListDeathTest, IndexOutsideTheListStopsDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "index checks are compiled out of release builds";
#else
    LinkedList<int> list;
    list.add(1);
    // The empty pattern accepts any death message. Index 1 is one past the only element.
    EXPECT_DEATH(list.get(1), "");
    EXPECT_DEATH(list.removeAt(-1), "");
#endif
}
