/*
 * Checks ProcessorCrossfader over two DelayMixer processors, a current one and a next one. A
 * posted change to a setting with a mailbox waits there until the start of a block. It is then
 * applied to the next processor, the output fades from current to next over 10 ms, and afterwards
 * both processors hold the change. Changes to settings without a mailbox, and all changes while
 * the crossfader is disabled, reach both processors at once. CabinetDelay gives the usual setup,
 * and the tests check timing, merging of posts, settling, curves, splitting long blocks,
 * continuity of sound and freedom from allocation.
 */
#include "dsp/delay/CrossfadeCurve.h"
#include "dsp/delay/DelayMixer.h"
#include "dsp/delay/ProcessorCrossfader.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Crossfader = ProcessorCrossfader<DelayMixer<float>, float>;
using Mixer = DelayMixer<float>;

// The scratch block size is given to the crossfader, and runBlocks uses whole blocks of this
// length, so a 441-sample fade ends during the seventh block.
constexpr int blockSize = 64;

// Set up as a cabinet's delay is: mailboxes for milliseconds and samples, mix applied at once.
struct CabinetDelay
{
    explicit CabinetDelay(float rate)
        : crossfader(rate)
    {
        crossfader.addMailbox(Mixer::delayInMilliseconds, -1.0f);
        crossfader.addMailbox(Mixer::delayInSamples, -1.0f);
        // The mix has no mailbox, so it reaches both processors at once. A mix of 1 lets only the
        // delayed signal through.
        crossfader.postChange(Mixer::mixLevel, 1.0f);
        crossfader.setBlockSize(blockSize);
    }

    // Runs whole blocks of silence through the crossfader.
    void runBlocks(int count)
    {
        std::vector<float> block(blockSize, 0.0f);
        for (int i = 0; i < count; ++i)
            crossfader.process(block.data(), block.data(), blockSize);
    }

    int currentDelay() const { return crossfader.getCurrentProcessor().getDelay(); }

    Crossfader crossfader;
};

std::vector<float> sine(float frequency, float rate, int count)
{
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = std::sin(2.0f * std::numbers::pi_v<float> * frequency * static_cast<float>(i) / rate);
    return samples;
}
}

TEST(ProcessorCrossfaderTest, AFadeLastsTenMillisecondsAtEveryRate)
{
    Crossfader crossfader(44100.0f);
    // A fade lasts 441 samples, which is 10 ms at 44100 Hz. Fresh processors start with a delay of
    // one second (44100 samples) and a mix of 1.
    EXPECT_EQ(441, crossfader.getFadeLength());
    EXPECT_EQ(44100, crossfader.getCurrentProcessor().getDelay());
    EXPECT_EQ(1.0f, crossfader.getCurrentProcessor().getMixLevel());

    // A new rate rescales the fade to 960 samples and moves both processors' delay to one second
    // at that rate.
    crossfader.setSampleRate(96000.0f);
    EXPECT_EQ(960, crossfader.getFadeLength());
    EXPECT_EQ(96000, crossfader.getCurrentProcessor().getDelay());
    EXPECT_EQ(96000, crossfader.getNextProcessor().getDelay());
}

TEST(ProcessorCrossfaderTest, APostedDelayFadesInAndEndsInBothProcessors)
{
    CabinetDelay delay(44100.0f);

    delay.crossfader.postChange(Mixer::delayInMilliseconds, 10.0f);
    // Posting only fills the mailbox; the fade begins when the next block reads it.
    EXPECT_FALSE(delay.crossfader.isFading());

    delay.runBlocks(1);
    EXPECT_TRUE(delay.crossfader.isFading());
    EXPECT_EQ(44100, delay.currentDelay());
    EXPECT_EQ(441, delay.crossfader.getNextProcessor().getDelay());

    delay.runBlocks(6);   // 448 samples: the fade of 441 ends with the seventh block
    EXPECT_FALSE(delay.crossfader.isFading());
    EXPECT_EQ(441, delay.currentDelay());
    EXPECT_EQ(441, delay.crossfader.getNextProcessor().getDelay());
}

