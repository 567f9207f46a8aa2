/*
 * Tests DelayLine<float>, a ring buffer whose write position leads its read position by the delay.
 * Single samples go write, readDelayed, advance; blocks go through writeBlock, blockToWrite with
 * commitBlock, processBlock and passThrough, and span reads a run back by its offset from the
 * write position. Other tests cover delays given in units, growing the buffer by doubling,
 * reserveRun or fitRun, sample rate changes, reset, copying another line's state or recent inputs,
 * and the buffer's pages being mapped when the line is built.
 */
#include "dsp/delay/DelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/resource.h>
#include <limits>
#include <vector>

namespace
{
// Feeds the values through the line in the write, read, advance order of its users.
std::vector<float> run(DelayLine<float>& line, const std::vector<float>& input)
{
    // The read follows the write of the same sample, so a delay of 0 returns each input unchanged.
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

    // The capacity is twice the delay, and the write position starts the delay ahead of the read
    // position.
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
    // Milliseconds convert to samples rounded with ties to even (2.5 ms at 1000 Hz gives 2, 3.5 ms
    // gives 4); samples are truncated; an unknown unit, a negative amount and NaN each give 0.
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
        // Whatever the delay, the capacity stays above it.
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
    // The capacity doubles until it exceeds the delay: built with 32 (capacity 64), a delay of 300
    // goes 128, 256, 512; a delay equal to the capacity, as 64 at 64 or 128 at 128, still doubles
    // it.
    const Case cases[] = {{32, 100, 128}, {64, 128, 256}, {32, 64, 128}, {32, 128, 256}, {32, 300, 512}};
    for (const Case& c : cases)
    {
        DelayLine<float> line(44100.0f, c.builtWith);
        run(line, ramp(40));

        line.setDelay(DelayLine<float>::samples, static_cast<float>(c.delay));

        EXPECT_EQ(c.capacity, line.getCapacity()) << c.delay;
        EXPECT_EQ(c.delay, line.getDelay());
        // None of the 40 samples written before growing may come out: the first delay outputs are
        // zeros, then the new input 1.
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

    // 63 fits within the capacity of 64, so the buffer and what it holds are kept.
    line.setDelay(DelayLine<float>::samples, 63.0f);

    EXPECT_EQ(64, line.getCapacity());
    // After inputs 1 to 100, input 101 reads 101 - 63 = 38.
    EXPECT_EQ(38.0f, run(line, {101.0f})[0]);   // the input 63 samples before this one
}

TEST(DelayLineTest, ALineBuiltBelowOneSamplePassesTheInputAndCanGrow)
{
    for (int delay : {0, -3})
    {
        DelayLine<float> line(44100.0f, delay);
        EXPECT_EQ(0, line.getDelay());
        EXPECT_EQ((std::vector<float>{1, 2}), run(line, ramp(2)));

        // Growth from a line this small still ends, here at a capacity of 8, and the two earlier
        // inputs are gone from the new buffer.
        line.setDelay(DelayLine<float>::samples, 5.0f);   // must not loop forever

        EXPECT_EQ(8, line.getCapacity());
        EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 1, 2}), run(line, ramp(7)));
    }
}

TEST(DelayLineTest, ANewSampleRateKeepsTheDelaysDuration)
{
    DelayLine<float> line(44100.0f, 441);

    line.setSampleRate(88200.0f);
    // The delay keeps its duration: 441 samples at 44100 Hz become 882 at 88200 Hz; the same rate
    // again changes nothing, and rates of 0 or below are ignored.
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

    // With no usable rate before, the delay of 10 is taken as samples rather than rescaled, and
    // the capacity stays 20.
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

    // Reset puts the read position at 0 and the write position the delay of 2 ahead, and clears
    // the buffer, so a new ramp reads 0, 0, 1.
    EXPECT_EQ(0, line.getReadPosition());
    EXPECT_EQ(2, line.getWritePosition());
    EXPECT_EQ((std::vector<float>{0, 0, 1}), run(line, ramp(3)));
}

// A new line's buffer is mapped as it is built: the audio thread, filling it block by block,
// takes no page faults (each one a wait on the system). Large enough to be mapped afresh by the
// allocator whatever blocks it holds; written where the compiler cannot tell that the buffer is
// still the allocator's zeros, as in a processor.
TEST(DelayLineTest, ANewLineIsMappedBeforeTheAudioThreadFillsIt)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow of the buffer is mapped as it is first written";
#endif
    // Minor faults of the calling thread only, so other threads' faults do not count.
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    // Called through a volatile pointer so the compiler cannot inline the fill and see what the
    // buffer holds.
    void (*volatile fill)(DelayLine<float>&, float*) = [](DelayLine<float>& line, float* block) {
        // Blocks of 4096 until the whole capacity, 10,000,000 samples for a delay of 5,000,000,
        // has passed through: 2442 calls.
        for (int written = 0; written < line.getCapacity(); written += 4096)
            line.passThrough(block, block, 4096);
    };
    std::vector<float> block(4096, 0.5f);
    DelayLine<float> line(48000.0f, 5'000'000);
    const long before = faults();
    fill(line, block.data());
    // The system may still move a few mapped pages meanwhile (compacting memory for others).
    const long pages = long(line.getCapacity()) * long(sizeof(float)) / 4096;
    // 10,000,000 floats are 9765 pages of 4096 bytes, so fewer than 488 new faults are allowed.
    EXPECT_LT(faults() - before, pages / 20);
}

