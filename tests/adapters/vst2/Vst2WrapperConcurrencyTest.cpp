/*
 * Drives the fixture processor through the VST2 entry the way a host would, using Vst2TestEffect.
 * The first test sets gain from a thread of its own while another thread processes blocks and the
 * main thread reads the parameter and idles the editor. It then checks that the last value governs
 * the next block. The second test checks that a block with pending gain and bypass values
 * allocates nothing and lets its input through.
 */
#include "adapters/vst2/Vst2Entry.h"
#include "adapters/vst2/Vst2TestEffect.h"
#include "platform/vst3/fixture/FixtureIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
constexpr int gainIndex = 0;
constexpr int bypassIndex = 1;

AEffect* fixtureEntry (audioMasterCallback host)
{
    return vst2PluginMain (host, GetPluginFactory, FixtureIds::processorClass, CCONST ('V', 'L', 'F', 'X'));
}
}

TEST (Vst2WrapperConcurrency, SetParameterFromAnotherThreadIsHeardInTheNextBlock)
{
    Vst2TestEffect plugin (fixtureEntry);
    ASSERT_NE (plugin.effect, nullptr);
    plugin.automateWhileProcessing ([&] {
        // The loop ends at i = 1000, so the last value set is (1000 - 1000) / 1000 = 0. The block
        // processed after both threads join must show this as all-zero output.
        for (int i = 0; i <= 1000; ++i)
            plugin.effect->setParameter (plugin.effect, gainIndex, float (1000 - i) / 1000.0f);
    }, gainIndex);

    plugin.process();
    EXPECT_EQ (plugin.outLeft, std::vector<float> (Vst2TestEffect::frames, 0.0f));
    EXPECT_EQ (plugin.effect->getParameter (plugin.effect, gainIndex), 0.0f);
    EXPECT_EQ (Vst2TestEffect::automateCalls.load(), 0) << "host values are not sent back to the host";
}

TEST (Vst2WrapperConcurrency, BlocksWithPendingValuesAllocateNothing)
{
    Vst2TestEffect plugin (fixtureEntry);
    ASSERT_NE (plugin.effect, nullptr);
    plugin.process();
    plugin.effect->setParameter (plugin.effect, gainIndex, 0.25f);
    plugin.effect->setParameter (plugin.effect, bypassIndex, 1.0f);
    EXPECT_EQ (0, AllocationCounter::countDuring ([&] { plugin.process(); }));
    EXPECT_TRUE (plugin.passesInput()) << "bypass reached the block";
}
