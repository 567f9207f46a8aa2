/*
 * Produces a WAV file in two steps a caller makes in order. writeHeader writes the RIFF, format,
 * optional fact and data-chunk headers from a Layout. writeSamples then interleaves planar floats
 * into 16-bit or 24-bit little-endian integers or 32-bit floats. Samples pass through a 4096-frame
 * buffer allocated on each call, and the count of frames that reached the file is returned so a
 * short write shows.
 */
#include "dsp/audiofile/WavWriter.h"

#include "dsp/audiofile/AudioFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace
{
    // The extensible format's sub-format identifier after its two-byte coding.
    constexpr unsigned char subFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    // A non-finite sample has no integer form: it is written as silence rather than converted
    // with undefined behaviour.
    int toInt (double value)
    {
        if (! std::isfinite (value))
            return 0;
        // Clamping in double before the cast keeps out-of-range values defined: huge negatives
        // become INT_MIN, which later clips to the format's minimum.
        return int (std::clamp (value, double (std::numeric_limits<int>::min()), double (std::numeric_limits<int>::max())));
    }

    void encode (float sample, double gain, unsigned bytes, unsigned char* out)
    {
        // Four bytes are written as the float gain x sample itself, without clipping, in
        // little-endian order.
        if (bytes == 4)
        {
            const auto word = std::bit_cast<uint32_t> (float (gain * sample));
            for (unsigned i = 0; i < 4; ++i)
                out[i] = static_cast<unsigned char> (word >> (8 * i));
            return;
        }

        // The sample is first scaled to a 31-bit range, with 2^30 at full scale. The shift below
        // drops 7 bits for 24-bit or 15 bits for 16-bit, and adding half of the dropped step
        // beforehand rounds to nearest.
        const double scaled = gain * 1073741824.0 * sample;
        int value = 0;
        if (bytes == 3)
        {
            value = toInt (scaled + 64.0);
            // Full scale 1.0 gives 2^30 + 64, which is past the limit, so it clips to 8388607; 0.5
            // gives (2^29 + 64) >> 7 = 4194304. The max keeps results at -8388608 or above.
            value = value >= (1 << 30) ? 8388607 : std::max (value >> 7, -8388608);
        }
        else
        {
            value = toInt (scaled + 16384.0);
            // The same for 16 bits: -1.0 gives (-2^30 + 16384) >> 15 = -32768, because the shift
            // rounds toward minus infinity, and +1.0 clips to 32767.
            value = value >= (1 << 30) ? 32767 : std::max (value >> 15, -32768);
        }

        const auto word = static_cast<uint32_t> (value);
        for (unsigned i = 0; i < bytes; ++i)
            out[i] = static_cast<unsigned char> (word >> (8 * i));
    }
}

unsigned WavWriter::bytesPerSample (unsigned bitsPerSample)
{
    // Depths of 8 bits or fewer still get 2 bytes; 20 bits give (20 + 7) / 8 = 3, and 40 bits are
    // capped at 4.
    return bitsPerSample >= 9 ? std::min ((bitsPerSample + 7) / 8, 4u) : 2u;
}

bool WavWriter::writeHeader (ChunkFile& file, const Layout& layout)
{
    const uint32_t dataSize = layout.dataSize();
    const bool extensible = layout.extensible();
    const auto bits = static_cast<uint16_t> (8 * layout.bytesPerSample);
    // Format code 3 marks IEEE floats and 1 marks integer PCM; the extensible form writes this
    // code again at the start of its sub-format identifier.
    const uint16_t coding = layout.bytesPerSample == 4 ? 3 : 1;

    // The RIFF size counts everything after its own 8 bytes, including the pad byte an odd data
    // size needs. For the plain form, 4 for "WAVE", 24 for the 16-byte format chunk and 8 for the
    // data header make 36; the 40-byte format chunk and the 12-byte fact chunk make 72.
    bool ok = file.writeBytes ("RIFF", 4)
           && file.writeUInt32LE (dataSize + (dataSize % 2) + (extensible ? 72 : 36))
           && file.writeBytes ("WAVEfmt ", 8)
           && file.writeUInt32LE (extensible ? 40 : 16)
           && file.writeUInt16LE (extensible ? 0xFFFE : coding)
           && file.writeUInt16LE (layout.channels)
           && file.writeUInt32LE (uint32_t (layout.sampleRate))
           && file.writeUInt32LE (uint32_t (layout.sampleRate) * layout.blockAlign())
           && file.writeUInt16LE (static_cast<uint16_t> (layout.blockAlign()))
           && file.writeUInt16LE (bits);

    // The extension holds 22 further bytes: the valid bits, the channel mask and the 16-byte
    // sub-format. The fact chunk that follows records the frame count.
    if (ok && extensible)
        ok = file.writeUInt16LE (22) && file.writeUInt16LE (bits) && file.writeUInt32LE (layout.channelMask)
          && file.writeUInt16LE (coding) && file.writeBytes (subFormatTail, sizeof (subFormatTail))
          && file.writeBytes ("fact", 4) && file.writeUInt32LE (4) && file.writeUInt32LE (layout.frames);

    return ok && file.writeBytes ("data", 4) && file.writeUInt32LE (dataSize);
}

int64_t WavWriter::writeSamples (ChunkFile& file, const float* planar, const Layout& layout, double gain)
{
    constexpr uint32_t framesPerPiece = 4096;
    const uint32_t blockAlign = layout.blockAlign();
    // nothrow turns a failed allocation into AudioFile::bufferError instead of an exception.
    std::unique_ptr<unsigned char[]> piece (new (std::nothrow) unsigned char[size_t (framesPerPiece) * blockAlign]);
    if (piece == nullptr)
        return AudioFile::bufferError;

    uint32_t written = 0;
    while (written < layout.frames)
    {
        // The last piece carries what remains: 10000 frames go out as 4096, 4096 and 1808.
        const uint32_t count = std::min (framesPerPiece, layout.frames - written);
        unsigned char* out = piece.get();
        for (uint32_t frame = written; frame < written + count; ++frame)
            for (unsigned channel = 0; channel < layout.channels; ++channel)
            {
                encode (planar[size_t (channel) * layout.frames + frame], gain, layout.bytesPerSample, out);
                out += layout.bytesPerSample;
            }

        // Frames are written as whole items, so a short write counts only complete frames and
        // stops the loop; the return then falls short of layout.frames.
        const size_t arrived = file.writeItems (piece.get(), blockAlign, count);
        written += uint32_t (arrived);
        if (arrived < count)
            break;
    }
    return written;
}
