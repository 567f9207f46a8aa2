/*
 * Checks, for eleven sample formats, that the whole-buffer deinterleave() writes for each
 * interleaved sample the very bits that decode() gives for that one sample. Each format gets 301
 * frames of 3 channels of seeded random bytes, with zero and the extreme codes planted in the
 * first samples. The planar result is then compared with decode() bit for bit, sample by sample.
 */
#include "dsp/audiofile/SampleFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// Whole files go through deinterleave(), which has a loop of its own per format: it must give
// exactly what decode() gives for each sample, extremes included.
TEST (SampleFormat, DeinterleavingGivesEachSampleAsDecodingIt)
{
    using Coding = SampleFormat::Coding;
    const SampleFormat formats[] = {
        { Coding::unsignedInteger, 1, false }, { Coding::signedInteger, 1, false },
        { Coding::signedInteger, 2, false },   { Coding::signedInteger, 2, true },
        { Coding::signedInteger, 3, false },   { Coding::signedInteger, 3, true },
        { Coding::signedInteger, 4, false },   { Coding::signedInteger, 4, true },
        { Coding::unsignedInteger, 2, false }, { Coding::ieeeFloat, 4, false },
        { Coding::ieeeFloat, 4, true },
    };

    constexpr uint32_t frames = 301;
    constexpr unsigned channels = 3;
    // A fixed seed makes the random bytes, and so any failure, the same on every run.
    std::mt19937 random (5);
    for (const auto& format : formats)
    {
        SCOPED_TRACE (testing::Message() << "coding " << int (format.coding) << ", " << format.bytes << " bytes, big endian " << format.bigEndian);
        std::vector<unsigned char> bytes (frames * channels * format.bytes);
        for (auto& byte : bytes)
            byte = static_cast<unsigned char> (random());
        // The extremes and zero in the first frames.
        for (unsigned i = 0; i < format.bytes; ++i)
        {
            // Samples 0 to 3 (frame 0's three channels and frame 1's first) become all zeros, all
            // ones, and a value whose most significant byte alone is 0x80 or 0x7f with the other
            // bytes 0x00 or 0xff; the most significant byte is the first when big endian, else the
            // last.
            bytes[i] = 0x00;
            bytes[format.bytes + i] = 0xff;
            bytes[2 * format.bytes + i] = i == (format.bigEndian ? 0u : format.bytes - 1) ? 0x80 : 0x00;
            bytes[3 * format.bytes + i] = i == (format.bigEndian ? 0u : format.bytes - 1) ? 0x7f : 0xff;
        }

        std::vector<float> planar (frames * channels);
        // Planar output holds each channel's frames contiguously, one channel after another.
        format.deinterleave (bytes.data(), frames, channels, planar.data());
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            for (unsigned channel = 0; channel < channels; ++channel)
            {
                // Interleaved sample (frame, channel) sits at (frame * 3 + channel) * bytes, and
                // planar at channel * 301 + frame: frame 2 of channel 1 is at byte 7 * bytes in
                // the input and at index 303 in the output.
                const float expected = format.decode (bytes.data() + (frame * channels + channel) * format.bytes);
                const float got = planar[channel * frames + frame];
                // memcmp rather than == so that NaNs, and zeros of either sign, must match bit for
                // bit as well.
                ASSERT_EQ (std::memcmp (&got, &expected, sizeof (float)), 0) << frame << " " << channel << ": " << got << " " << expected;
            }
        }
    }
}
