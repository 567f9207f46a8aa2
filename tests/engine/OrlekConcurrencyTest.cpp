/*
 * Runs an Orlek engine's mono, stereo and dual-mono processing in turn on one thread while this
 * thread makes 200 random parameter changes. Every 25 rounds this thread also sets a slot's
 * response path, and every output sample must stay finite. The two response files differ in length
 * and rate, one at the engine's 48 kHz and one at 44.1 kHz.
 */
#include "engine/Orlek.h"

#include "engine/ResponseFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (OrlekConcurrency, SettingsAndResponsesAppliedBesideProcessing)
{
    TemporaryFolder folder;
    const std::string paths[] = { folder / "a.wav", folder / "b.wav" };
    ResponseFiles::writeMonoFloatWav (paths[0], 48000, ResponseFiles::decayingNoise (1500, 1));
    ResponseFiles::writeMonoFloatWav (paths[1], 44100, ResponseFiles::decayingNoise (900, 2));

    Orlek<float, 2> engine ("Orlek", 44100.0f);
    engine.setSampleRate (48000.0f);
    engine.setBlockSize (64);

    std::atomic<bool> done { false };
    std::thread audio ([&] {
        // Buffers are processed in place and refilled each round with values from −0.5 to 0.5.
        std::vector<float> left (64, 0.25f), right (64, -0.25f);
        for (int round = 0; ! done.load(); ++round)
        {
            switch (round % 3)
            {
                case 0: engine.processRoutedMono (left.data(), left.data(), 64); break;
                case 1: engine.processRoutedStereo (left.data(), right.data(), left.data(), right.data(), 64); break;
                default: engine.processRoutedDualMono (left.data(), right.data(), left.data(), right.data(), 64); break;
            }
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[size_t (i)]) && std::isfinite (right[size_t (i)]));
                left[size_t (i)] = 0.25f * float ((round + i) % 5 - 2);
                right[size_t (i)] = -left[size_t (i)];
            }
        }
    });

    // One thread applies settings at a time; here it is this one, beside the audio thread.
    uint32_t state = 12345;
    auto next = [&state] {
        // A linear congruential step; the shift keeps the top 24 bits.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 200; ++round)
    {
        // Any parameter index below parameterCount, set to a value from 0 to 1 in steps of 0.001.
        const int parameter = int (next() % Orlek<float, 2>::parameterCount);
        engine.setParameter (parameter, float (next() % 1001) / 1000.0f);
        if (round % 25 == 0)
        {
            const int slot = int (next() % 2);
            // Rounds 0, 50, 100 and 150 set an empty path; rounds 25, 75, 125 and 175 set a file.
            engine.setMetadata (String::plusNumber ("IRPath", slot), Variant (String (round % 50 == 0 ? "" : paths[slot].c_str())));
        }
    }
    done.store (true);
    audio.join();
}
