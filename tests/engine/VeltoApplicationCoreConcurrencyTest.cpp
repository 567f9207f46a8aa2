#include "engine/VeltoApplicationCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 256;
constexpr int blocks = 64;

std::unique_ptr<VeltoApplicationCore> stereoCore()
{
    auto core = std::make_unique<VeltoApplicationCore>();
    core->setBlockSize (blockSize);
    core->setParameterNotify (VeltoApplicationCore::mode, 1.0f);
    core->setParameterNotify (VeltoApplicationCore::roomLevel, 0.4f);
    return core;
}

std::vector<float> runBlocks (VeltoApplicationCore& core)
{
    std::vector<float> input (blockSize), left (blockSize), right (blockSize), result;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            input[static_cast<size_t> (i)] = std::sin (0.01f * static_cast<float> (block * blockSize + i));
        core.processRoutedStereo (input.data(), input.data(), left.data(), right.data(), blockSize);
        result.insert (result.end(), left.begin(), left.end());
        result.insert (result.end(), right.begin(), right.end());
    }
    return result;
}
}

TEST (VeltoApplicationCoreConcurrencyTest, TwoApplicationsProcessIndependentlyOnTwoThreads)
{
    auto first = stereoCore();
    auto second = stereoCore();
    auto reference = stereoCore();
    const std::vector<float> expected = runBlocks (*reference);

    std::vector<float> firstResult, secondResult;
    std::thread a ([&] { firstResult = runBlocks (*first); });
    std::thread b ([&] { secondResult = runBlocks (*second); });
    a.join();
    b.join();
    EXPECT_EQ (firstResult, expected);
    EXPECT_EQ (secondResult, expected);
}

TEST (VeltoApplicationCoreConcurrencyTest, AutomationWhileTheMainThreadAppliesPrograms)
{
    auto core = stereoCore();
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        std::vector<float> input (blockSize, 0.25f), left (blockSize), right (blockSize);
        for (int block = 0; block < 4 * blocks; ++block)
        {
            for (int index = 0; index < VeltoApplicationCore::parameterCount; ++index)
                core->processParameterChange (index, static_cast<float> ((block + index) % 7) / 6.0f);
            core->processRoutedStereo (input.data(), input.data(), left.data(), right.data(), blockSize);
            for (float x : left)
                ASSERT_TRUE (std::isfinite (x));
        }
        done.store (true);
    });

    AudioApplicationCore::ByteBlock state (0);
    for (int round = 0; ! done.load(); ++round)
    {
        core->setParameterNotify (round % 16, 0.5f);
        core->setParameterNotify (7, static_cast<float> (round % 2));
        core->selectProgram (round % core->getProgramCount(), false);
        core->getState (state, false);
    }
    audio.join();

    // Whatever the audio thread parked is applied and handed over by now.
    core->getState (state, false);
    const Program& program = core->getCurrentProgram();
    EXPECT_FALSE (program.getParameterValue (7) >= 0.5f && program.getParameterValue (15) >= 0.5f);
}
