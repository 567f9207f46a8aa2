#include "dsp/delay/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Feeds the values through the line in the write, read, advance order of its users.
std::vector<float> run(DelayLine<float>& line, const std::vector<float>& input)
{
    std::vector<float> output;
    for (float x : input)
    {
        line.write(x);
        output.push_back(line.readDelayed());
        line.advance();
    }
    return output;
}

std::vector<float> ramp(int count)
{
    std::vector<float> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(static_cast<float>(i));
    return values;
}
}

TEST(DelayLineTest, ConstructionHoldsTwiceTheDelay)
{
    DelayLine<float> line(44100.0f, 44100);

    EXPECT_EQ(88200, line.getCapacity());
    EXPECT_EQ(44100, line.getDelay());
    EXPECT_EQ(0, line.getReadPosition());
    EXPECT_EQ(44100, line.getWritePosition());
}

TEST(DelayLineTest, SetDelayConvertsEachUnitToWholeSamples)
{
    struct Case
    {
        float rate;
        int unit;
        float amount;
        int samples;
    };
    const Case cases[] = {
        {44100.0f, DelayLine<float>::milliseconds, 1.0f, 44},      // 44.1
        {44100.0f, DelayLine<float>::milliseconds, 0.5f, 22},      // 22.05
        {44100.0f, DelayLine<float>::samples, 2.9f, 2},            // truncated
        {48000.0f, DelayLine<float>::seconds, 1.0f, 48000},
        {1000.0f, DelayLine<float>::milliseconds, 2.5f, 2},        // a tie goes to even
        {1000.0f, DelayLine<float>::milliseconds, 3.5f, 4},
        {44100.0f, 7, 100.0f, 0},                                  // unknown unit
        {44100.0f, DelayLine<float>::samples, -5.0f, 0},
        {44100.0f, DelayLine<float>::milliseconds, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        DelayLine<float> line(c.rate, 100);
        line.setDelay(c.unit, c.amount);
        EXPECT_EQ(c.samples, line.getDelay()) << "unit " << c.unit << " amount " << c.amount;
        EXPECT_GT(line.getCapacity(), line.getDelay());
    }
}

TEST(DelayLineTest, DelayedSamplesFollowTheDelayAndZeroIsTheInputItself)
{
    DelayLine<float> line(44100.0f, 32);

    line.setDelay(DelayLine<float>::samples, 3.0f);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 2, 3}), run(line, ramp(6)));

    line.setDelay(DelayLine<float>::samples, 0.0f);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), run(line, ramp(3)));
}

TEST(DelayLineTest, ALongerDelayDoublesTheCapacityPastItWithAFreshBuffer)
{
    struct Case
    {
        int builtWith;   // capacity twice that
        int delay;
        int capacity;
    };
    const Case cases[] = {{32, 100, 128}, {64, 128, 256}, {32, 64, 128}, {32, 128, 256}, {32, 300, 512}};
    for (const Case& c : cases)
    {
        DelayLine<float> line(44100.0f, c.builtWith);
        run(line, ramp(40));

        line.setDelay(DelayLine<float>::samples, static_cast<float>(c.delay));

        EXPECT_EQ(c.capacity, line.getCapacity()) << c.delay;
        EXPECT_EQ(c.delay, line.getDelay());
        const std::vector<float> output = run(line, ramp(c.delay + 1));
        for (int i = 0; i < c.delay; ++i)
            ASSERT_EQ(0.0f, output[i]) << "delay " << c.delay << " sample " << i;
        EXPECT_EQ(1.0f, output[c.delay]);
    }
}

TEST(DelayLineTest, ADelayThatFitsKeepsTheBufferAndItsSignal)
{
    DelayLine<float> line(44100.0f, 32);
    run(line, ramp(100));

    line.setDelay(DelayLine<float>::samples, 63.0f);

    EXPECT_EQ(64, line.getCapacity());
    EXPECT_EQ(38.0f, run(line, {101.0f})[0]);   // the input 63 samples before this one
}

TEST(DelayLineTest, ALineBuiltBelowOneSamplePassesTheInputAndCanGrow)
{
    for (int delay : {0, -3})
    {
        DelayLine<float> line(44100.0f, delay);
        EXPECT_EQ(0, line.getDelay());
        EXPECT_EQ((std::vector<float>{1, 2}), run(line, ramp(2)));

        line.setDelay(DelayLine<float>::samples, 5.0f);   // must not loop forever

        EXPECT_EQ(8, line.getCapacity());
        EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 1, 2}), run(line, ramp(7)));
    }
}

