/*
 * Checks that a file is a FORM of type AIFF or AIFC and fills an AudioFileHeader from its COMM
 * chunk and, when frames are announced, from its SSND chunk. read answers 0 or an AudioFile code
 * at the first check that fails, and it writes the header fields only after every COMM check has
 * passed. decodeExtended turns the COMM chunk's 80-bit sample rate into a double.
 */
#include "dsp/audiofile/AiffHeaderReader.h"

#include "dsp/audiofile/AudioFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

double AiffHeaderReader::decodeExtended (const unsigned char bytes[10])
{
    const bool negative = (bytes[0] & 0x80) != 0;
    const int exponent = ((bytes[0] & 0x7f) << 8) | bytes[1];
    const auto half = [bytes] (int at)
    {
        return (uint32_t (bytes[at]) << 24) | (uint32_t (bytes[at + 1]) << 16) | (uint32_t (bytes[at + 2]) << 8) | bytes[at + 3];
    };

    if (exponent == 32767)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Each 32-bit half is scaled so that its top bit carries the integer bit's weight: 44100 has
    // exponent 16398 and high half 0xAC440000 (44100 x 65536), and ldexp by -16 gives back 44100.
    const double value = std::ldexp (double (half (2)), exponent - 16414) + std::ldexp (double (half (6)), exponent - 16446);
    return negative ? -value : value;
}

int AiffHeaderReader::read (ChunkFile& file, AudioFileHeader& header)
{
    char form[4];
    uint32_t formSize = 0;
    char formType[4];
    if (! (file.seek (0) && file.readBytes (form, 4) && file.readUInt32 (formSize, true) && file.readBytes (formType, 4)))
        return AudioFile::notAudioFile;

    // AIFC adds a compression type after the sample rate; plain AIFF is read as big-endian
    // integers.
    const bool compressedForm = std::memcmp (formType, "AIFC", 4) == 0;
    if (! compressedForm && std::memcmp (formType, "AIFF", 4) != 0)
        return AudioFile::notAudioFile;

    uint32_t size = 0;
    uint16_t channels = 0, bits = 0;
    uint32_t frames = 0;
    unsigned char rate[10];
    if (! (file.findChunk ("COMM", true, size) && file.readUInt16 (channels, true) && file.readUInt32 (frames, true)
           && file.readUInt16 (bits, true) && file.readBytes (rate, sizeof (rate))))
        return AudioFile::chunkError;

    bool floats = false;
    if (compressedForm)
    {
        char compression[4];
        if (! file.readBytes (compression, 4))
            return AudioFile::chunkError;

        // Only fl32 and FL32 floats and uncompressed NONE are accepted; any other compression is
        // unsupported.
        floats = std::memcmp (compression, "fl32", 4) == 0 || std::memcmp (compression, "FL32", 4) == 0;
        if (! floats && std::memcmp (compression, "NONE", 4) != 0)
            return AudioFile::unsupported;
    }

    if (channels == 0 || bits == 0)
        return AudioFile::chunkError;

    const unsigned bytes = AudioFileHeader::bytesPerSample (bits);
    if (bytes > 4 || (floats && bits != 32))
        return AudioFile::unsupported;

    // Checked before the conversion to int, which is undefined for infinity, NaN and huge values.
    const double sampleRate = decodeExtended (rate);
    // Also rejects NaN, for which the comparison is false, and rates that round to 0, such as 0.4.
    if (! (sampleRate + 0.5 >= 1.0 && sampleRate <= AudioFileHeader::maxSampleRate))
        return AudioFile::unsupported;

    header.channels = channels;
    header.bitsPerSample = bits;
    header.sampleRate = int32_t (sampleRate + 0.5);
    header.channelMask = 0;
    header.format.bytes = bytes;
    header.format.bigEndian = true;
    header.format.coding = floats ? SampleFormat::Coding::ieeeFloat : SampleFormat::Coding::signedInteger;
    header.framesInFile = frames;
    header.firstFrameOffset = 0;

    // With no frames no SSND chunk is needed, and the header stands with offset 0.
    if (frames == 0)
        return 0;

    uint32_t offset = 0, blockSize = 0;
    if (! (file.findChunk ("SSND", true, size) && file.readUInt32 (offset, true) && file.readUInt32 (blockSize, true)))
        return AudioFile::chunkError;

    // The offset field counts the bytes between the two fields just read and the first frame.
    header.firstFrameOffset = file.position() + int64_t (offset);

    // The announced frames must be in the file: a hostile count must not become an allocation.
    const int64_t announcedBytes = int64_t (frames) * header.bytesPerFrame();
    if (announcedBytes > file.length() - header.firstFrameOffset)
        return AudioFile::chunkError;

    // Only the frames the sound-data chunk holds are read, never the bytes of the chunk after it.
    const int64_t soundBytes = int64_t (size) - 8 - int64_t (offset);
    // The chunk size includes the 8 bytes of offset and block size: with size 4008, offset 0 and
    // 4-byte frames, 1000 frames remain, so an announced 1200 is cut to 1000.
    const int64_t framesInChunk = soundBytes > 0 ? soundBytes / header.bytesPerFrame() : 0;
    header.framesInFile = uint32_t (std::min<int64_t> (frames, framesInChunk));

    return 0;
}
