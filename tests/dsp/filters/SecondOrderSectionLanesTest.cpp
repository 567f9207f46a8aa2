/*
 * Tests that SecondOrderSectionLanes, which runs several two-section chains side by side, gives
 * each chain the same samples and filter histories as the scalar reference runAlone. Chains are
 * built from coefficients designed at 48 kHz, loaded into lanes, processed in place over blocks of
 * uneven length, and stored back so their histories can be compared with the reference's. Every
 * check repeats for each instruction set from SSE2 up to the best one the machine reports. A last
 * test checks that building, loading, processing and storing allocate no memory.
 */
#include "dsp/filters/SecondOrderSection.h"
#include "dsp/filters/SecondOrderSectionLanes.h"
#include "support/AllocationCounter.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Lanes = SecondOrderSectionLanes;

// Only the five designed coefficients are carried into the RunningSection; the design runs with
// the section's own defaults for everything but type, frequency and the 48 kHz rate.
RunningSection designed(int type, float frequency)
{
    SecondOrderSection section;
    section.type = type;
    section.frequency = frequency;
    section.sampleRate = 48000.0f;
    section.design();
    return { section.b0, section.b1, section.b2, section.a1, section.a2 };
}

// A chain runs sections[0] and then sections[1], each blended with its input by its mix, and
// scales the result by level once at the end.
struct Chain
{
    RunningSection sections[2];
    float mixes[2];
    float level;
};

/** The processing step as written, sample by sample: the reference the lanes follow. */
std::vector<float> runAlone(Chain& chain, std::vector<float> samples)
{
    // Running section 0 over the whole block before section 1 gives the same samples as passing
    // each sample through both, because section 1 only ever sees section 0's output.
    for (int k = 0; k < 2; ++k)
    {
        RunningSection& s = chain.sections[k];
        const float m = chain.mixes[k];
        for (float& sample : samples)
        {
            const float x = sample;
            // The history keeps v, the filter's own output, whatever the mix, so a section mixed
            // out still follows its input and can be brought in later without a jump.
            const double v = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
            // With m = 0 the sum is x + 0 and the sample comes back bit for bit; with m = 0.25 it
            // is 0.75·x + 0.25·v.
            sample = float(double((1.0f - m) * x) + double(m) * v);
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = v;
        }
    }
    for (float& sample : samples)
        sample *= chain.level;
    return samples;
}

// Keeps the sets in ascending order up to bestInstructions(), which relies on the three sets
// comparing in that order.
std::vector<Lanes::Instructions> availableInstructions()
{
    std::vector<Lanes::Instructions> sets;
    for (Lanes::Instructions i : { Lanes::sse2, Lanes::avx2, Lanes::avx512 })
        if (i <= Lanes::bestInstructions())
            sets.push_back(i);
    return sets;
}

// Any set other than SSE2 or AVX2 is named AVX-512.
const char* nameOf(Lanes::Instructions i)
{
    return i == Lanes::sse2 ? "SSE2" : i == Lanes::avx2 ? "AVX2" : "AVX-512";
}

// The first section takes highPassType at highPass; the second is always a low pass at lowPass.
struct LaneSetup
{
    int highPassType;
    float highPass, lowPass;
    float mixes[2];
    float level;
};

/** The lanes against each chain run alone, over blocks of uneven lengths: outputs to the last
    bits of a float (the sums of products are ordered differently, so a rounding may fall the other
    way), histories likewise; with both sections left out the output is the input times the level,
    exactly as alone. */
