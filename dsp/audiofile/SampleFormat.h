#pragma once

#include <cstdint>

/** How one stored sample is coded, and the conversion of interleaved stored frames to planar
    floats with full scale at 1 (n-byte integers are scaled by 2^-(8n - 1)).
*/
struct SampleFormat
{
    enum class Coding
    {
        signedInteger,
        unsignedInteger, ///< offset binary, 8-bit WAV: 128 is silence
        ieeeFloat
    };

    Coding coding = Coding::signedInteger;
    unsigned bytes = 2; ///< 1 to 4
    bool bigEndian = false;

    float decode (const unsigned char* sample) const;

    /** Converts frames x channels interleaved samples; channel c lands at planar[c x frames ..]. */
    void deinterleave (const unsigned char* interleaved, uint32_t frames, unsigned channels, float* planar) const;
};
