#include "framework/core/AudioApplicationCore.h"

#include "framework/core/RecordingCoreSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Host automation switches the routing mode on the audio thread while the main thread edits:
// the mode change is parked there and posted from the main thread.
TEST(AudioApplicationCoreConcurrency, RoutingChangesFromTheAudioThreadArePostedOnTheMainThread)
{
    recording::Descriptor descriptor;
    recording::Core core(descriptor);
    core.addRoutingMode(1, "Mono", true);
    core.addRoutingMode(4, "Dual Mono", false);
    core.addRoutingMode(3, "Stereo", false);
    core.take();

    std::atomic<bool> done {false};
    std::thread audio([&] {
        for (int i = 0; i < 2000; ++i)
            core.setRoutingModeNormalized(static_cast<float>(i % 3) / 2.0f);
        done.store(true);
    });
    int posted = 0;
    while (! done.load())
    {
        core.setParameter(0, false, 0.5f);
        for (const std::string& line : core.take())
            posted += line.rfind("event 8 ", 0) == 0 ? 1 : 0;
    }
    audio.join();
    core.setParameter(0, false, 0.5f);
    for (const std::string& line : core.take())
        posted += line.rfind("event 8 ", 0) == 0 ? 1 : 0;

    EXPECT_GE(posted, 1);
    EXPECT_LE(posted, 2000);
    EXPECT_EQ(core.getRoutingMode(), 4); // the last value, 1999 % 3 == 1, picks the middle entry
}