void expectLanesMatchChainsAlone(const std::vector<LaneSetup>& setups, Lanes::Instructions instructions)
{
    const int laneCount = int(setups.size());
    // Two copies of every chain start out equal: inLanes carries its state through the lanes,
    // alone through runAlone, and both keep that state from block to block.
    std::vector<Chain> inLanes, alone;
    for (const LaneSetup& s : setups)
    {
        const Chain chain { { designed(s.highPassType, s.highPass), designed(SecondOrderSection::lowPass, s.lowPass) },
                            { s.mixes[0], s.mixes[1] },
                            s.level };
        inLanes.push_back(chain);
        alone.push_back(chain);
    }

    // The seed goes up once per lane per block, so no two lanes or blocks share their noise.
    unsigned seed = 20;
    // Short, single-frame and long blocks, some not a multiple of four; a fresh Lanes for each
    // block means the state carried over must come through store and load.
    for (int frames : { 37, 4, 1, 64, 3, 500 })
    {
        Lanes lanes;
        std::vector<std::vector<float>> samples, expected;
        // Only the first laneCount pointers are set; the rest stay null.
        float* pointers[Lanes::maxLanes] = {};
        for (int lane = 0; lane < laneCount; ++lane)
        {
            lanes.load(lane, inLanes[size_t(lane)].sections, inLanes[size_t(lane)].mixes, inLanes[size_t(lane)].level);
            samples.push_back(makeNoise(frames, seed++));
            // runAlone takes its samples by value, so samples keep the input that the lanes
            // process in place below.
            expected.push_back(runAlone(alone[size_t(lane)], samples.back()));
        }
        for (int lane = 0; lane < laneCount; ++lane)
            pointers[lane] = samples[size_t(lane)].data();
        lanes.process(pointers, laneCount, frames, instructions);

        for (int lane = 0; lane < laneCount; ++lane)
        {
            // Storing writes the lane histories back into inLanes, both for the comparison below
            // and for the next block's load.
            lanes.store(lane, inLanes[size_t(lane)].sections);
            const LaneSetup& setup = setups[size_t(lane)];
            // With both mixes zero, each section passes its input exactly, so both paths give the
            // input times the level, bit for bit.
            const bool exact = setup.mixes[0] == 0.0f && setup.mixes[1] == 0.0f;
            for (int i = 0; i < frames; ++i)
            {
                const float want = expected[size_t(lane)][size_t(i)], got = samples[size_t(lane)][size_t(i)];
                if (exact)
                    ASSERT_EQ(got, want) << "lane " << lane << ", sample " << i;
                else
                    ASSERT_NEAR(got, want, 4.0e-7f * (std::fabs(want) + 1.0f)) << "lane " << lane << ", sample " << i;
            }
            for (int k = 0; k < 2; ++k)
            {
                const RunningSection& a = inLanes[size_t(lane)].sections[k];
                const RunningSection& b = alone[size_t(lane)].sections[k];
                for (auto [got, want] : { std::pair { a.x1, b.x1 }, { a.x2, b.x2 }, { a.y1, b.y1 }, { a.y2, b.y2 } })
                    ASSERT_NEAR(got, want, 1.0e-6 * (std::fabs(want) + 1.0)) << "lane " << lane << ", section " << k;
            }
        }
    }
}
} // namespace

