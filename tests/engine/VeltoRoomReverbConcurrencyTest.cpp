/*
 * Races main-thread bypass switches, reset requests and wet-level changes against a worker that
 * processes 64-sample blocks. The worker counts any block that still shows a tail after a reset
 * was pending. With dry level 0, a block of silence can only output what the tank held.
 */
#include "engine/VeltoRoomReverb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// A main thread switches the reverb and asks for resets while another thread processes: each
// reset asked for before a block clears the tank before that block's first sample.
TEST (VeltoRoomReverbConcurrencyTest, ResetsAskedForOnTheMainThreadHappenAtBlockStarts)
{
    VeltoRoomReverb<float> reverb ("Velto Room Reverb", 44100.0f);
    reverb.setBlockSize (64);
    reverb.setParameter (VeltoRoomReverb<float>::dryLevel, 0.0f);
    reverb.setParameter (VeltoRoomReverb<float>::wetLevel, 1.0f);

    std::atomic<bool> done { false };
    std::atomic<int> unclearBlocks { 0 };
    std::atomic<int> clearedBlocks { 0 };

    std::thread audio ([&] {
        std::vector<float> loud (64, 0.5f), silence (64, 0.0f), output (64);
        while (! done.load())
        {
            // The request was pending when checked, so it must run at the start of this block and
            // the silent input must give all zeros.
            if (reverb.isResetPending())
            {
                reverb.processRoutedMono (silence.data(), output.data(), 64);
                for (float s : output)
                    if (s != 0.0f)
                    {
                        unclearBlocks.fetch_add (1);
                        break;
                    }
                clearedBlocks.fetch_add (1);
            }
            else
            {
                reverb.processRoutedMono (loud.data(), output.data(), 64);
            }
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // Each round bypasses, asks for a reset, changes wet level and reactivates, so requests
        // are made while the reverb is bypassed.
        reverb.setParameter (VeltoRoomReverb<float>::status, 0.0f);
        reverb.reset();
        reverb.setParameter (VeltoRoomReverb<float>::wetLevel, (i % 10) / 10.0f);
        reverb.setParameter (VeltoRoomReverb<float>::status, 1.0f);
        std::this_thread::yield();
    }
    done.store (true);
    audio.join();

    EXPECT_EQ (0, unclearBlocks.load());
}
