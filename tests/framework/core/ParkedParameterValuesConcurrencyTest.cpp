#include "framework/core/ParkedParameterValues.h"

#include "framework/core/AudioApplicationCore.h"
#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// One thread parks rising values while the other takes them: the taker never sees an older value
// after a newer one, nor one value twice (also when it was parked during a take), and at the
// end sees the last one.
TEST(ParkedParameterValuesConcurrency, TheTakerSeesEachValueOnceNeverGoesBackAndFinallySeesTheLastOne)
{
    constexpr int indices = 4;
    constexpr int rounds = 20000;
    ParkedParameterValues table(indices);
    std::atomic<bool> done {false};
    std::thread writer([&] {
        for (int round = 1; round <= rounds; ++round)
            table.park(round % indices, static_cast<float>(round));
        done.store(true);
    });

    std::vector<float> seen(indices, 0.0f);
    bool rising = true;
    auto take = [&] {
        table.take([&](int index, float value) {
            rising = rising && value > seen[static_cast<size_t>(index)];
            seen[static_cast<size_t>(index)] = value;
        });
    };
    while (! done.load())
        take();
    writer.join();
    take();

    EXPECT_TRUE(rising);
    for (int index = 0; index < indices; ++index)
        EXPECT_EQ(seen[static_cast<size_t>(index)], static_cast<float>(rounds - (rounds - index) % indices));
}

namespace
{
    /** A core whose processing hook publishes with an atomic store, as the audio path must. */
    class AutomatedCore : public AudioApplicationCore
    {
    public:
        explicit AutomatedCore(const AudioApplicationDescriptor& d) : AudioApplicationCore(d, 44100.0f) {}

        std::atomic<float> applied {0.0f};

    protected:
        void parameterChanged(int index, float value) override
        {
            if (index == 0)
                applied.store(value, std::memory_order_relaxed);
        }
    };
}

// Automation on the audio thread while the main thread saves states: the program ends with the
// value the processing plays.
TEST(ParkedParameterValuesConcurrency, AutomationReachesTheProgramThroughMainThreadEntries)
{
    recording::Descriptor descriptor;
    AutomatedCore core(descriptor);
    core.setHostDriven(true);
    std::atomic<bool> done {false};
    std::thread audio([&] {
        for (int i = 0; i <= 5000; ++i)
            core.processParameterChange(0, static_cast<float>(i % 101) / 100.0f);
        done.store(true);
    });
    AudioApplicationCore::ByteBlock state(0);
    while (! done.load())
        core.getState(state, true);
    audio.join();
    core.getState(state, true);

    EXPECT_FLOAT_EQ(core.applied.load(), 0.51f);
    EXPECT_FLOAT_EQ(core.getCurrentProgram().getParameterValue(0), 0.51f);
}
