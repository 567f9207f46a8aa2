/*
 * Checks that eight threads calling getInstance at the same moment get one instance, built once,
 * and that none sees it before its constructor has finished. The barrier releases the threads
 * together and the constructor sleeps, so the others call in while the first is still building;
 * each thread records the address it got and the ready flag, which the constructor sets only as
 * its last step.
 */
#include "containers/Singleton.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    std::atomic<int> constructions { 0 };

    /** Slow to build, so that every thread arrives while the first one is still building it. */
    class SlowToBuild : public Singleton<SlowToBuild>
    {
    public:
        SlowToBuild()
        {
            constructions.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready = 1;
        }

        int ready = 0;
    };
}

TEST(SingletonConcurrency, EightThreadsAtOnceBuildOneInstance)
{
    constexpr int threadCount = 8;
    std::array<SlowToBuild*, threadCount> seen {};
    std::array<int, threadCount> readiness {};
    std::barrier start(threadCount);
    std::vector<std::thread> threads;

    for (int i = 0; i < threadCount; ++i)
    {
        threads.emplace_back([&, i]
        {
            start.arrive_and_wait();
            seen[(size_t) i] = &SlowToBuild::getInstance();
            readiness[(size_t) i] = seen[(size_t) i]->ready;
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(constructions.load(), 1);

    for (int i = 0; i < threadCount; ++i)
    {
        EXPECT_EQ(seen[(size_t) i], seen[0]);
        EXPECT_EQ(readiness[(size_t) i], 1) << "thread " << i << " saw a half-built instance";
    }
}
