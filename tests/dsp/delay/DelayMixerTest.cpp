/*
 * Checks DelayMixer, which blends an input with a copy of it delayed by a set number of samples.
 * Each test builds a mixer with a length of 8 samples and sets the delay and mix through
 * applyChange with setting identifiers. It then compares the output samples with values worked out
 * by hand.
 */
#include "dsp/delay/DelayMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The vector is taken by value, so a braced list can be passed in. It is processed in place (the
// same buffer is both input and output) and the processed copy is returned.
std::vector<float> process(DelayMixer<float>& mixer, std::vector<float> samples)
{
    mixer.process(samples.data(), samples.data(), static_cast<int>(samples.size()));
    return samples;
}
}

TEST(DelayMixerTest, MixOneWithDelayZeroReturnsTheInput)
{
    DelayMixer<float> mixer(44100.0f, 8);
    // With a delay of 0 and the mix left at its default, each sample must come back unchanged.
    mixer.applyChange(DelayMixer<float>::delayInSamples, 0.0f);

    EXPECT_EQ((std::vector<float>{1, -2, 3, 0.5f}), process(mixer, {1, -2, 3, 0.5f}));
}

TEST(DelayMixerTest, UndelayedBlocksKeepTheLineFedForALaterDelay)
{
    // Blocks shorter and longer than the line, which wrap it; input and output apart.
    for (const int blockLength : {5, 11, 3})
    {
        DelayMixer<float> mixer(44100.0f, 8);
        mixer.applyChange(DelayMixer<float>::delayInSamples, 0.0f);
        std::vector<float> input, output(static_cast<size_t>(blockLength));
        float next = 1.0f;
        for (int block = 0; block < 3; ++block)
        {
            input.clear();
            for (int i = 0; i < blockLength; ++i)
                input.push_back(next++);
            mixer.process(input.data(), output.data(), blockLength);
            EXPECT_EQ(input, output) << blockLength;
        }

        // The three earlier blocks ran with a delay of 0 but still had to be written into the
        // line. For a block length of 5, inputs 1 to 15 went in and next is 16, so a delay of 3
        // must give 13, 14, 15 and then the new 100.
        mixer.applyChange(DelayMixer<float>::delayInSamples, 3.0f);
        EXPECT_EQ((std::vector<float>{next - 3, next - 2, next - 1, 100}), process(mixer, {100, 101, 102, 103})) << blockLength;
    }
}

TEST(DelayMixerTest, DelayThreeGivesTheInputThreeSamplesLateAfterZeros)
{
    DelayMixer<float> mixer(44100.0f, 8);
    mixer.applyChange(DelayMixer<float>::delayInSamples, 3.0f);

    // The line starts silent, so the first three outputs are zeros and the input follows three
    // samples late.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 2, 3}), process(mixer, {1, 2, 3, 4, 5, 6}));
}

TEST(DelayMixerTest, MixBlendsTheDelayedSignalWithTheInput)
{
    struct Case
    {
        float mix;
        std::vector<float> output;
    };
    // Each output is (1 - mix) times the input plus mix times the sample one step back. For a mix
    // of 0.25 and input 4 after 1, that is 0.75 * 4 + 0.25 * 1 = 3.25. For input 8 after 4 it is 6
    // + 1 = 7.
    const Case cases[] = {{0.0f, {4, 8}}, {0.25f, {3 + 0.25f, 6 + 1}}, {1.0f, {1, 4}}};
    for (const Case& c : cases)
    {
        DelayMixer<float> mixer(44100.0f, 8);
        mixer.applyChange(DelayMixer<float>::delayInSamples, 1.0f);
        mixer.applyChange(DelayMixer<float>::mixLevel, c.mix);
        // Primes the line with a 1, so the first delayed sample in the checked block is 1 rather
        // than silence.
        process(mixer, {1});

        EXPECT_EQ(c.output, process(mixer, {4, 8})) << c.mix;
    }
}

TEST(DelayMixerTest, ChangesAndSettingsShareTheirTypes)
{
    DelayMixer<float> mixer(44100.0f, 44100);

    mixer.applyChange(DelayMixer<float>::delayInMilliseconds, 10.0f);
    // 10 ms at 44100 Hz is 441 samples. A change in one unit is reported in both units.
    EXPECT_EQ(441.0f, mixer.getSetting(DelayMixer<float>::delayInSamples));
    EXPECT_EQ(10.0f, mixer.getSetting(DelayMixer<float>::delayInMilliseconds));

    mixer.applyChange(DelayMixer<float>::delayInSamples, 22.7f);
    // A fractional sample delay of 22.7 is cut to the whole delay of 22.
    EXPECT_EQ(22, mixer.getDelay());

    mixer.applyChange(DelayMixer<float>::mixLevel, 0.5f);
    EXPECT_EQ(0.5f, mixer.getSetting(DelayMixer<float>::mixLevel));

    // An identifier that matches no setting changes neither the delay nor the mix.
    mixer.applyChange(9, 3.0f);
    EXPECT_EQ(22, mixer.getDelay());
    EXPECT_EQ(0.5f, mixer.getMixLevel());
}
