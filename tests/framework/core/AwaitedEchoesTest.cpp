/*
 * Tests AwaitedEchoes, which records the values set for each parameter index and tells whether a
 * value arriving from the host is the echo of one. A match consumes that value and every earlier
 * one. A value matching none ends the wait.
 */
#include "framework/core/AwaitedEchoes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Values set for one parameter, then the values the host sends back in order, each with
// whether it is the echo of one set (which the program holds already, or has moved on from).
TEST(AwaitedEchoes, TellsTheHostsEchoesFromItsOwnValues)
{
    struct Case
    {
        std::string what;
        std::vector<float> set;
        std::vector<std::pair<float, bool>> arriving;
    };
    // Example "echoes merged into the last": 0.2, 0.4 and 0.7 are set. The arrival of 0.4 matches
    // and drops 0.2 before it, so a later 0.2 is the host's own.
    const Case cases[] = {
        {"each echo in its turn", {0.2f, 0.7f}, {{0.2f, true}, {0.7f, true}}},
        {"after the last echo the host's values are its own", {0.2f, 0.7f}, {{0.7f, true}, {0.7f, false}, {0.2f, false}}},
        {"echoes merged into the last", {0.2f, 0.4f, 0.7f}, {{0.4f, true}, {0.2f, false}}},
        {"a value of the host's own ends the wait", {0.2f, 0.7f}, {{0.5f, false}, {0.7f, false}}},
        {"a value set twice comes back twice", {0.2f, 0.7f, 0.2f}, {{0.2f, true}, {0.7f, true}, {0.2f, true}, {0.2f, false}}},
        {"a value set again at once comes back once", {0.2f, 0.2f}, {{0.2f, true}, {0.2f, false}}},
        {"nothing set", {}, {{0.2f, false}}},
    };

    for (const Case& c : cases)
    {
        // Two indices, 0 and 1; every case uses index 1 with a fresh object.
        AwaitedEchoes echoes(2);
        for (const float value : c.set)
            echoes.expect(1, value);
        for (const auto& [value, isEcho] : c.arriving)
            EXPECT_EQ(echoes.isEcho(1, value), isEcho) << c.what << ": " << value;
    }
}

// Storing depth + 1 values pushes out the oldest, 0.0, while 0.01 is still awaited.
TEST(AwaitedEchoes, PastItsDepthTheOldestValueIsGivenUp)
{
    AwaitedEchoes echoes(1);
    for (int i = 0; i <= AwaitedEchoes::depth; ++i)
        echoes.expect(0, static_cast<float>(i) / 100.0f);
    EXPECT_TRUE(echoes.isEcho(0, 0.01f));
    EXPECT_FALSE(echoes.isEcho(0, 0.0f));
}

TEST(AwaitedEchoes, EachIndexWaitsOnItsOwn)
{
    AwaitedEchoes echoes(2);
    echoes.expect(0, 0.2f);
    echoes.expect(1, 0.2f);
    // Indices -1 and 2 are outside the two-index table: expecting or forgetting them has no
    // effect, and isEcho returns false for them.
    echoes.expect(-1, 0.2f);
    echoes.expect(2, 0.2f);
    echoes.forget(0);
    echoes.forget(2);
    EXPECT_FALSE(echoes.isEcho(0, 0.2f));
    EXPECT_TRUE(echoes.isEcho(1, 0.2f));
    EXPECT_FALSE(echoes.isEcho(-1, 0.2f));
    EXPECT_FALSE(echoes.isEcho(2, 0.2f));
}
