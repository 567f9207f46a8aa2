/*
 * Converts stored integer or float samples of 1 to 4 bytes, in either byte order, to floats with
 * full scale at 1, and lays interleaved frames out by channel. deinterleave first asks the two
 * deinterleaverFor templates for a loop specialised on width, byte order and coding. When they
 * return nullptr, for widths outside 1 to 4 or floats narrower than 4 bytes, it falls back to
 * calling decode on each sample. Both paths assemble the word the same way and scale by the same
 * power of two.
 */
#include "dsp/audiofile/SampleFormat.h"

#include <bit>
#include <cmath>
#include <cstddef>

namespace
{
    using Coding = SampleFormat::Coding;

    // Builds the word most significant byte first: little-endian bytes are taken from the last to
    // the first, so the two bytes 0x34 0x12 give 0x1234.
    template <unsigned Bytes, bool BigEndian>
    uint32_t wordAt (const unsigned char* sample) noexcept
    {
        uint32_t word = 0;
        for (unsigned i = 0; i < Bytes; ++i)
            word = (word << 8) | (BigEndian ? sample[i] : sample[Bytes - 1 - i]);
        return word;
    }

    /** decode() for one format, with the scaling by 2^(1 - bits) as the multiplication it is
        exactly, for loops over whole files. */
    template <unsigned Bytes, bool BigEndian, Coding Kind>
    float decodeAs (const unsigned char* sample) noexcept
    {
        constexpr int bits = int (8 * Bytes);
        // A power of two, so the multiplication scales exactly. For 2 bytes scale is 2^-15, and
        // the signed word 0x8000 decodes to -32768 x 2^-15 = -1.
        constexpr float scale = 1.0f / float (uint64_t (1) << (bits - 1));
        const uint32_t word = wordAt<Bytes, BigEndian> (sample);

        // Offset binary subtracts half the range: the 1-byte word 0x80 gives 0, and 0xFF gives 127
        // x 2^-7 = 0.9921875. Signed words are sign-extended the same way decode() does it.
        if constexpr (Kind == Coding::ieeeFloat)
            return std::bit_cast<float> (word);
        else if constexpr (Kind == Coding::unsignedInteger)
            return float (int64_t (word) - (int64_t (1) << (bits - 1))) * scale;
        else
            return float (std::bit_cast<int32_t> (word << (32 - bits)) >> (32 - bits)) * scale;
    }

    template <unsigned Bytes, bool BigEndian, Coding Kind>
    void deinterleaveAs (const unsigned char* interleaved, uint32_t frames, unsigned channels, float* planar) noexcept
    {
        // Reads the input once, in order, and scatters each sample into planar by channel. With 2
        // channels and 3 frames, L0 R0 L1 R1 L2 R2 lands as planar[0..2] = L and planar[3..5] = R.
        for (uint32_t frame = 0; frame < frames; ++frame)
            for (unsigned channel = 0; channel < channels; ++channel, interleaved += Bytes)
                planar[size_t (channel) * frames + frame] = decodeAs<Bytes, BigEndian, Kind> (interleaved);
    }

    using Deinterleaver = void (*) (const unsigned char*, uint32_t, unsigned, float*) noexcept;

    template <unsigned Bytes, bool BigEndian>
    Deinterleaver deinterleaverFor (Coding coding) noexcept
    {
        switch (coding)
        {
            case Coding::ieeeFloat:
                // Only 4-byte floats get a loop; the nullptr for other widths sends deinterleave
                // to its general loop.
                if constexpr (Bytes == 4)
                    return deinterleaveAs<Bytes, BigEndian, Coding::ieeeFloat>;
                else
                    return nullptr;
            case Coding::unsignedInteger: return deinterleaveAs<Bytes, BigEndian, Coding::unsignedInteger>;
            // Signed integers, and any value outside the three named codings, reach the signed
            // loop after the switch.
            case Coding::signedInteger: break;
        }
        return deinterleaveAs<Bytes, BigEndian, Coding::signedInteger>;
    }

    template <bool BigEndian>
    Deinterleaver deinterleaverFor (Coding coding, unsigned bytes) noexcept
    {
        switch (bytes)
        {
            case 1: return deinterleaverFor<1, BigEndian> (coding);
            case 2: return deinterleaverFor<2, BigEndian> (coding);
            case 3: return deinterleaverFor<3, BigEndian> (coding);
            case 4: return deinterleaverFor<4, BigEndian> (coding);
            // Widths other than 1 to 4 have no specialised loop.
            default: return nullptr;
        }
    }
}

float SampleFormat::decode (const unsigned char* sample) const
{
    uint32_t word = 0;
    for (unsigned i = 0; i < bytes; ++i)
    {
        const unsigned char b = bigEndian ? sample[i] : sample[bytes - 1 - i];
        word = (word << 8) | b;
    }

    // ldexp(x, 1 - bits) multiplies by 2^(1 - bits), the same exact scale decodeAs uses: 2^-7 for
    // 1 byte, 2^-23 for 3.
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
    // A loop per format: decoding each sample through the general decode() took most of a read.
    if (const auto fast = bigEndian ? deinterleaverFor<true> (coding, bytes) : deinterleaverFor<false> (coding, bytes))
    {
        fast (interleaved, frames, channels, planar);
        return;
    }

    // The general loop walks the same order as deinterleaveAs, stepping bytes at a time through
    // the input.
    for (uint32_t frame = 0; frame < frames; ++frame)
        for (unsigned channel = 0; channel < channels; ++channel)
        {
            planar[size_t (channel) * frames + frame] = decode (interleaved);
            interleaved += bytes;
        }
}
