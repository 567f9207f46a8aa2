#pragma once

/**
    How long the recursive parts of the signal path go on sounding after their input stops, in
    samples, until what they still put out is 96 dB below what they put out at their loudest:
    what the reported tail adds for each part. Main thread.

        const int tail = RingTime::ofSection (design.a1, design.a2) + RingTime::ofRoom (48000.0f);
*/
namespace RingTime
{
/** A second-order section with denominator 1 + a1 z^-1 + a2 z^-2 (0 for one that does not
    decay, which the designs never give). */
int ofSection (double a1, double a2);

/** The speaker-resonance filter, from its slowest analog poles. */
int ofResonance (float rate);

/** The room reverb at a rate, from its rendered impulse response: the first sample from which
    the sum of the remaining magnitudes stays 96 dB below its peak. Kept per rate. */
int ofRoom (float rate);
}