// Whatever wrote into a line, a reset leaves none of it; one that took nothing since it was last
// silenced stays silent.
TEST(DelayLineTest, ResetSilencesWhatEveryKindOfWriteLeft)
{
    // The capacity is twice the delay, so a span of 96 from offset 0 reads the whole buffer.
    constexpr int delay = 48, capacity = 2 * delay;
    const std::vector<float> ones(delay, 1.0f);
    std::vector<float> scratch(capacity), output(delay);
    const struct
    {
        const char* name;
        std::function<void(DelayLine<float>&)> write;
    } writes[] = {
        { "nothing", [](DelayLine<float>&) {} },
        { "single samples", [](DelayLine<float>& line) { line.write(1.0f); line.advance(); } },
        { "a block", [&](DelayLine<float>& line) { line.writeBlock(ones.data(), delay); line.advance(delay); } },
        { "a block in place", [&](DelayLine<float>& line) {
              float* block = line.blockToWrite(8, scratch.data());
              std::fill(block, block + 8, 1.0f);
              line.commitBlock(block, 8);
              line.advance(8);
          } },
        { "passed through", [&](DelayLine<float>& line) { line.passThrough(ones.data(), output.data(), delay); } },
        { "processed", [&](DelayLine<float>& line) {
              line.processBlock(ones.data(), output.data(), delay, [](float delayed, float x) { return delayed + x; });
          } },
        { "recent inputs of another", [&](DelayLine<float>& line) {
              // A source of another size, built with three times the delay.
              DelayLine<float> other(48000.0f, 3 * delay);
              other.writeBlock(ones.data(), delay);
              other.advance(delay);
              line.copyRecentInputs(other);
          } },
        { "the state of another", [&](DelayLine<float>& line) {
              DelayLine<float> other(48000.0f, delay);
              other.writeBlock(ones.data(), delay);
              other.advance(delay);
              line.copyState(other);
          } },
    };
    for (const auto& write : writes)
    {
        DelayLine<float> line(48000.0f, delay);
        write.write(line);
        line.reset();
        // span may return a pointer into the buffer or into the scratch, so the check reads
        // through what it returns.
        const float* samples = line.span(0, capacity, scratch.data());
        EXPECT_TRUE(std::all_of(samples, samples + capacity, [](float x) { return x == 0.0f; })) << write.name;
        line.reset();
        samples = line.span(0, capacity, scratch.data());
        EXPECT_TRUE(std::all_of(samples, samples + capacity, [](float x) { return x == 0.0f; })) << write.name << ", reset twice";
    }
}

TEST(DelayLineTest, CopyStateContinuesTheOtherLinesSignal)
{
    DelayLine<float> source(44100.0f, 4);
    DelayLine<float> copy(44100.0f, 4);
    run(source, ramp(5));

    copy.copyState(source);

    // Positions and buffer both carry over, so the two lines then give the same outputs for the
    // same inputs.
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

    // The longer line's delay of 3 reads those three inputs first, then its own first new input,
    // 1.
    longer.copyRecentInputs(source);

    // The source has just taken 7, 8 and 9.
    EXPECT_EQ((std::vector<float>{7, 8, 9, 1}), run(longer, ramp(4)));
}

