/*
 * Uses AllocationCounter to check that FilterFactorizerWrapper's audio-side calls allocate
 * nothing. Those calls are processing, adopting a rate-change redesign, resetting sections, and
 * running a crossfade after the prototype changes. Each redesign is posted outside the counted
 * region and picked up inside it.
 */
#include "dsp/filters/FilterFactorizerWrapper.h"
#include "dsp/filters/SpeakerResonanceFilter.h"

#include "AdjustablePrototypeSupport.h"
#include "FilterResponseSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Resonance = SpeakerResonanceFilter<float>;
using Wrapper = FilterFactorizerWrapper<float, AdjustablePrototype, 4>;

// A denominator with two real roots and a complex pair whose magnitude follows hz, so changing hz
// moves only the pair.
std::vector<float> denominatorWithPairAt(double hz)
{
    const double w = 2.0 * std::numbers::pi * hz;
    return polynomialFromRoots(1.0, { -276.0, -24000.0 }, { { -w / 2.56, w * 0.9 } });
}
} // namespace

TEST(FilterFactorizerWrapperAllocation, ProcessingAndPickingUpARedesignAllocateNothing)
{
    FilterFactorizerWrapper<float, Resonance, 4> wrapper(std::make_unique<Resonance>(44100.0f), 1, 0, 0, 1, 1000.0f, false);
    std::vector<float> block(256, 0.25f);

    EXPECT_EQ(AllocationCounter::countDuring([&] { wrapper.process(block.data(), block.data(), 256); }), 0);

    // Only posts the redesign. The process call below adopts it.
    wrapper.setSampleRate(48000.0f);
    EXPECT_EQ(AllocationCounter::countDuring([&] { wrapper.process(block.data(), block.data(), 256); }), 0);
    // 480 samples is 48000/100, the 10 ms fade length at the new rate, which shows the redesign
    // was adopted inside the counted call.
    EXPECT_EQ(wrapper.getCrossfadeLength(), 480) << "the redesign was picked up";

    EXPECT_EQ(AllocationCounter::countDuring([&] { wrapper.resetSections(); }), 0);
}

TEST(FilterFactorizerWrapperAllocation, RedesignWithACrossfadeAllocatesNothing)
{
    const auto numerator = polynomialFromRoots(1.0, { -176.0, -11500.0 }, { { -433.0, 317.0 } });
    Wrapper wrapper(std::make_unique<AdjustablePrototype>(44100.0f, numerator, denominatorWithPairAt(72.0)), 1, 0, 0, 1, 1000.0f, false);
    std::vector<float> block(512, 0.25f);
    wrapper.process(block.data(), block.data(), 512);

    // The pair moves from 72 Hz to 300 Hz. The four 128-sample blocks then adopt the redesign and
    // run into the crossfade.
    wrapper.getFilter().set(numerator, denominatorWithPairAt(300.0));
    wrapper.setSampleRate(44100.0f);
    bool crossfaded = false;
    EXPECT_EQ(AllocationCounter::countDuring([&]
    {
        for (int i = 0; i < 4; ++i)
        {
            wrapper.process(block.data(), block.data(), 128);
            crossfaded = crossfaded || wrapper.isCrossfading();
        }
    }), 0);
    EXPECT_TRUE(crossfaded);
}
