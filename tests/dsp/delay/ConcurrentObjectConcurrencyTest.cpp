/*
 * Runs a writer thread that posts Records numbered 1 to 200000 into a ConcurrentObject while the
 * main thread keeps adopting, and checks that every value seen is whole, that adopted numbers only
 * rise and that the last post is the last seen.
 */
#include "dsp/delay/ConcurrentObject.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
// A value that is only complete when every word holds the same number: a torn copy shows.
struct Record
{
    std::array<long, 16> words{};

    static Record of(long number)
    {
        Record record;
        record.words.fill(number);
        return record;
    }
};

bool isComplete(const Record& record)
{
    for (long word : record.words)
        if (word != record.words[0])
            return false;
    return true;
}
}

TEST(ConcurrentObjectConcurrencyTest, ReaderSeesOnlyCompleteValuesInOrderAndFinallyTheLatest)
{
    constexpr long lastNumber = 200000;
    ConcurrentObject<Record> mailbox(Record::of(0));
    std::atomic<bool> readerRunning{false};
    std::atomic<bool> writerDone{false};

    std::thread writer([&] {
        // The writer waits for the reader so that posts and adopts overlap.
        while (!readerRunning.load(std::memory_order_acquire))
            std::this_thread::yield();
        for (long number = 1; number <= lastNumber; ++number)
            mailbox.post(Record::of(number));
        writerDone.store(true, std::memory_order_release);
    });

    long lastSeen = 0;
    long adoptions = 0;
    bool sawTornValue = false;
    bool wentBackwards = false;
    readerRunning.store(true, std::memory_order_release);
    for (;;)
    {
        // Posts made before the writer said it was done are all visible to the adopt below.
        const bool writerFinished = writerDone.load(std::memory_order_acquire);
        if (mailbox.adopt())
        {
            ++adoptions;
            // Several posts between adopts leave only the latest, so numbers may skip but must
            // strictly rise.
            wentBackwards = wentBackwards || mailbox.current().words[0] <= lastSeen;
            lastSeen = mailbox.current().words[0];
        }
        sawTornValue = sawTornValue || !isComplete(mailbox.current());
        // A pass that began after the writer was done has adopted the final post, so lastSeen
        // reaches lastNumber.
        if (writerFinished)
            break;
    }
    writer.join();

    EXPECT_FALSE(sawTornValue);
    EXPECT_FALSE(wentBackwards);
    EXPECT_EQ(lastNumber, lastSeen);
    EXPECT_GT(adoptions, 0);
}