// Runs of any length written at once, through writeBlock or blockToWrite and commitBlock, leave the
// line as single writes do; span reads any run back, copied out only where it wraps.
TEST(DelayLineTest, BlocksWriteAndReadAsSingleSamplesDo)
{
    // Each built with a delay of 5, so a capacity of 10; the direct line writes in place only when
    // the run fits the capacity, which the run of 23 does not.
    DelayLine<float> single(44100.0f, 5), blocked(44100.0f, 5), direct(44100.0f, 5);
    const int capacity = single.getCapacity();
    const std::vector<float> input = ramp(200);
    // Two halves of 16, one for each line's span, each larger than the capacity of 10.
    std::vector<float> scratch(32);
    std::size_t at = 0;
    for (int count : { 1, 3, 7, 10, 4, 9, 23, 2, 10, 6 })
    {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i)
        {
            single.write(input[at + static_cast<std::size_t>(i)]);
            single.advance();
        }
        blocked.writeBlock(input.data() + at, count);
        blocked.advance(count);
        if (count <= capacity)
        {
            float* target = direct.blockToWrite(count, scratch.data());
            std::copy_n(input.data() + at, count, target);
            direct.commitBlock(target, count);
            direct.advance(count);
        }
        else
        {
            direct.writeBlock(input.data() + at, count);
            direct.advance(count);
        }
        at += static_cast<std::size_t>(count);

        for (const DelayLine<float>* line : { &blocked, &direct })
        {
            EXPECT_EQ(single.getWritePosition(), line->getWritePosition());
            EXPECT_EQ(single.getReadPosition(), line->getReadPosition());
        }
        // Every run the line holds, from each offset: the newest input is one back from the write.
        for (int offset = -capacity; offset < capacity; ++offset)
            for (int length : { 1, 4, capacity })
            {
                const float* run = blocked.span(offset, length, scratch.data());
                const float* other = direct.span(offset, length, scratch.data() + 16);
                // The offset is at least -capacity, so adding 2 * capacity keeps the modulus
                // non-negative.
                const int start = (single.getWritePosition() + offset + 2 * capacity) % capacity;
                // span gives the scratch copy exactly when the run wraps past the buffer's end,
                // and a pointer into the buffer otherwise.
                EXPECT_EQ(start + length > capacity, run == scratch.data()) << offset << " " << length;
                for (int i = 0; i < length; ++i)
                {
                    // How many writes ago this position was written: 1 for the newest, up to the capacity.
                    const int position = (start + i) % capacity;
                    // With capacity 10 and write position 3, position 2 gives (3 - 2 + 9) % 10 + 1
                    // = 1 and position 3 gives 10.
                    const int back = (single.getWritePosition() - position + capacity - 1) % capacity + 1;
                    // A position not yet written that many times back still holds the buffer's
                    // initial zero.
                    const float expected = back > static_cast<int>(at) ? 0.0f : input[at - static_cast<std::size_t>(back)];
                    ASSERT_EQ(expected, run[i]) << offset << " " << length << " " << i;
                    ASSERT_EQ(expected, other[i]) << offset << " " << length << " " << i;
                }
            }
    }
}

TEST(DelayLineTest, ReservingARunGrowsTheBufferAndKeepsTheDelay)
{
    DelayLine<float> line(44100.0f, 1);
    // Reserving keeps the delay of 1 while the capacity grows from 2 to 128.
    line.reserveRun(64);
    EXPECT_EQ(1, line.getDelay());
    EXPECT_EQ(128, line.getCapacity());

    // A whole run goes in before it is read back one sample late.
    const std::vector<float> input = ramp(64);
    line.writeBlock(input.data(), 64);
    std::vector<float> scratch(64);
    // With no advance yet, an offset of -1 starts one before the run just written: the first
    // sample is the zero from before and the rest lag the input by one.
    const float* delayed = line.span(-1, 64, scratch.data());
    EXPECT_EQ(0.0f, delayed[0]);
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(input[static_cast<std::size_t>(i - 1)], delayed[i]);

    // A shorter run than the one reserved leaves the capacity alone.
    line.reserveRun(10);
    EXPECT_EQ(128, line.getCapacity());
}

TEST(DelayLineTest, FittingARunSizesTheBufferToTheDelayPlusTheRun)
{
    DelayLine<float> line(44100.0f, 100);
    EXPECT_EQ(200, line.getCapacity());
    // Fitting sets the capacity to the delay plus the run and may shrink it: 100 + 16 = 116, then
    // 150 + 16 = 166; with a run of 0 it is 151, one over the delay.
    line.fitRun(16);
    EXPECT_EQ(100, line.getDelay());
    EXPECT_EQ(116, line.getCapacity());
    line.setDelay(DelayLine<float>::samples, 150.0f);
    line.fitRun(16);
    EXPECT_EQ(166, line.getCapacity());
    line.fitRun(0);
    EXPECT_EQ(151, line.getCapacity());

    // Runs of the fitted length go in and come back a delay later, across the buffer's end.
    line.fitRun(16);
    const std::vector<float> input = ramp(16 * 40);
    std::vector<float> scratch(16);
    for (int at = 0; at < 16 * 40; at += 16)
    {
        // Each run is read 150 back from the write position before it is written; 166 is no
        // multiple of 16, so runs cross the buffer's end at shifting points.
        const float* delayed = line.span(-150, 16, scratch.data());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(at + i >= 150 ? input[static_cast<std::size_t>(at + i - 150)] : 0.0f, delayed[i]) << at + i;
        line.writeBlock(input.data() + at, 16);
        line.advance(16);
    }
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
        // The line's capacity is twice the length it was built with.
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
                // The reference takes each sample through write, readDelayed, combine and advance.
                samplewise.write(input[i]);
                expected[i] = combine(samplewise.readDelayed(), input[i]);
                samplewise.advance();
            }
            ASSERT_EQ(output, expected) << "block " << block;
            // Both ways must also leave the line at the same positions for the next block.
            ASSERT_EQ(blockwise.getReadPosition(), samplewise.getReadPosition());
            ASSERT_EQ(blockwise.getWritePosition(), samplewise.getWritePosition());
        }
    }
}