TEST(ProcessorCrossfaderTest, TheSameValueAsTheCurrentOneStartsNoFade)
{
    CabinetDelay delay(44100.0f);
    // After eight blocks (512 samples) the fade to 441 is over.
    delay.crossfader.postChange(Mixer::delayInSamples, 441.0f);
    delay.runBlocks(8);

    // Posting the current value again, whether as 441 samples or as the equal 10 ms, must start no
    // fade.
    delay.crossfader.postChange(Mixer::delayInSamples, 441.0f);
    delay.runBlocks(1);
    EXPECT_FALSE(delay.crossfader.isFading());

    delay.crossfader.postChange(Mixer::delayInMilliseconds, 10.0f);
    delay.runBlocks(1);
    EXPECT_FALSE(delay.crossfader.isFading());
}

TEST(ProcessorCrossfaderTest, OfTwoPostsBeforeABlockOnlyTheSecondTakesEffect)
{
    CabinetDelay delay(44100.0f);

    delay.crossfader.postChange(Mixer::delayInSamples, 100.0f);
    // The second post replaces the first in the mailbox before any block reads it, so the delay
    // goes straight to 200.
    delay.crossfader.postChange(Mixer::delayInSamples, 200.0f);
    delay.runBlocks(8);

    EXPECT_EQ(200, delay.currentDelay());
    // Nothing waits after the fade, so a further block starts no new fade.
    delay.runBlocks(1);
    EXPECT_FALSE(delay.crossfader.isFading());
}

TEST(ProcessorCrossfaderTest, SettlingTakesWaitingChangesAndARunningFadeAtOnce)
{
    CabinetDelay delay(44100.0f);
    delay.crossfader.postChange(Mixer::delayInSamples, 100.0f);
    // Settling adopts the waiting change at once with no block run, and both processors end at
    // 100.
    delay.crossfader.settle();
    EXPECT_FALSE(delay.crossfader.isFading());
    EXPECT_EQ(100, delay.currentDelay());
    EXPECT_EQ(100, delay.crossfader.getNextProcessor().getDelay());

    // A fade under way ends, and the change that waited for it holds too.
    delay.crossfader.postChange(Mixer::delayInSamples, 200.0f);
    // This block starts the fade to 200, and the post of 300 then has to wait for it to end.
    delay.runBlocks(1);
    delay.crossfader.postChange(Mixer::delayInSamples, 300.0f);
    delay.crossfader.settle();
    EXPECT_FALSE(delay.crossfader.isFading());
    EXPECT_EQ(300, delay.currentDelay());

    // Both lines are silent afterwards: an impulse comes out 300 samples later, once.
    std::vector<float> block(512, 0.0f);
    block[0] = 1.0f;
    delay.crossfader.process(block.data(), block.data(), 512);
    // With a mix of 1 the input itself never appears, so sample 0 is silent.
    EXPECT_EQ(0.0f, block[0]);
    EXPECT_EQ(1.0f, block[300]);
}

TEST(ProcessorCrossfaderTest, PostsDuringAFadeWaitForItsEnd)
{
    CabinetDelay delay(44100.0f);
    delay.crossfader.postChange(Mixer::delayInSamples, 100.0f);
    delay.runBlocks(1);

    // Both posts arrive during the fade to 100. Six more blocks end that fade (448 samples in all)
    // but adopt neither post.
    delay.crossfader.postChange(Mixer::delayInSamples, 300.0f);
    delay.crossfader.postChange(Mixer::delayInMilliseconds, 5.0f);
    delay.runBlocks(6);
    EXPECT_EQ(100, delay.currentDelay());
    EXPECT_FALSE(delay.crossfader.isFading());

    delay.runBlocks(1);   // both mailboxes are adopted together, in creation order
    EXPECT_TRUE(delay.crossfader.isFading());
    // The samples mailbox was created after the milliseconds one, so its 300 is applied last and
    // wins.
    EXPECT_EQ(300, delay.crossfader.getNextProcessor().getDelay());
    delay.runBlocks(7);
    EXPECT_EQ(300, delay.currentDelay());
}

