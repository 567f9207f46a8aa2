#include "adapters/vst2/Vst2Entry.h"
#include "platform/vst3/fixture/FixtureIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int frames = 128;
constexpr int gainIndex = 0;
std::atomic<int> automateCalls { 0 };

VstIntPtr host (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    if (opcode == audioMasterAutomate)
        ++automateCalls;
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

/** The fixture gain as a VST2 effect, resumed for 32-bit blocks of one size. */
struct Effect
{
    AEffect* effect = vst2PluginMain (host, GetPluginFactory, FixtureIds::processorClass, CCONST ('V', 'L', 'F', 'X'));
    std::vector<float> in = std::vector<float> (frames, 0.5f);
    std::vector<float> left = std::vector<float> (frames), right = std::vector<float> (frames);
    float* inputs[2] = { in.data(), in.data() };
    float* outputs[2] = { left.data(), right.data() };

    Effect()
    {
        if (effect == nullptr)
            return;
        effect->dispatcher (effect, effSetBlockSize, 0, frames, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    ~Effect()
    {
        if (effect != nullptr)
            effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    }

    void process() { effect->processReplacing (effect, inputs, outputs, frames); }
};
}

TEST (Vst2WrapperConcurrency, SetParameterFromAnotherThreadIsHeardInTheNextBlock)
{
    Effect plugin;
    ASSERT_NE (plugin.effect, nullptr);
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        while (!done)
            plugin.process();
    });
    std::thread automation ([&] {
        for (int i = 0; i <= 1000; ++i)
            plugin.effect->setParameter (plugin.effect, gainIndex, float (1000 - i) / 1000.0f);
    });
    // The main thread meanwhile reads the store and hands values to the controller.
    for (int i = 0; i < 200; ++i)
    {
        plugin.effect->getParameter (plugin.effect, gainIndex);
        plugin.effect->dispatcher (plugin.effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    automation.join();
    done = true;
    audio.join();

    plugin.process();
    EXPECT_EQ (plugin.left, std::vector<float> (frames, 0.0f));
    EXPECT_EQ (plugin.effect->getParameter (plugin.effect, gainIndex), 0.0f);
    EXPECT_EQ (automateCalls.load(), 0) << "host values are not sent back to the host";
}

TEST (Vst2WrapperConcurrency, BlocksWithPendingValuesAllocateNothing)
{
    Effect plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.process();
    plugin.effect->setParameter (plugin.effect, gainIndex, 0.25f);
    plugin.effect->setParameter (plugin.effect, 1, 1.0f);
    EXPECT_EQ (0, AllocationCounter::countDuring ([&] { plugin.process(); }));
    EXPECT_EQ (plugin.left, plugin.in) << "bypass reached the block";
}
