/*
 * Checks the product's own VST2 entry, VSTPluginMain. Its parameters are the 21 core ones in index
 * order, then bypass. A value set from one thread reaches the next block while another thread
 * processes, and a block with a value pending on every parameter allocates nothing. Each test
 * builds its own Vst2TestEffect, which sets 48 kHz and 256-frame blocks and turns the effect on
 * before the test body runs.
 */
#include "adapters/vst2/Vst2TestEffect.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

extern "C" AEffect* VSTPluginMain (audioMasterCallback host);

namespace
{
constexpr int coreParameters = 21;
constexpr int outputLevelIndex = 19;
// Bypass sits right after the last core index, so with 21 core parameters it is index 21 and
// numParams is 22.
constexpr int bypassIndex = coreParameters;
}

TEST (VeltoVst2Concurrency, CoreParametersInIndexOrderThenBypass)
{
    Vst2TestEffect plugin (VSTPluginMain);
    ASSERT_NE (plugin.effect, nullptr);
    ASSERT_EQ (plugin.effect->numParams, coreParameters + 1);
    const std::vector<std::pair<int, std::string>> names { { 0, "In Level0" }, { 8, "In Level1" }, { 16, "Input level" },
                                                           { 20, "Mode" }, { bypassIndex, "Bypass VST3" } };
    for (const auto& [index, name] : names)
    {
        // Whole names, in the 32 bytes the VST3 SDK's own wrapper writes.
        char text[32] {};
        // The name is asked for with the index in the call's index argument and the 32-byte buffer
        // as its pointer; the buffer starts zeroed, so a name that writes nothing reads as empty.
        plugin.call (effGetParamName, 0, text, 0.0f, index);
        EXPECT_EQ (std::string (text), name) << "index " << index;
    }
}

TEST (VeltoVst2Concurrency, SetParameterFromAnotherThreadIsHeardInTheNextBlock)
{
    Vst2TestEffect plugin (VSTPluginMain);
    ASSERT_NE (plugin.effect, nullptr);
    plugin.automateWhileProcessing ([&] {
        for (int i = 0; i <= 1000; ++i)
        {
            // (i + 1) % 2 alternates 1, 0, 1, ...; at the last i = 1000 it gives 1, so the final
            // bypass value is on, which the checks after the threads join rely on.
            plugin.effect->setParameter (plugin.effect, bypassIndex, float ((i + 1) % 2));
            plugin.effect->setParameter (plugin.effect, outputLevelIndex, float (i % 100) / 100.0f);
        }
    }, bypassIndex);

    plugin.process();
    EXPECT_TRUE (plugin.passesInput()) << "the last bypass value reached the block";
    EXPECT_EQ (plugin.effect->getParameter (plugin.effect, bypassIndex), 1.0f);
    // With bypass off the output no longer equals the input, so the earlier match came from bypass
    // and not from the other parameters.
    plugin.effect->setParameter (plugin.effect, bypassIndex, 0.0f);
    plugin.process();
    EXPECT_FALSE (plugin.passesInput());
    EXPECT_EQ (Vst2TestEffect::automateCalls.load(), 0) << "host values are not sent back to the host";
}

TEST (VeltoVst2Concurrency, BlocksWithPendingValuesAllocateNothing)
{
    Vst2TestEffect plugin (VSTPluginMain);
    ASSERT_NE (plugin.effect, nullptr);
    plugin.process();
    // Indices 0 to 21 inclusive: every core index gets 0.25 and bypass gets 1, so one block meets
    // a pending value for each of the 22 parameters.
    for (int index = 0; index <= bypassIndex; ++index)
        plugin.effect->setParameter (plugin.effect, index, index == bypassIndex ? 1.0f : 0.25f);
    EXPECT_EQ (0, AllocationCounter::countDuring ([&] { plugin.process(); }));
    EXPECT_TRUE (plugin.passesInput()) << "bypass reached the block";
}
