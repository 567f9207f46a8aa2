#include "engine/PlateReverberator.h"
#include "engine/RingTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

/** The room's reported ring covers its impulse response down to 96 dB under the peak, counted as
    the sum of every magnitude after it, at the rates hosts run and at the far ends. */
TEST (RingTime, TheRoomsRingCoversItsDecayAtEveryRate)
{
    for (const float rate : { 500.0f, 8000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        const int ring = RingTime::ofRoom (rate);
        PlateReverberator plate (rate);
        plate.setDryLevel (0.0f);
        plate.setWetLevel (1.0f);
        // A second more than the ring: what follows it is far under the bound.
        std::vector<float> response (size_t (ring) + size_t (std::max (rate, 1000.0f)), 0.0f);
        response[0] = 1.0f;
        plate.process (response.data(), response.data(), int (response.size()));

        float peak = 0.0f;
        for (const float sample : response)
            peak = std::max (peak, std::fabs (sample));
        double after = 0.0;
        for (size_t i = size_t (ring); i < response.size(); ++i)
            after += std::fabs (response[i]);
        EXPECT_LE (after, double (peak) * std::pow (10.0, -96.0 / 20.0)) << rate << " Hz, ring " << ring;
    }
}

TEST (RingTime, NoRateNoRing)
{
    for (const float rate : { 0.0f, -48000.0f, NAN, INFINITY })
        EXPECT_EQ (RingTime::ofRoom (rate), 0) << rate;
}
