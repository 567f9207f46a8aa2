/*
 * Stress-tests ProcessorCrossfader across threads. The writer thread posts alternating mix levels
 * and delays in milliseconds while the main thread keeps processing blocks until the writer is
 * done. Extra blocks then let a running fade and the last waiting change finish. Finally both
 * processors must hold the last delay and mix that were posted.
 */
#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ProcessorCrossfaderConcurrencyTest, PostsFromAnotherThreadWhileProcessingEndInTheLatestSettings)
{
    using Mixer = DelayMixer<float>;
    constexpr int blockSize = 64;
    constexpr int postCount = 20000;
    ProcessorCrossfader<Mixer, float> crossfader(44100.0f);
    crossfader.addMailbox(Mixer::delayInMilliseconds, -1.0f);
    crossfader.addMailbox(Mixer::delayInSamples, -1.0f);
    crossfader.setBlockSize(blockSize);
    std::atomic<bool> readerRunning{false};
    std::atomic<bool> writerDone{false};

    // The mix has no mailbox: it is written straight into both processors as they run.
    std::thread writer([&] {
        // The writer waits until processing has begun, so its posts overlap the blocks being
        // processed.
        while (!readerRunning.load(std::memory_order_acquire))
            std::this_thread::yield();
        for (int i = 0; i < postCount; ++i)
        {
            crossfader.postChange(Mixer::mixLevel, i % 2 == 0 ? 0.25f : 0.75f);
            crossfader.postChange(Mixer::delayInMilliseconds, static_cast<float>(1 + i % 20));
        }
        writerDone.store(true, std::memory_order_release);
    });

    std::vector<float> block(blockSize, 0.5f);
    readerRunning.store(true, std::memory_order_release);
    // The same buffer is processed again and again; only the absence of failures and the final
    // settings are checked, not the audio.
    while (!writerDone.load(std::memory_order_acquire))
        crossfader.process(block.data(), block.data(), blockSize);
    writer.join();
    for (int i = 0; i < 20; ++i)   // a running fade, then the last change's own
        crossfader.process(block.data(), block.data(), blockSize);

    // The last post has i = 19999, so 1 + 19999 % 20 = 20 ms. That gives 441 * 20 / 10 = 882
    // samples.
    const int lastDelay = 441 * (1 + (postCount - 1) % 20) / 10;
    EXPECT_FALSE(crossfader.isFading());
    EXPECT_EQ(lastDelay, crossfader.getCurrentProcessor().getDelay());
    EXPECT_EQ(lastDelay, crossfader.getNextProcessor().getDelay());
    // The last mix posted has an odd i, so it is 0.75.
    EXPECT_EQ(0.75f, crossfader.getCurrentProcessor().getMixLevel());
    EXPECT_EQ(0.75f, crossfader.getNextProcessor().getMixLevel());
}
