/*
 * Stresses one IRCabinetProcessor with two threads. A second thread keeps processing 64-sample
 * blocks of constant input, and every output sample must stay finite. Meanwhile this thread runs
 * 40 rounds of response, delay, low-pass, level and phase changes.
 */
#include "engine/IRCabinetProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (IRCabinetProcessorConcurrency, PublishingAndSettingBesideProcessing)
{
    IRCabinetProcessor<float> cabinet (44100.0f);
    cabinet.setBlockSize (64);

    std::atomic<bool> done { false };
    std::thread audio ([&] {
        std::vector<float> input (64, 0.25f), output (64);
        while (! done.load())
        {
            cabinet.processRoutedMono (input.data(), output.data(), 64);
            for (const float sample : output)
                ASSERT_TRUE (std::isfinite (sample));
        }
    });

    std::vector<float> response (2000);
    for (int round = 0; round < 40; ++round)
    {
        for (size_t i = 0; i < response.size(); ++i)
            response[i] = std::exp (-0.002f * float (i)) * (round % 2 == 0 ? 1.0f : -0.5f);
        // Rounds 4, 9, 14 and so on clear the response instead of setting one, so clearing is also
        // exercised while the audio thread runs.
        if (round % 5 == 4)
            cabinet.clearImpulseResponse();
        else
            cabinet.setImpulseResponse (response.data(), int (response.size()));
        cabinet.setDelay (float (round % 4));
        cabinet.setSectionFrequency (IRCabinetProcessor<float>::lowPass, 4000.0f + 100.0f * float (round));
        cabinet.setOutputLevel (0.5f + 0.01f * float (round));
        cabinet.setPhaseInverted (round % 3 == 0);
    }
    // The audio loop is stopped only after all 40 rounds, so every change is made while it may be
    // processing.
    done.store (true);
    audio.join();
}
