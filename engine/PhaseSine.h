#pragma once

/**
    sin (2 pi phase) for a run of phases in 0 .. 1, as std::sin (2 pi phase) gives it in single
    precision (the argument rounded as that expression rounds it; the result within an ulp and
    almost always equal), but in straight-line arithmetic that the compiler vectorises.
*/
void sineOfPhases (const float* phases, float* sines, int count) noexcept;
