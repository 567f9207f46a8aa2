/*
 * Checks a RIFF/WAVE file and fills an AudioFileHeader from it. read checks the 12-byte preamble,
 * reads the "fmt " chunk through readFormatChunk, then finds the "data" chunk to learn where the
 * samples lie and how many frames there are. Each check returns one of AudioFile's codes as soon
 * as it fails, and 0 means success. firstFrameOffset is set just before the last size check, and
 * the other header fields only after it.
 */
#include "dsp/audiofile/WavHeaderReader.h"

#include "dsp/audiofile/AudioFile.h"

#include <cstring>

bool WavHeaderReader::isRiffWave (ChunkFile& file)
{
    char riff[4];
    uint32_t riffSize = 0;
    char wave[4];
    // The RIFF size is read only to step past it; it is not compared with the file's length.
    return file.seek (0) && file.readBytes (riff, 4) && file.readUInt32 (riffSize, false)
        && file.readBytes (wave, 4) && std::memcmp (riff, "RIFF", 4) == 0 && std::memcmp (wave, "WAVE", 4) == 0;
}

bool WavHeaderReader::readFormatChunk (ChunkFile& file, FormatChunk& format)
{
    uint32_t size = 0;
    if (! file.findChunk ("fmt ", false, size))
        return false;

    if (! (file.readUInt16 (format.formatTag, false) && file.readUInt16 (format.channels, false)
           && file.readUInt32 (format.sampleRate, false) && file.readUInt32 (format.byteRate, false)
           && file.readUInt16 (format.blockAlign, false) && file.readUInt16 (format.bitsPerSample, false)))
        return false;

    format.extensible = format.formatTag == extensibleTag;
    // In the extensible form the extension size and the valid-bit count are read and discarded.
    // The two bytes after the channel mask replace formatTag, so an extensible PCM or float file
    // passes the same tag checks as the plain forms. The rest of the sub-format identifier is not
    // read.
    if (format.extensible)
    {
        uint16_t extensionSize = 0, validBits = 0;
        return file.readUInt16 (extensionSize, false) && file.readUInt16 (validBits, false)
            && file.readUInt32 (format.channelMask, false) && file.readUInt16 (format.formatTag, false);
    }
    return true;
}

int WavHeaderReader::read (ChunkFile& file, AudioFileHeader& header)
{
    if (! isRiffWave (file))
        return AudioFile::notAudioFile;

    FormatChunk format;
    if (! readFormatChunk (file, format))
        return AudioFile::chunkError;

    if (format.formatTag != integerPcm && format.formatTag != ieeeFloat)
        return AudioFile::unsupported;

    // Zero bits must be refused before bytesPerSample runs, because its unsigned bits - 1 would
    // wrap around for 0.
    if (format.bitsPerSample == 0 || format.channels == 0)
        return AudioFile::chunkError;

    const unsigned bytes = AudioFileHeader::bytesPerSample (format.bitsPerSample);
    // blockAlign must equal the packed frame size: stereo 24-bit needs 2 x 3 = 6, and 20 bits
    // stored in 3 bytes also passes.
    if (unsigned (format.channels) * bytes != format.blockAlign)
        return AudioFile::unsupported;

    // Floats are 32 bits only: other depths would be decoded as integers of the wrong kind.
    if (bytes > 4 || (format.formatTag == ieeeFloat && format.bitsPerSample != 32))
        return AudioFile::unsupported;

    if (format.sampleRate == 0 || format.sampleRate > AudioFileHeader::maxSampleRate)
        return AudioFile::unsupported;

    uint32_t dataSize = 0;
    if (! file.findChunk ("data", false, dataSize))
        return AudioFile::chunkError;

    // The data chunk's body starts here, just past its 8-byte header.
    header.firstFrameOffset = file.position();

    // A size beyond the end of the file is a broken or hostile header, never an allocation.
    if (int64_t (dataSize) > file.length() - header.firstFrameOffset)
        return AudioFile::chunkError;

    header.channels = format.channels;
    header.bitsPerSample = format.bitsPerSample;
    // The rate was checked against 2^24 above, so it fits in int32_t.
    header.sampleRate = int32_t (format.sampleRate);
    header.channelMask = format.channelMask;
    header.format.bytes = bytes;
    header.format.bigEndian = false;
    // One-byte samples are read as offset binary, and wider integers as signed.
    header.format.coding = format.formatTag == ieeeFloat ? SampleFormat::Coding::ieeeFloat
                         : bytes == 1                   ? SampleFormat::Coding::unsignedInteger
                                                        : SampleFormat::Coding::signedInteger;
    // Any trailing partial frame is dropped: 1000 data bytes of stereo 16-bit give 1000 / 2 / 2 =
    // 250 frames, and 1001 bytes give the same.
    header.framesInFile = dataSize / bytes / format.channels;
    return 0;
}
