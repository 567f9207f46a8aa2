/*
 * Checks that CascadeLanes, which runs several cascades of first- and second-order filter sections
 * side by side, gives the same samples and histories, bit for bit, as each section's own
 * processSample. Every use follows one order: load each lane from its sections (or from a
 * Snapshot), optionally setMix, process a block, then store the histories back. A new CascadeLanes
 * is built for each block, so all state between blocks lives in the sections. Cascade builds
 * seeded sections and also computes the reference. Further tests cover canRun's limits, snapshots,
 * allocation, and the resonance wrapper's active cascade.
 */
#include "dsp/filters/CascadeLanes.h"
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"
#include "dsp/filters/TBilinearFilterExtended.h"
#include "dsp/filters/TBiquadraticFilter.h"
#include "dsp/filters/TZeroOrderFilter.h"
#include "support/AllocationCounter.h"
#include "support/NoiseSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Resonance = SpeakerResonanceFilter<float>;
using ResonanceWrapper = FilterFactorizerWrapper<float, Resonance, 4>;

/** A cascade of sections of the orders given, with coefficients and histories from a seed. */
struct Cascade
{
    // owned keeps the sections alive. sections holds raw pointers to them in the same order, which
    // is the form load, store and canRun take.
    std::vector<std::unique_ptr<TBaseFilter<float>>> owned;
    std::vector<TBaseFilter<float>*> sections;

    // Each section uses at most 9 noise values: 2 denominator, 3 numerator and 4 history values
    // for order 2. The 20 per section therefore never run out.
    Cascade(const std::vector<int>& orders, unsigned seed)
    {
        const std::vector<float> values = makeNoise(20 * static_cast<int>(orders.size()) + 1, seed);
        size_t next = 0;
        // The order of take calls fixes which noise value each field receives. This is why two
        // Cascades built with the same orders and seed are exact twins.
        const auto take = [&](float scale) { return scale * values[next++]; };
        for (int order : orders)
        {
            if (order == 1)
                owned.push_back(std::make_unique<TBilinearFilterExtended<float>>());
            else
                owned.push_back(std::make_unique<TBiquadraticFilter<float>>());
            TBaseFilter<float>& s = *owned.back();
            // Stable: |a1| < 1 + a2, |a2| < 1.
            s.digitalDenominator.data[0] = 1.0f;
            s.digitalDenominator.data[1] = order == 1 ? take(0.95f) : -1.6f + take(0.2f);
            if (order == 2)
                s.digitalDenominator.data[2] = 0.8f + take(0.1f);
            // A first-order section gets numerator taps 0–1 and a second-order section gets taps
            // 0–2.
            for (int i = 0; i <= order; ++i)
                s.digitalNumerator.data[i] = take(1.0f);
            // Both history slots are seeded whatever the order. Slot 1 holds the latest sample and
            // slot 2 the one before it.
            for (int i = 1; i <= 2; ++i)
            {
                s.inputHistory.data[i] = take(0.5f);
                s.outputHistory.data[i] = take(0.5f);
            }
            sections.push_back(&s);
        }
    }

    // Returns the number of sections, which is the count passed to load, store and canRun.
    int count() const { return static_cast<int>(sections.size()); }

    /** The reference: each section's own processSample, then the mix. */
    std::vector<float> run(const std::vector<float>& input, bool mixing, float dry, float wet)
    {
        // run advances the sections' histories as it goes, so running a twin keeps it in step with
        // the cascade processed in lanes.
        std::vector<float> output;
        for (float x : input)
        {
            float y = x;
            for (TBaseFilter<float>* s : sections)
                y = s->processSample(y);
            // Mixing gives x·dry + y·wet. For example, x = 1, y = 0.5, dry 0.3 and wet 0.7 give
            // 0.65.
            output.push_back(mixing ? x * dry + y * wet : y);
        }
        return output;
    }
};

