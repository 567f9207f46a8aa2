#include "dsp/convolution/ConvolverHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Responses are gains k (a scaled impulse), published in increasing order; a freshly adopted
// convolver starts with an empty history, so with constant input 1 every sample of a block
// reads the gain of the convolver the block ran with.
TEST (ConvolverHandOverConcurrency, ReaderProcessesWhileWriterPublishes)
{
    constexpr int publications = 200;
    constexpr int blockSize = 32;
    ConvolverHandOver handOver;
    std::atomic<bool> writerDone { false };

    std::thread writer ([&]
    {
        std::vector<float> response (200, 0.0f);
        for (int k = 2; k < 2 + publications; ++k)
        {
            response[0] = static_cast<float> (k);
            if (k % 50 == 0)
                handOver.publishBlockSize (k % 100 == 0 ? 16 : 64);
            else
                handOver.publish (response.data(), 200);
        }
        writerDone.store (true, std::memory_order_release);
    });

    const std::vector<float> input (blockSize, 1.0f);
    std::vector<float> output (blockSize);
    float lastGain = 1.0f;
    int blocks = 0;
    bool sawLastPublication = false;

    while (! sawLastPublication)
    {
        const bool finished = writerDone.load (std::memory_order_acquire);
        handOver.process (input.data(), output.data(), blockSize);
        ++blocks;

        const float gain = output[0];
        ASSERT_NEAR (gain, std::round (gain), 1e-3) << "block " << blocks;
        ASSERT_GE (std::round (gain), std::round (lastGain)) << "an older response came back";
        for (float value : output)
            ASSERT_NEAR (value, gain, 1e-3) << "block " << blocks << " mixed two responses";

        lastGain = gain;
        sawLastPublication = finished && std::round (gain) == 1 + publications;
    }

    writer.join();
}
