#pragma once

#include "dsp/audiofile/ChunkFile.h"

#include <cstdint>

/** Writes the header of a WAV file and converts planar floats to its interleaved samples:
    16 and 24-bit integers, or 32-bit floats.
*/
class WavWriter
{
public:
    struct Layout
    {
        uint32_t frames = 0;
        uint16_t channels = 0;
        int32_t sampleRate = 0;
        uint32_t channelMask = 0;
        unsigned bytesPerSample = 2;

        uint32_t blockAlign() const { return uint32_t (channels) * bytesPerSample; }
        uint32_t dataSize() const { return frames * blockAlign(); }
        bool extensible() const { return bytesPerSample >= 3 || channels > 2; }
    };

    /** The stored width for a bit depth: 2 bytes up to 8 bits, at most 4 (which are floats). */
    static unsigned bytesPerSample (unsigned bitsPerSample);

    /** The largest frame count whose data still fits the 32-bit chunk sizes. */
    static uint32_t maxFrames (uint32_t blockAlign) { return 4294967222u / blockAlign; }

    /** "RIFF" to the data chunk's size: 44 bytes, or 80 in the extensible form. */
    static bool writeHeader (ChunkFile& file, const Layout& layout);

    /** Writes frames [0, layout.frames) of planar, each sample multiplied by gain; returns the
        frames written, or AudioFile::bufferError when no conversion buffer can be had. */
    static int64_t writeSamples (ChunkFile& file, const float* planar, const Layout& layout, double gain);

    static constexpr uint32_t plainHeaderSize = 44;
    static constexpr uint32_t extensibleHeaderSize = 80;
};