// Compares both history slots of every section exactly. Section count is taken from a, so b must
// have at least as many sections.
void expectSameHistories(const Cascade& a, const Cascade& b)
{
    for (int k = 0; k < a.count(); ++k)
        for (int i = 1; i <= 2; ++i)
        {
            EXPECT_EQ(a.sections[size_t(k)]->inputHistory.data[i], b.sections[size_t(k)]->inputHistory.data[i]) << "section " << k;
            EXPECT_EQ(a.sections[size_t(k)]->outputHistory.data[i], b.sections[size_t(k)]->outputHistory.data[i]) << "section " << k;
        }
}

// One lane's section orders, and the dry and wet values passed to setMix when mixing is true.
struct LaneSetup
{
    std::vector<int> orders;
    bool mixing;
    float dry, wet;
};

/** Runs each lane's cascade in lanes and alone (a twin), over blocks of uneven lengths, in place
    and apart; the two must agree to the bit, samples and histories. */
void expectLanesMatchSectionsAlone(const std::vector<LaneSetup>& setups)
{
    const int laneCount = static_cast<int>(setups.size());
    std::vector<Cascade> inLanes, alone;
    for (int lane = 0; lane < laneCount; ++lane)
    {
        // Twins share a seed so they start identical, and each lane gets its own seed.
        inLanes.emplace_back(setups[size_t(lane)].orders, 10u + unsigned(lane));
        alone.emplace_back(setups[size_t(lane)].orders, 10u + unsigned(lane));
    }

    // The input seed grows with every lane of every block, so no two inputs repeat.
    int seed = 100;
    // Uneven lengths, including 1 and 64. The odd lengths (37, 1, 3) run in place.
    for (int frames : { 37, 4, 1, 64, 3 })
    {
        // A fresh CascadeLanes per block means the next block can only continue correctly if store
        // wrote the histories back.
        CascadeLanes lanes;
        std::vector<std::vector<float>> inputs, outputs(size_t(laneCount), std::vector<float>(size_t(frames), 0.0f));
        // These arrays have maxLanes slots. Only the first laneCount are set and the rest stay
        // null.
        const float* in[CascadeLanes::maxLanes] = {};
        float* out[CascadeLanes::maxLanes] = {};
        for (int lane = 0; lane < laneCount; ++lane)
        {
            const LaneSetup& setup = setups[size_t(lane)];
            lanes.load(lane, inLanes[size_t(lane)].sections.data(), inLanes[size_t(lane)].count());
            if (setup.mixing)
                lanes.setMix(lane, setup.dry, setup.wet);
            inputs.push_back(makeNoise(frames, unsigned(seed++)));
        }
        // Every other block in place.
        const bool inPlace = frames % 2 == 1;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            // For in-place blocks the input is copied into the output buffer, and that one buffer
            // is passed as both in and out.
            if (inPlace)
                outputs[size_t(lane)] = inputs[size_t(lane)];
            in[lane] = inPlace ? outputs[size_t(lane)].data() : inputs[size_t(lane)].data();
            out[lane] = outputs[size_t(lane)].data();
        }
        lanes.process(in, out, laneCount, frames);
        for (int lane = 0; lane < laneCount; ++lane)
            lanes.store(lane, inLanes[size_t(lane)].sections.data(), inLanes[size_t(lane)].count());

        // The reference mixes every lane whenever any lane mixes, matching how the lanes treat a
        // lane that never called setMix.
        const bool anyMixing = [&] {
            for (const LaneSetup& s : setups)
                if (s.mixing)
                    return true;
            return false;
        }();
        for (int lane = 0; lane < laneCount; ++lane)
        {
            const LaneSetup& setup = setups[size_t(lane)];
            // A lane left alone while another mixes mixes with dry 0 and wet 1.
            const std::vector<float> expected = alone[size_t(lane)].run(inputs[size_t(lane)], anyMixing,
                                                                       setup.mixing ? setup.dry : 0.0f, setup.mixing ? setup.wet : 1.0f);
            // Vector equality is exact per sample. ASSERT stops at the first lane that differs,
            // and the trace names the lane and block length.
            ASSERT_EQ(outputs[size_t(lane)], expected) << "lane " << lane << ", block of " << frames;
            expectSameHistories(inLanes[size_t(lane)], alone[size_t(lane)]);
        }
    }
}
} // namespace