TEST(ProcessorCrossfaderTest, ChangesWithoutAMailboxOrWhileDisabledApplyAtOnce)
{
    CabinetDelay delay(44100.0f);

    delay.crossfader.postChange(Mixer::mixLevel, 0.0f);
    // A setting without a mailbox is written into both processors during the call itself, with no
    // block run.
    EXPECT_EQ(0.0f, delay.crossfader.getCurrentProcessor().getMixLevel());
    EXPECT_EQ(0.0f, delay.crossfader.getNextProcessor().getMixLevel());

    delay.crossfader.setEnabled(false);
    delay.crossfader.postChange(Mixer::delayInMilliseconds, 20.0f);
    // While disabled, even a mailboxed change applies at once: 20 ms is 882 samples in both
    // processors, and no fade follows.
    EXPECT_EQ(882, delay.currentDelay());
    EXPECT_EQ(882, delay.crossfader.getNextProcessor().getDelay());
    delay.runBlocks(1);
    EXPECT_FALSE(delay.crossfader.isFading());
}

TEST(ProcessorCrossfaderTest, AnInPlaceFadeJoinsTwoDelayedCopiesWithoutAJump)
{
    constexpr float rate = 44100.0f;
    constexpr float frequency = 1000.0f;
    CabinetDelay delay(rate);
    delay.crossfader.postChange(Mixer::delayInMilliseconds, 5.0f);
    // Eight blocks let the 5 ms delay settle before the sine is sent.
    delay.runBlocks(8);

    const int count = 40 * blockSize;
    const std::vector<float> input = sine(frequency, rate, count);
    std::vector<float> output = input;
    for (int start = 0; start < count; start += blockSize)
    {
        if (start == 15 * blockSize)   // where the delayed sine is near a peak
            delay.crossfader.postChange(Mixer::delayInMilliseconds, 10.0f);
        delay.crossfader.process(output.data() + start, output.data() + start, blockSize);
    }

    // A sine moves at most this far per sample; the fade adds its own step times the gap.
    const float sineStep = 2.0f * std::sin(std::numbers::pi_v<float> * frequency / rate);
    // A full fade weight moves by 1/441 per sample, and two copies of a unit sine differ by at
    // most 2. So the fade can add up to 2/441 to a step; 1% is allowed for rounding.
    const float allowedStep = 1.01f * (sineStep + 2.0f / 441.0f);
    for (int i = 5 * blockSize; i < count; ++i)
        ASSERT_LE(std::fabs(output[i] - output[i - 1]), allowedStep) << "sample " << i;

    // 5 and 10 ms of a 1 kHz sine are nearly in phase: the level must hold through the fade.
    for (int end = 5 * blockSize + 45; end < count; ++end)
    {
        float peak = 0.0f;
        for (int i = end - 45; i < end; ++i)
            peak = std::fmax(peak, std::fabs(output[i]));
        ASSERT_GT(peak, 0.99f) << "samples before " << end;
    }

    EXPECT_EQ(441, delay.currentDelay());
    // Well after the fade, each output sample must equal the input exactly 441 samples earlier.
    for (int i = 25 * blockSize; i < count; ++i)
        ASSERT_EQ(input[i - 441], output[i]) << "sample " << i;
}

