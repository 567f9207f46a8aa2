/*
 * Checks that a parameter written over and over on one thread is never seen half-written on
 * another: the reader may only see the starting 0.5 or one of the two written values.
 */
#include "framework/processor/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (ProgrammableComponentConcurrencyTest, AValueSetOnTheAudioThreadIsReadWholeOnTheMainThread)
{
    ProgrammableComponent component ("Automated", 2);

    std::atomic<bool> done { false };
    std::thread audio ([&] {
        // The 100000 writes alternate between 0.25 and 0.75. The last one, change 99999, is odd,
        // so the final value is 0.75.
        for (int change = 0; change < 100000; ++change)
            component.setParameter (1, change % 2 == 0 ? 0.25f : 0.75f);
        done.store (true);
    });

    int tornReads = 0;
    while (! done.load())
    {
        const float value = component.getParameterValue (1);
        if (value != 0.5f && value != 0.25f && value != 0.75f)
            ++tornReads;
    }
    audio.join();

    EXPECT_EQ (0, tornReads);
    EXPECT_EQ (0.75f, component.getParameterValue (1));
}
