#pragma once

#include "dsp/audiofile/AudioFileHeader.h"
#include "dsp/audiofile/ChunkFile.h"

/** Reads and checks the "fmt " and "data" chunks of a RIFF/WAVE file. */
class WavHeaderReader
{
public:
    /** The fields of a "fmt " chunk as stored; the extensible form's sub-format code replaces the
        format tag. */
    struct FormatChunk
    {
        uint16_t formatTag = 0;
        uint16_t channels = 0;
        uint32_t sampleRate = 0;
        uint32_t byteRate = 0;
        uint16_t blockAlign = 0;
        uint16_t bitsPerSample = 0;
        uint32_t channelMask = 0;
        bool extensible = false;
    };

    static constexpr uint16_t integerPcm = 1;
    static constexpr uint16_t ieeeFloat = 3;
    static constexpr uint16_t extensibleTag = 0xFFFE;

    /** True when "RIFF", a size and "WAVE" open the file (read from its start). */
    static bool isRiffWave (ChunkFile& file);

    /** Finds and reads the "fmt " chunk; false when it is missing or cut short. */
    static bool readFormatChunk (ChunkFile& file, FormatChunk& format);

    /** Reads the header after "RIFF"; 0 or one of AudioFile's error codes. */
    static int read (ChunkFile& file, AudioFileHeader& header);
};
