/*
 * Checks AllPassFilter<float> through its outputs alone: an impulse response whose taps sit a
 * delay apart and keep the input's energy, a delay of zero, state copying and reset, the gain and
 * sample rate accessors, and processing that makes no heap allocation.
 */
#include "dsp/delay/AllPassFilter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs a unit impulse through the filter in place as one block, so sample n of the result is the
// response n samples after the impulse.
std::vector<float> impulseResponse(AllPassFilter<float>& filter, int length)
{
    std::vector<float> samples(length, 0.0f);
    samples[0] = 1.0f;
    filter.processBlock(samples.data(), samples.data(), length);
    return samples;
}
}

TEST(AllPassFilterTest, ImpulseResponseSpreadsTheImpulseAndKeepsItsEnergy)
{
    AllPassFilter<float> filter(44100.0f, 3, 0.5f, 44100.0f);

    const std::vector<float> response = impulseResponse(filter, 3000);

    // With a delay of 3 and a gain of 0.5 the taps fall every third sample, and each after the
    // first is -0.5 times the one before: 0.75, -0.375, 0.1875.
    EXPECT_EQ(0.5f, response[0]);
    EXPECT_EQ(0.0f, response[1]);
    EXPECT_EQ(0.0f, response[2]);
    EXPECT_EQ(0.75f, response[3]);
    EXPECT_EQ(-0.375f, response[6]);
    EXPECT_EQ(0.1875f, response[9]);
    // The squares sum to 0.25 + 0.5625 / (1 - 0.25) = 1, so over 3000 samples the energy is 1
    // within rounding.
    double energy = 0.0;
    for (float sample : response)
        energy += double(sample) * sample;
    EXPECT_NEAR(1.0, energy, 1e-6);
}

TEST(AllPassFilterTest, ADelayOfZeroReadsTheValueJustWritten)
{
    // With D = 0 the written value is read back at once: y = v + g v with v = x - g * (previous v).
    AllPassFilter<float> filter(44100.0f, 0, 0.5f, 0.0f);

    EXPECT_EQ(1.5f, filter.processSample(1.0f));
}

TEST(AllPassFilterTest, ResetAndCopyStateCarryTheDelayedSignal)
{
    AllPassFilter<float> source(44100.0f, 3, 0.5f, 0.0f);
    AllPassFilter<float> copy(44100.0f, 3, 0.5f, 0.0f);
    // Five samples in, the source's next nonzero tap, at sample 6, is still held in its delay.
    impulseResponse(source, 5);

    copy.copyState(source);
    // Sample 5 falls between taps, so both give 0; the source's next output is then tap 6.
    EXPECT_EQ(source.processSample(0.0f), copy.processSample(0.0f));
    EXPECT_EQ(-0.375f, source.processSample(0.0f));

    source.reset();
    EXPECT_EQ(0.0f, source.processSample(0.0f));
}

TEST(AllPassFilterTest, GainsAndSampleRate)
{
    AllPassFilter<float> filter(44100.0f, 100, 0.75f, 44100.0f);
    EXPECT_EQ(0.75f, filter.getGain());
    EXPECT_EQ(44100.0f, filter.getSecondGain());

    filter.setGain(-0.22f);
    filter.setSecondGain(0.3f);
    EXPECT_EQ(-0.22f, filter.getGain());
    EXPECT_EQ(0.3f, filter.getSecondGain());

    // Doubling the rate doubles the delay in samples, 100 to 200.
    filter.setSampleRate(88200.0f);
    EXPECT_EQ(200, filter.getLine().getDelay());
    EXPECT_EQ(88200.0f, filter.getSampleRate());
}

TEST(AllPassFilterTest, ProcessingAllocatesNothing)
{
    AllPassFilter<float> filter(44100.0f, 116, 0.75f, 44100.0f);
    std::vector<float> block(512, 0.25f);

    EXPECT_EQ(0, AllocationCounter::countDuring([&] {
        filter.processBlock(block.data(), block.data(), 512);
        filter.processSample(1.0f);
    }));
}
