#include "dsp/convolution/ConvolverHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Long responses at a small block, so that the published convolvers carry tail segments: each
// response is k times an impulse at the very end of the response, where the largest segment
// plays it. With constant input 1 and an empty history, a convolver adopted at sample s outputs 0
// until s + 19999 and k after it, so a wrong hand-over (a torn or an older convolver, a segment's
// half-done work) shows as a value that is neither 0 nor the gain published.
TEST (FFTConvolverNonUniformConcurrency, AudioThreadProcessesWhileTheMainThreadPublishesLongResponses)
{
    constexpr int publications = 12;
    constexpr int blockSize = 32;
    constexpr int length = 20000;
    ConvolverHandOver handOver;
    handOver.publishBlockSize (blockSize);
    handOver.adoptLatest();

    std::atomic<bool> writerDone { false };
    std::atomic<int> tailedPublications { 0 };

    std::thread writer ([&]
    {
        std::vector<float> response (length, 0.0f);
        for (int k = 2; k < 2 + publications; ++k)
        {
            response[length - 1] = static_cast<float> (k);
            handOver.publish (response.data(), length);
            if (handOver.getLastPublished().getTailCount() > 0)
                tailedPublications.fetch_add (1);
        }
        writerDone.store (true, std::memory_order_release);
    });

    const std::vector<float> input (blockSize, 1.0f);
    std::vector<float> output (blockSize);
    float lastGain = 0.0f;
    int blocksSinceWriterDone = 0;
    bool sawLastPublication = false;

    while (! sawLastPublication)
    {
        const bool finished = writerDone.load (std::memory_order_acquire);
        handOver.process (input.data(), output.data(), blockSize);

        for (float value : output)
        {
            const float gain = std::round (value);
            ASSERT_NEAR (value, gain, 1e-3);
            ASSERT_TRUE (gain == 0.0f || gain >= lastGain) << "an older response came back: " << gain << " after " << lastGain;
            if (gain != 0.0f)
                lastGain = gain;
        }

        // Preparing a convolver may take any time (more so under a sanitizer on a loaded machine);
        // once the writer is done, the last one must play within a bounded number of blocks.
        if (finished)
            ++blocksSinceWriterDone;
        sawLastPublication = finished && lastGain == 1 + publications;
        ASSERT_LT (blocksSinceWriterDone, 1 << 20) << "the last publication never played";
    }

    writer.join();
    EXPECT_EQ (tailedPublications.load(), publications);
}
