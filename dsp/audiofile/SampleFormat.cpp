#include "dsp/audiofile/SampleFormat.h"

#include <bit>
#include <cmath>
#include <cstddef>

float SampleFormat::decode (const unsigned char* sample) const
{
    uint32_t word = 0;
    for (unsigned i = 0; i < bytes; ++i)
    {
        const unsigned char b = bigEndian ? sample[i] : sample[bytes - 1 - i];
        word = (word << 8) | b;
    }

    const int bits = int (8 * bytes);

    if (coding == Coding::ieeeFloat)
        return std::bit_cast<float> (word);

    if (coding == Coding::unsignedInteger)
        return std::ldexp (float (int64_t (word) - (int64_t (1) << (bits - 1))), 1 - bits);

    // Sign-extend by moving the sample's top bit to bit 31.
    const auto value = std::bit_cast<int32_t> (word << (32 - bits)) >> (32 - bits);
    return std::ldexp (float (value), 1 - bits);
}

void SampleFormat::deinterleave (const unsigned char* interleaved, uint32_t frames, unsigned channels, float* planar) const
{
    for (uint32_t frame = 0; frame < frames; ++frame)
        for (unsigned channel = 0; channel < channels; ++channel)
        {
            planar[size_t (channel) * frames + frame] = decode (interleaved);
            interleaved += bytes;
        }
}
