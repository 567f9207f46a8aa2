#include "pluginterfaces/fst/aeffectx.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" AEffect* VSTPluginMain (audioMasterCallback host);

namespace
{
constexpr int frames = 256;
constexpr int coreParameters = 21;
constexpr int bypassIndex = coreParameters;
std::atomic<int> automateCalls { 0 };

VstIntPtr host (AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    if (opcode == audioMasterAutomate)
        ++automateCalls;
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

/** Velto as a VST2 host makes it, resumed for 32-bit blocks of one size. */
struct Effect
{
    AEffect* effect = VSTPluginMain (host);
    std::vector<float> left = std::vector<float> (frames), right = std::vector<float> (frames);
    std::vector<float> outLeft = std::vector<float> (frames), outRight = std::vector<float> (frames);
    float* inputs[2] = { left.data(), right.data() };
    float* outputs[2] = { outLeft.data(), outRight.data() };

    Effect()
    {
        for (int i = 0; i < frames; ++i)
        {
            left[size_t (i)] = float (i % 17) / 17.0f - 0.5f;
            right[size_t (i)] = float (i % 5) / 5.0f - 0.5f;
        }
        if (effect == nullptr)
            return;
        call (effSetSampleRate, 0, nullptr, 48000.0f);
        call (effSetBlockSize, frames);
        call (effMainsChanged, 1);
    }
    ~Effect()
    {
        if (effect != nullptr)
            call (effClose);
    }

    VstIntPtr call (int opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f, int index = 0)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }
    void process() { effect->processReplacing (effect, inputs, outputs, frames); }
    bool passesInput() const { return outLeft == left && outRight == right; }
};
}

TEST (VeltoVst2Concurrency, CoreParametersInIndexOrderThenBypass)
{
    Effect plugin;
    ASSERT_NE (plugin.effect, nullptr);
    ASSERT_EQ (plugin.effect->numParams, coreParameters + 1);
    const std::vector<std::pair<int, std::string>> names { { 0, "In Leve" }, { 8, "In Leve" }, { 16, "Input l" },
                                                           { 20, "Mode" }, { bypassIndex, "Bypass " } };
    for (const auto& [index, name] : names)
    {
        char text[8] {};
        plugin.call (effGetParamName, 0, text, 0.0f, index);
        EXPECT_EQ (std::string (text), name) << "index " << index;
    }
}

TEST (VeltoVst2Concurrency, SetParameterFromAnotherThreadIsHeardInTheNextBlock)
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
        {
            plugin.effect->setParameter (plugin.effect, bypassIndex, float ((i + 1) % 2));
            plugin.effect->setParameter (plugin.effect, 19, float (i % 100) / 100.0f);
        }
    });
    // The main thread meanwhile reads the store and hands values to the controller.
    for (int i = 0; i < 200; ++i)
    {
        plugin.effect->getParameter (plugin.effect, bypassIndex);
        plugin.call (effEditIdle);
    }
    automation.join();
    done = true;
    audio.join();

    plugin.process();
    EXPECT_TRUE (plugin.passesInput()) << "the last bypass value reached the block";
    EXPECT_EQ (plugin.effect->getParameter (plugin.effect, bypassIndex), 1.0f);
    plugin.effect->setParameter (plugin.effect, bypassIndex, 0.0f);
    plugin.process();
    EXPECT_FALSE (plugin.passesInput());
    EXPECT_EQ (automateCalls.load(), 0) << "host values are not sent back to the host";
}

TEST (VeltoVst2Concurrency, BlocksWithPendingValuesAllocateNothing)
{
    Effect plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.process();
    for (int index = 0; index <= bypassIndex; ++index)
        plugin.effect->setParameter (plugin.effect, index, index == bypassIndex ? 1.0f : 0.25f);
    EXPECT_EQ (0, AllocationCounter::countDuring ([&] { plugin.process(); }));
    EXPECT_TRUE (plugin.passesInput()) << "bypass reached the block";
}
