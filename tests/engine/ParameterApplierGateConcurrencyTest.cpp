/*
 * Checks that a thread which only ever tries the gate, parking each value it cannot apply, still
 * leaves every slot holding its last value while another thread takes the gate with blocking
 * enters.
 */
#include "engine/ParameterApplierGate.h"

#include <gtest/gtest.h>

#include <thread>

TEST (ParameterApplierGateConcurrencyTest, AudioThreadNeverWaitsAndLosesNoLatestValue)
{
    ParameterApplierGate gate;
    float applied[ParameterApplierGate::slotCount] {};   // guarded by the gate only
    constexpr int rounds = 20000;

    std::thread audio ([&]
    {
        for (int round = 1; round <= rounds; ++round)
        {
            const int index = round % ParameterApplierGate::slotCount;
            if (gate.tryEnter())
            {
                // Parked values land before this round's own value, so an older parked value for a
                // slot cannot overwrite a newer one.
                gate.drainParked ([&] (int i, float v) { applied[i] = v; });
                applied[index] = static_cast<float> (round);
                gate.leave();
            }
            else
            {
                gate.park (index, static_cast<float> (round));
            }
        }
        // The next block after the main thread let go.
        while (! gate.tryEnter())
            std::this_thread::yield();
        gate.drainParked ([&] (int i, float v) { applied[i] = v; });
        gate.leave();
    });

    for (int round = 0; round < rounds / 10; ++round)
    {
        gate.enter();
        applied[20] += 0.0f;
        gate.leave();
    }
    audio.join();

    for (int index = 0; index < ParameterApplierGate::slotCount; ++index)
    {
        // Walks down from the last round to the highest one that maps to this slot; with 32 slots,
        // slot 1 would expect 19969.
        int latest = rounds;
        while (latest % ParameterApplierGate::slotCount != index)
            --latest;
        EXPECT_EQ (applied[index], static_cast<float> (latest)) << index;
    }
}
