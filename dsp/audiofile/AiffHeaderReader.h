#pragma once

#include "dsp/audiofile/AudioFileHeader.h"
#include "dsp/audiofile/ChunkFile.h"

/** Reads and checks the "COMM" and "SSND" chunks of a FORM/AIFF or FORM/AIFC file. */
class AiffHeaderReader
{
public:
    /** Reads the header after "FORM"; 0 or one of AudioFile's error codes. */
    static int read (ChunkFile& file, AudioFileHeader& header);

    /** The value of a big-endian IEEE 754 80-bit extended number; an exponent of 32767 gives
        infinity. */
    static double decodeExtended (const unsigned char bytes[10]);
};