TEST(ProcessorCrossfaderTest, ABlockLongerThanTheScratchIsFadedInPiecesAndNoScratchSwitchesAtOnce)
{
    // At 1000 Hz a fade lasts 10 samples; the lines start a second long, so silent.
    const auto fadeToThreeSamples = [](int scratchSize) {
        Crossfader crossfader(1000.0f);
        crossfader.addMailbox(Mixer::delayInSamples, -1.0f);
        crossfader.setBlockSize(scratchSize);
        crossfader.postChange(Mixer::delayInSamples, 3.0f);
        std::vector<float> samples(16);
        for (int i = 0; i < 16; ++i)
            samples[i] = static_cast<float>(i + 1);
        crossfader.process(samples.data(), samples.data(), 16);
        EXPECT_FALSE(crossfader.isFading());
        return samples;
    };

    const std::vector<float> whole = fadeToThreeSamples(16);
    const std::vector<float> inPieces = fadeToThreeSamples(4);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(whole[i], inPieces[i], 1e-5f) << i;
    // The 10-sample fade is over by sample 10. Sample 15 is then the input at 12, whose value is
    // 13.
    EXPECT_EQ(13.0f, whole[15]);

    const std::vector<float> atOnce = fadeToThreeSamples(0);
    // Without a fade, the output is the input three samples late from the very first sample, after
    // three zeros.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), atOnce);
}

TEST(ProcessorCrossfaderTest, TheFadeFollowsTheChosenCurveAndResetStartsItAgain)
{
    // At 1000 Hz a fade lasts 10 samples. The outgoing line (a second long) is silent and the
    // incoming one passes a constant 1, so each output sample is the curve's weight itself.
    for (int curve = 0; curve < CrossfadeCurve::count; ++curve)
    {
        Crossfader crossfader(1000.0f);
        crossfader.addMailbox(Mixer::delayInSamples, -1.0f);
        crossfader.setBlockSize(4);
        crossfader.setCurve(curve);
        // A delay of 0 passes the constant 1 straight through, so the incoming processor's output
        // is 1.
        crossfader.postChange(Mixer::delayInSamples, 0.0f);

        const auto nextBlock = [&crossfader] {
            std::vector<float> samples(4, 1.0f);
            crossfader.process(samples.data(), samples.data(), 4);
            return samples;
        };
        // Expected weights are the curve at position / 10, held at 1 once the position reaches the
        // fade length.
        const auto expectWeightsFrom = [curve](const std::vector<float>& block, int position) {
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(CrossfadeCurve::valueAt(curve, std::fmin(0.1f * static_cast<float>(position + i), 1.0f)),
                            block[i], 1e-5f)
                    << "curve " << curve << " position " << position + i;
        };

        expectWeightsFrom(nextBlock(), 0);
        expectWeightsFrom(nextBlock(), 4);
        // Reset restarts the running fade from position 0 rather than finishing it.
        crossfader.reset();
        expectWeightsFrom(nextBlock(), 0);
        expectWeightsFrom(nextBlock(), 4);
        EXPECT_TRUE(crossfader.isFading());
        expectWeightsFrom(nextBlock(), 8);   // the last two samples hold the curve's end
        EXPECT_FALSE(crossfader.isFading());
        // Once the fade is over, only the incoming line is heard, so every sample is 1.
        EXPECT_EQ(std::vector<float>(4, 1.0f), nextBlock());
    }
}

TEST(ProcessorCrossfaderTest, ProcessingAndPostingAllocateNothing)
{
    CabinetDelay delay(44100.0f);
    std::vector<float> block(blockSize, 0.5f);

    // Covers posting through a mailbox, posting without a mailbox, fades and reset. None of them
    // may allocate.
    const long allocations = AllocationCounter::countDuring([&] {
        delay.crossfader.postChange(Mixer::delayInMilliseconds, 5.0f);
        for (int i = 0; i < 10; ++i)
            delay.crossfader.process(block.data(), block.data(), blockSize);
        delay.crossfader.postChange(Mixer::delayInSamples, 20.0f);
        delay.crossfader.postChange(Mixer::mixLevel, 0.5f);
        for (int i = 0; i < 10; ++i)
            delay.crossfader.process(block.data(), block.data(), blockSize);
        delay.crossfader.reset();
    });

    EXPECT_EQ(0, allocations);
    // The 5 ms fade ends within the first ten blocks, so the 20-sample post is adopted and ends
    // within the next ten.
    EXPECT_EQ(20, delay.currentDelay());
}