TEST(SecondOrderSectionLanes, EachLaneFollowsTheProcessingStepOnEveryInstructionSet)
{
    struct Case
    {
        const char* what;
        std::vector<LaneSetup> lanes;
    };
    // The cases cover one to four lanes, mixes of 0, 1 and values between, and levels below and at
    // 1.
    const Case cases[] = {
        { "one lane, both sections left out", { { 1, 10.0f, 22000.0f, { 0.0f, 0.0f }, 1.0f } } },
        { "two lanes, both sections left out in each", { { 1, 10.0f, 22000.0f, { 0.0f, 0.0f }, 0.5f }, { 1, 40.0f, 15000.0f, { 0.0f, 0.0f }, 1.0f } } },
        { "two lanes, both sections in", { { 1, 80.0f, 9000.0f, { 1.0f, 1.0f }, 0.7f }, { 1, 200.0f, 6000.0f, { 1.0f, 1.0f }, 1.0f } } },
        { "two lanes, the first sections left out and the second ones in",
          { { 1, 10.0f, 6000.0f, { 0.0f, 1.0f }, 0.7f }, { 1, 10.0f, 8000.0f, { 0.0f, 1.0f }, 1.0f } } },
        { "two lanes, the first sections left out, the second ones in and out",
          { { 1, 10.0f, 6000.0f, { 0.0f, 0.0f }, 1.0f }, { 1, 10.0f, 8000.0f, { 0.0f, 1.0f }, 0.5f } } },
        { "one lane, the first section left out and the second mixed", { { 1, 10.0f, 9000.0f, { 0.0f, 0.4f }, 1.0f } } },
        { "four lanes, sections in and out by lane",
          { { 1, 10.0f, 22000.0f, { 0.0f, 0.0f }, 1.0f }, { 1, 150.0f, 22000.0f, { 1.0f, 0.0f }, 0.5f },
            { 1, 10.0f, 7000.0f, { 0.0f, 1.0f }, 0.25f }, { 1, 300.0f, 12000.0f, { 1.0f, 1.0f }, 1.0f } } },
        { "three lanes, mixes between 0 and 1",
          { { 1, 60.0f, 10000.0f, { 0.5f, 0.25f }, 1.0f }, { 1, 60.0f, 10000.0f, { 0.0f, 0.75f }, 0.9f },
            { 0, 3000.0f, 10000.0f, { 1.0f, 0.5f }, 1.0f } } },
    };
    // SCOPED_TRACE names both the instruction set and the case in any failure.
    for (Lanes::Instructions instructions : availableInstructions())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(nameOf(instructions)) + ": " + c.what);
            expectLanesMatchChainsAlone(c.lanes, instructions);
        }
}

// With both mixes 0 and level 1 the output must equal the input exactly, while each section's
// history still runs as it would if the section were in.
TEST(SecondOrderSectionLanes, ASectionLeftOutPassesItsInputAndStillFollowsIt)
{
    for (Lanes::Instructions instructions : availableInstructions())
    {
        SCOPED_TRACE(nameOf(instructions));
        Chain chain { { designed(SecondOrderSection::highPass, 10.0f), designed(SecondOrderSection::lowPass, 22000.0f) },
                      { 0.0f, 0.0f },
                      1.0f };
        // Copied before processing, so the reference starts from the same state as the lanes.
        Chain reference = chain;
        std::vector<float> samples = makeNoise(300, 9);
        const std::vector<float> input = samples;
        Lanes lanes;
        lanes.load(0, chain.sections, chain.mixes, chain.level);
        float* pointers[] = { samples.data() };
        lanes.process(pointers, 1, 300, instructions);
        lanes.store(0, chain.sections);
        EXPECT_EQ(samples, input);

        // Brought in afterwards, the sections go on from the state they followed.
        runAlone(reference, input);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_NEAR(chain.sections[k].y1, reference.sections[k].y1, 1.0e-12);
            EXPECT_NEAR(chain.sections[k].y2, reference.sections[k].y2, 1.0e-12);
            // The input histories hold input samples (section 1's input is section 0's
            // passed-through output), so they match exactly, while the output histories may differ
            // by rounding.
            EXPECT_EQ(chain.sections[k].x1, reference.sections[k].x1);
            EXPECT_EQ(chain.sections[k].x2, reference.sections[k].x2);
        }
    }
}

TEST(SecondOrderSectionLanes, ProcessingAllocatesNothing)
{
    Chain chains[2] = { { { designed(1, 40.0f), designed(0, 9000.0f) }, { 1.0f, 1.0f }, 1.0f },
                        { { designed(1, 10.0f), designed(0, 22000.0f) }, { 0.0f, 0.0f }, 1.0f } };
    std::vector<float> left = makeNoise(256, 1), right = makeNoise(256, 2);
    float* pointers[] = { left.data(), right.data() };
    for (Lanes::Instructions instructions : availableInstructions())
        EXPECT_EQ(AllocationCounter::countDuring([&] {
            Lanes lanes;
            for (int lane = 0; lane < 2; ++lane)
                lanes.load(lane, chains[lane].sections, chains[lane].mixes, chains[lane].level);
            lanes.process(pointers, 2, 256, instructions);
            for (int lane = 0; lane < 2; ++lane)
                lanes.store(lane, chains[lane].sections);
        }), 0) << nameOf(instructions);
}
