/*
 * Drives eight threads that each take and drop references to one shared object thousands of times
 * at once, then checks that the release hook and the destructor each ran exactly once. Each thread
 * owns one reference taken up front, so the count only reaches zero at the final drop of the last
 * thread to finish.
 */
#include "containers/ReferenceCountedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace
{
    class Shared : public ReferenceCountedObject<Shared>
    {
    public:
        Shared(std::atomic<int>& hookRunsToUse, std::atomic<int>& destructionsToUse)
            : hookRuns(hookRunsToUse), destructions(destructionsToUse) {}

        ~Shared() override { destructions.fetch_add(1); }

        void lastReferenceReleased() override { hookRuns.fetch_add(1); }

        int payload = 0;

    private:
        std::atomic<int>& hookRuns;
        std::atomic<int>& destructions;
    };
}

// Copies of shared texts are made and dropped on the audio and the main thread at once.
TEST(ReferenceCountedObjectConcurrency, HoldersOnManyThreadsDeleteExactlyOnce)
{
    constexpr int threadCount = 8;
    constexpr int roundsPerThread = 20000;

    std::atomic<int> hookRuns { 0 };
    std::atomic<int> destructions { 0 };
    auto* object = new Shared(hookRuns, destructions);
    object->payload = 42;

    // Taken before any thread starts, these keep the count above zero for the whole of every round
    // loop.
    for (int i = 0; i < threadCount; ++i)
        object->takeReference();

    std::barrier start(threadCount);
    std::vector<std::thread> threads;

    for (int i = 0; i < threadCount; ++i)
    {
        threads.emplace_back([&]
        {
            start.arrive_and_wait();

            for (int round = 0; round < roundsPerThread; ++round)
            {
                object->takeReference();
                EXPECT_EQ(object->payload, 42);
                object->dropReference();
            }

            // Releases the reference taken for this thread up front; the last of these eight drops
            // runs the hook and deletes the object.
            object->dropReference();
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(hookRuns.load(), 1);
    EXPECT_EQ(destructions.load(), 1);
}
