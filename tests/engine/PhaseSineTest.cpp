#include "engine/PhaseSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// Phases as the reverb's oscillator walks them, and every 2^-20th of a turn: the sine of the
// single-precision argument, correctly rounded, which is the library's single-precision sine or one
// place from it.
TEST (PhaseSineTest, GivesTheSineOfTheSinglePrecisionArgumentRounded)
{
    std::vector<float> phases;
    float phase = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        phases.push_back (phase);
        phase += 3.2f / 48000.0f;
        if (phase >= 1.0f)
            phase -= std::trunc (phase);
    }
    for (int i = 0; i < (1 << 20); ++i)
        phases.push_back (static_cast<float> (i) / static_cast<float> (1 << 20));
    phases.push_back (std::nextafter (1.0f, 0.0f));

    std::vector<float> sines (phases.size());
    sineOfPhases (phases.data(), sines.data(), static_cast<int> (phases.size()));

    for (std::size_t n = 0; n < phases.size(); ++n)
    {
        const float argument = 2.0f * std::numbers::pi_v<float> * phases[n];
        ASSERT_EQ (static_cast<float> (std::sin (static_cast<double> (argument))), sines[n]) << "phase " << phases[n];
        const float library = std::sin (argument);
        ASSERT_TRUE (sines[n] == library || std::nextafter (sines[n], library) == library) << "phase " << phases[n];
    }
}
