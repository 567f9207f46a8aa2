#pragma once

#include "dsp/filters/IIRFilter.h"
#include "dsp/filters/TDFII.h"

/**
    The cabinet's loudspeaker resonance: a fixed fourth-order analog prototype with its peak at
    72 Hz (+6.7 dB), a dip to −1.45 dB at DC and a rise to about +6 dB above a few kHz.

    Poles: 44.0 Hz (real), 72.0 Hz (pair, Q 1.28), 3840 Hz (real). Zeros: 28.0 Hz (real),
    85.4 Hz (pair, Q 0.62), 1828 Hz (real).
*/
template <typename T>
class SpeakerResonanceFilter : public IIRFilter<T, 4, TDFII, bilinearZTransform>
{
public:
    explicit SpeakerResonanceFilter(float rate)
        : IIRFilter<T, 4, TDFII, bilinearZTransform>(rate)
    {
        static constexpr T numerator[5] = {
            T(-380933.875), T(-3345.4419), T(-8.1271629), T(-0.0082012443), T(-6.5463263e-07)
        };
        static constexpr T denominator[5] = {
            T(-450228.5), T(-2426.2595), T(-5.1133685), T(-0.0081615243), T(-3.2965551e-07)
        };
        this->setPrototype(numerator, denominator);
    }
};
