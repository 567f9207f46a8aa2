/*
 * Checks FractionalTappedDelayLine, whose output sums taps that each read the line at a fractional
 * delay and scale it by a gain. feedRamp writes 1, 2, 3, ..., so the sample a whole delay d back
 * from the next input is the value 11 - d after ten inputs. This makes each interpolated value
 * easy to work out by hand. The tests also cover how the tap arrays grow, how delays are clamped
 * to the buffer, and that processing allocates nothing.
 */
#include "dsp/delay/FractionalTappedDelayLine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Sends 1, 2, 3, ... and returns the output for the last input.
float feedRamp(FractionalTappedDelayLine<float>& line, int count)
{
    float output = 0.0f;
    for (int i = 1; i <= count; ++i)
        output = line.processSample(static_cast<float>(i));
    return output;
}
}

TEST(FractionalTappedDelayLineTest, WithoutTapsTheOutputIsZero)
{
    // A line length of 64 reports a buffer capacity of 128, and a new line has room for 16 taps
    // before any is added.
    FractionalTappedDelayLine<float> line(64, 44100.0f);

    EXPECT_EQ(0.0f, feedRamp(line, 10));
    EXPECT_EQ(128, line.getLine().getCapacity());
    EXPECT_EQ(16, line.getTapCapacity());
}

TEST(FractionalTappedDelayLineTest, ATapInterpolatesTowardTheOlderSample)
{
    struct Case
    {
        float delay;
        float gain;
        float expected;   // after inputs 1..10, read before 11 goes in
    };
    // A delay of 2.25 mixes the samples at delays 2 and 3 (9 and 8) as 0.75 * 9 + 0.25 * 8. A
    // delay of 9.5 averages 2 and 1 to 1.5, which a gain of 2 doubles to 3.
    const Case cases[] = {
        {1.0f, 1.0f, 10.0f},
        {2.25f, 1.0f, 0.75f * 9.0f + 0.25f * 8.0f},
        {2.25f, 0.5f, 0.5f * (0.75f * 9.0f + 0.25f * 8.0f)},
        {9.5f, 2.0f, 2.0f * 1.5f},
    };
    for (const Case& c : cases)
    {
        FractionalTappedDelayLine<float> line(64, 44100.0f);
        line.addTap(c.delay, c.gain);
        feedRamp(line, 10);

        EXPECT_FLOAT_EQ(c.expected, line.processSample(11.0f)) << c.delay;
    }
}

TEST(FractionalTappedDelayLineTest, TheOutputIsTheSumOfTheTaps)
{
    FractionalTappedDelayLine<float> line(64, 44100.0f);
    line.addTap(1.0f, 1.0f);
    line.addTap(3.0f, -2.0f);
    feedRamp(line, 10);

    // The tap at delay 1 reads 10, and the tap at delay 3 reads 8 with a gain of -2, so the sum is
    // 10 - 16 = -6.
    EXPECT_EQ(10.0f - 2.0f * 8.0f, line.processSample(11.0f));
}

TEST(FractionalTappedDelayLineTest, TheSeventeenthTapDoublesTheArraysAndKeepsTheFirstSixteen)
{
    FractionalTappedDelayLine<float> line(64, 44100.0f);
    for (int i = 0; i < 16; ++i)
        line.addTap(static_cast<float>(i + 1), static_cast<float>(i) / 16.0f);
    EXPECT_EQ(16, line.getTapCapacity());

    // The seventeenth tap doesn't fit into 16 slots. Capacity must grow to 32 while the first 16
    // delays and gains stay exactly as set.
    line.addTap(17.5f, 2.0f);

    EXPECT_EQ(32, line.getTapCapacity());
    EXPECT_EQ(17, line.getTapCount());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(static_cast<float>(i + 1), line.getTapDelay(i));
        EXPECT_EQ(static_cast<float>(i) / 16.0f, line.getTapGain(i));
    }
    EXPECT_EQ(17.5f, line.getTapDelay(16));
    EXPECT_EQ(2.0f, line.getTapGain(16));
}

TEST(FractionalTappedDelayLineTest, TapsOutsideTheBufferAreKeptInsideIt)
{
    FractionalTappedDelayLine<float> line(4, 44100.0f);   // capacity 8
    line.addTap(1000.0f, 1.0f);
    line.addTap(-3.0f, 1.0f);
    line.addTap(std::numeric_limits<float>::quiet_NaN(), 1.0f);

    // With a capacity of 8, a delay of 1000 is clamped to 7. A negative delay and a NaN both
    // become 0.
    EXPECT_EQ(7.0f, line.getTapDelay(0));
    EXPECT_EQ(0.0f, line.getTapDelay(1));
    EXPECT_EQ(0.0f, line.getTapDelay(2));
    // Twenty inputs wrap the eight-sample buffer more than twice while the clamped taps read it.
    feedRamp(line, 20);

    // A delay set later that already lies inside the buffer is stored exactly as given.
    line.setTapDelay(1, 2.5f);
    EXPECT_EQ(2.5f, line.getTapDelay(1));
}

TEST(FractionalTappedDelayLineTest, ALineBuiltWithoutLengthStillRuns)
{
    FractionalTappedDelayLine<float> line(0, 44100.0f);
    line.addTap(1.0f, 1.0f);

    // A line of length 0 clamps the tap's delay of 1 down to 0 and must still process samples.
    EXPECT_EQ(0.0f, line.getTapDelay(0));
    feedRamp(line, 3);
}

TEST(FractionalTappedDelayLineTest, ProcessingAllocatesNothing)
{
    FractionalTappedDelayLine<float> line(44100, 44100.0f);
    for (float delay : {868.77f, 1292.13f, 1666.98f, 1861.02f, 2959.11f})
        line.addTap(delay, 0.5f);

    // Five taps at fractional delays under one second run for 4096 samples, and no heap allocation
    // may happen during that time.
    EXPECT_EQ(0, AllocationCounter::countDuring([&] { feedRamp(line, 4096); }));
}
