#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PhaseSineTerms
{
    // pi in two parts, so that the reduced argument keeps double precision near the zeros.
    constexpr double piHigh = std::numbers::pi;
    constexpr double piLow = 1.2246467991473532e-16;

    // Taylor terms of sin up to the 19th power: below 1e-15 off on |x| <= pi / 2.
    constexpr double factorial (int n) { return n <= 1 ? 1.0 : n * factorial (n - 1); }
    constexpr double term (int power) { return (power % 4 == 1 ? 1.0 : -1.0) / factorial (power); }
}

/**
    sin (2 pi phase) for a run of phases in 0 .. 1, of the argument as std::sin (2 pi phase) takes
    it in single precision, correctly rounded (the library's single-precision sine is one place off
    now and then), in straight-line arithmetic that the compiler vectorises. Always inlined, so
    that it is built for the vector width of its caller.
*/
__attribute__ ((always_inline)) inline void sineOfPhases (const float* phases, float* sines, int count) noexcept
{
    using namespace PhaseSineTerms;
    for (int n = 0; n < count; ++n)
    {
        // The argument in single precision, as the caller's expression rounds it.
        const double x = 2.0f * std::numbers::pi_v<float> * phases[n];
        // Taken to -pi/2 .. pi/2 by sin x = sin (pi - x) and sin x = sin (x - 2 pi); each difference
        // with the high part of pi is exact, the low part added after it.
        const double middle = (piHigh - x) + piLow;
        const double last = (x - 2.0 * piHigh) - 2.0 * piLow;
        const double y = x < 0.5 * piHigh ? x : x < 1.5 * piHigh ? middle : last;
        const double y2 = y * y;
        double p = term (19);
        p = p * y2 + term (17);
        p = p * y2 + term (15);
        p = p * y2 + term (13);
        p = p * y2 + term (11);
        p = p * y2 + term (9);
        p = p * y2 + term (7);
        p = p * y2 + term (5);
        p = p * y2 + term (3);
        p = p * y2 + 1.0;
        sines[n] = static_cast<float> (y * p);
    }
}
