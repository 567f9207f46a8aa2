/*
 * Tests ParkedParameterValues. Park keeps the latest value per index, and take passes the parked
 * values to a callback in arrival order, then leaves the table empty. Indices outside the table
 * are ignored, and forget drops a parked value.
 */
#include "framework/core/ParkedParameterValues.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    // Collects one take into a vector so the order can be compared.
    std::vector<std::pair<int, float>> takeAll(ParkedParameterValues& table)
    {
        std::vector<std::pair<int, float>> taken;
        table.take([&](int index, float value) { taken.emplace_back(index, value); });
        return taken;
    }
}

// A value replaced by a newer one for its index takes the newer one's place in the order.
TEST(ParkedParameterValues, HandsValuesOverInTheOrderTheyArrived)
{
    ParkedParameterValues table(4);
    table.park(3, 0.1f);
    table.park(1, 0.2f);
    table.park(3, 0.3f);
    table.park(0, 0.4f);
    table.park(4, 0.5f);
    table.park(-1, 0.6f);
    // Trace: 3, 1, 3 again, 0 gives the order 1, 3, 0, because the second 3 moves behind 1. The
    // values for indices 4 and -1 were never kept.
    EXPECT_EQ(takeAll(table), (std::vector<std::pair<int, float>> {{1, 0.2f}, {3, 0.3f}, {0, 0.4f}}));
    EXPECT_TRUE(takeAll(table).empty());

    table.park(2, 0.7f);
    table.park(1, 0.8f);
    EXPECT_EQ(takeAll(table), (std::vector<std::pair<int, float>> {{2, 0.7f}, {1, 0.8f}}));
}

TEST(ParkedParameterValues, AForgottenValueIsNotHandedOver)
{
    ParkedParameterValues table(3);
    table.park(0, 0.1f);
    table.park(2, 0.2f);
    // Forgetting 0 drops its value. Forgetting 1, which holds nothing, and 3, outside the table,
    // change nothing.
    table.forget(0);
    table.forget(1);
    table.forget(3);
    EXPECT_EQ(takeAll(table), (std::vector<std::pair<int, float>> {{2, 0.2f}}));

    table.park(0, 0.3f);
    EXPECT_EQ(takeAll(table), (std::vector<std::pair<int, float>> {{0, 0.3f}}));
}