TEST(CascadeLanes, EachLaneComputesWhatItsSectionsComputeAlone)
{
    struct Case
    {
        const char* what;
        std::vector<LaneSetup> lanes;
    };
    // The fourth lane of the third case has no sections, so its reference output is x·0.25 +
    // x·0.75.
    const Case cases[] = {
        { "one lane, the resonance's shape", { { { 1, 2, 1 }, false, 0, 0 } } },
        { "two lanes alike", { { { 1, 2, 1 }, true, 1.0f, 0.0f }, { { 1, 2, 1 }, true, 0.3f, 0.7f } } },
        { "four lanes, orders differing at each place",
          { { { 1, 2 }, true, 0.5f, 0.5f }, { { 2, 1, 1 }, true, 1.0f, 0.0f }, { { 2, 2, 1, 2 }, true, 0.0f, 1.0f }, { {}, true, 0.25f, 0.75f } } },
        { "three lanes, one of them mixing", { { { 2 }, false, 0, 0 }, { { 1 }, true, 0.9f, 0.1f }, { { 2, 2 }, false, 0, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectLanesMatchSectionsAlone(c.lanes);
    }
}

// With null outputs only the histories are checked. They must still advance as if every sample had
// been processed.
TEST(CascadeLanes, WithoutOutputsTheCascadesOnlyFollowTheirInputs)
{
    Cascade inLanes({ 1, 2, 1 }, 3), alone({ 1, 2, 1 }, 3), other({ 2, 2 }, 4), otherAlone({ 2, 2 }, 4);
    const std::vector<float> left = makeNoise(45, 8), right = makeNoise(45, 9);
    CascadeLanes lanes;
    lanes.load(0, inLanes.sections.data(), inLanes.count());
    lanes.load(1, other.sections.data(), other.count());
    const float* in[] = { left.data(), right.data() };
    lanes.process(in, nullptr, 2, 45);
    lanes.store(0, inLanes.sections.data(), inLanes.count());
    lanes.store(1, other.sections.data(), other.count());

    // The reference output is discarded, because only the histories are compared.
    alone.run(left, false, 0, 0);
    otherAlone.run(right, false, 0, 0);
    expectSameHistories(inLanes, alone);
    expectSameHistories(other, otherAlone);
}

// The lanes run the wrapper's active cascade in four 250-sample blocks. The result must equal, bit
// for bit, the wrapper processing all 1000 samples itself, at each rate.
TEST(CascadeLanes, TheResonanceCascadeAtEveryRateMatchesTheWrapperToTheBit)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE(rate);
        ResonanceWrapper alone(std::make_unique<Resonance>(rate), 1, 0, 0, 1, 1000.0f, false);
        ResonanceWrapper inLanes(std::make_unique<Resonance>(rate), 1, 0, 0, 1, 1000.0f, false);
        // prepareBlock is asserted to succeed before the active cascade and its section count are
        // read.
        ASSERT_TRUE(inLanes.prepareBlock());
        ASSERT_TRUE(CascadeLanes::canRun(inLanes.getActiveCascade(), inLanes.getActiveSectionCount()));

        const std::vector<float> input = makeNoise(1000, 7);
        std::vector<float> expected(input.size()), output(input.size());
        alone.process(input.data(), expected.data(), 1000);
        // done takes the values 0, 250, 500 and 750. Each block builds new lanes, and store
        // carries the histories into the next one.
        for (int done = 0; done < 1000; done += 250)
        {
            CascadeLanes lanes;
            lanes.load(0, inLanes.getActiveCascade(), inLanes.getActiveSectionCount());
            const float* in[] = { input.data() + done };
            float* out[] = { output.data() + done };
            lanes.process(in, out, 1, 250);
            lanes.store(0, inLanes.getActiveCascade(), inLanes.getActiveSectionCount());
        }
        EXPECT_EQ(output, expected);
    }
}

TEST(CascadeLanes, RunsOnlySectionsOfFirstAndSecondOrderUpToFour)
{
    Cascade resonanceShape({ 1, 2, 1 }, 1), five({ 1, 1, 2, 2, 1 }, 2);
    // Three sections and zero sections can both run. Five sections cannot, even though each one is
    // first or second order.
    EXPECT_TRUE(CascadeLanes::canRun(resonanceShape.sections.data(), 3));
    EXPECT_TRUE(CascadeLanes::canRun(resonanceShape.sections.data(), 0));
    EXPECT_FALSE(CascadeLanes::canRun(five.sections.data(), 5));

    TZeroOrderFilter<float> gain;
    TBaseFilter<float>* const withGain[] = { resonanceShape.sections[0], &gain };
    // A single zero-order section is enough to make the whole cascade unrunnable.
    EXPECT_FALSE(CascadeLanes::canRun(withGain, 2));
}

TEST(CascadeLanes, ProcessingAllocatesNothing)
{
    Cascade a({ 1, 2, 1 }, 3), b({ 1, 2, 1 }, 4);
    const std::vector<float> input = makeNoise(256, 5);
    std::vector<float> left(256), right(256);
    const float* in[] = { input.data(), input.data() };
    float* out[] = { left.data(), right.data() };
    // Only the lambda is counted, and it includes building CascadeLanes. The whole load, setMix,
    // process and store cycle must make no allocation. The buffers are allocated before counting
    // starts.
    EXPECT_EQ(AllocationCounter::countDuring([&] {
        CascadeLanes lanes;
        lanes.load(0, a.sections.data(), 3);
        lanes.load(1, b.sections.data(), 3);
        lanes.setMix(0, 0.5f, 0.5f);
        lanes.process(in, out, 2, 256);
        lanes.store(0, a.sections.data(), 3);
        lanes.store(1, b.sections.data(), 3);
    }), 0);
}

// Two routes must agree sample for sample over three blocks. One loads from the sections; the
// other loads from snapshots taken of identical twins. Storing into the snapshots carries
// histories from block to block.
TEST(CascadeLanes, ASnapshotRunsAsTheSectionsItWasTakenOf)
{
    Cascade fromSections({ 1, 2, 1 }, 5), fromSnapshot({ 1, 2, 1 }, 5), other({ 2, 2 }, 6), otherTwin({ 2, 2 }, 6);
    CascadeLanes::Snapshot snapshot, otherSnapshot;
    // take reports whether it could capture the cascade. The test stops here if it could not.
    ASSERT_TRUE(CascadeLanes::take(snapshot, fromSnapshot.sections.data(), fromSnapshot.count()));
    ASSERT_TRUE(CascadeLanes::take(otherSnapshot, otherTwin.sections.data(), otherTwin.count()));

    for (int block = 0; block < 3; ++block)
    {
        const std::vector<float> left = makeNoise(37, unsigned(20 + block)), right = makeNoise(37, unsigned(30 + block));
        std::vector<float> expectedLeft(37), expectedRight(37), outLeft(37), outRight(37);
        const float* in[] = { left.data(), right.data() };

        // The reference route loads from and stores into the sections themselves each block.
        CascadeLanes reference;
        reference.load(0, fromSections.sections.data(), fromSections.count());
        reference.load(1, other.sections.data(), other.count());
        reference.setMix(0, 0.4f, 0.6f);
        float* expected[] = { expectedLeft.data(), expectedRight.data() };
        reference.process(in, expected, 2, 37);
        reference.store(0, fromSections.sections.data(), fromSections.count());
        reference.store(1, other.sections.data(), other.count());

        CascadeLanes lanes;
        lanes.load(0, snapshot);
        lanes.load(1, otherSnapshot);
        lanes.setMix(0, 0.4f, 0.6f);
        float* out[] = { outLeft.data(), outRight.data() };
        lanes.process(in, out, 2, 37);
        lanes.store(0, snapshot);
        lanes.store(1, otherSnapshot);

        ASSERT_EQ(outLeft, expectedLeft) << "block " << block;
        ASSERT_EQ(outRight, expectedRight) << "block " << block;
    }
}

// Five sections exceed what canRun accepts, and take refuses them the same way.
TEST(CascadeLanes, NoSnapshotIsTakenOfACascadeTheLanesCannotRun)
{
    Cascade tooLong({ 1, 2, 1, 2, 1 }, 7);
    CascadeLanes::Snapshot snapshot;
    EXPECT_FALSE(CascadeLanes::take(snapshot, tooLong.sections.data(), tooLong.count()));
}