TEST(DelayLineTest, ANewSampleRateKeepsTheDelaysDuration)
{
    DelayLine<float> line(44100.0f, 441);

    line.setSampleRate(88200.0f);
    EXPECT_EQ(882, line.getDelay());
    EXPECT_EQ(88200.0f, line.getSampleRate());

    line.setSampleRate(88200.0f);
    EXPECT_EQ(882, line.getDelay());

    line.setSampleRate(0.0f);
    line.setSampleRate(-1.0f);
    EXPECT_EQ(882, line.getDelay());
    EXPECT_EQ(88200.0f, line.getSampleRate());
}

TEST(DelayLineTest, ALineBuiltWithoutAUsableRateTakesOneLaterAsItStands)
{
    DelayLine<float> line(0.0f, 10);

    line.setSampleRate(44100.0f);

    EXPECT_EQ(10, line.getDelay());
    EXPECT_EQ(20, line.getCapacity());
    EXPECT_EQ(44100.0f, line.getSampleRate());
}

TEST(DelayLineTest, ResetSilencesTheLine)
{
    DelayLine<float> line(44100.0f, 2);
    run(line, ramp(3));

    line.reset();

    EXPECT_EQ(0, line.getReadPosition());
    EXPECT_EQ(2, line.getWritePosition());
    EXPECT_EQ((std::vector<float>{0, 0, 1}), run(line, ramp(3)));
}

TEST(DelayLineTest, CopyStateContinuesTheOtherLinesSignal)
{
    DelayLine<float> source(44100.0f, 4);
    DelayLine<float> copy(44100.0f, 4);
    run(source, ramp(5));

    copy.copyState(source);

    EXPECT_EQ(source.getReadPosition(), copy.getReadPosition());
    EXPECT_EQ(source.getWritePosition(), copy.getWritePosition());
    EXPECT_EQ(run(source, ramp(6)), run(copy, ramp(6)));
}

TEST(DelayLineTest, CopyRecentInputsGivesALineTheOthersPastForItsOwnDelay)
{
    DelayLine<float> source(44100.0f, 2);
    DelayLine<float> longer(44100.0f, 2);
    run(source, ramp(9));
    longer.setDelay(DelayLine<float>::samples, 3.0f);

    longer.copyRecentInputs(source);

    // The source has just taken 7, 8 and 9.
    EXPECT_EQ((std::vector<float>{7, 8, 9, 1}), run(longer, ramp(4)));
}

TEST(DelayLineTest, ABlockGivesWhatItsSamplesGiveOneByOne)
{
    struct Case
    {
        int builtWith, delay, blockLength;
    };
    // Blocks within the buffer, across its end, and longer than the room ahead of the delay.
    const Case cases[] = {{8, 0, 5}, {8, 3, 5}, {8, 3, 40}, {8, 15, 7}, {64, 63, 200}, {4, 1, 3}, {100, 37, 129}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity " << 2 * c.builtWith << ", delay " << c.delay << ", blocks of " << c.blockLength);
        DelayLine<float> blockwise(44100.0f, c.builtWith), samplewise(44100.0f, c.builtWith);
        blockwise.setDelay(DelayLine<float>::samples, float(c.delay));
        samplewise.setDelay(DelayLine<float>::samples, float(c.delay));
        const auto combine = [](float delayed, float x) { return delayed * 0.75f + 0.25f * x; };

        for (int block = 0; block < 5; ++block)
        {
            std::vector<float> input(size_t(c.blockLength)), output(input.size()), expected(input.size());
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = float(block * 1000 + int(i) + 1);
            // In place every other block.
            if (block % 2 == 1)
                output = input;
            blockwise.processBlock(block % 2 == 1 ? output.data() : input.data(), output.data(), c.blockLength, combine);
            for (size_t i = 0; i < input.size(); ++i)
            {
                samplewise.write(input[i]);
                expected[i] = combine(samplewise.readDelayed(), input[i]);
                samplewise.advance();
            }
            ASSERT_EQ(output, expected) << "block " << block;
            ASSERT_EQ(blockwise.getReadPosition(), samplewise.getReadPosition());
            ASSERT_EQ(blockwise.getWritePosition(), samplewise.getWritePosition());
        }
    }
}
