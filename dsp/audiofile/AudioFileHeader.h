#pragma once

#include "dsp/audiofile/SampleFormat.h"

#include <cstdint>

/** What a WAV or AIFF header says about the samples that follow it, once checked. */
struct AudioFileHeader
{
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    int32_t sampleRate = 0;
    uint32_t channelMask = 0;
    SampleFormat format;
    uint32_t framesInFile = 0;
    int64_t firstFrameOffset = 0; ///< where frame 0 starts in the file

    /** Rates outside 1 Hz to 2^24 Hz are refused: past 2^24 a float no longer holds every whole
        rate, and nothing records audio that fast. */
    static constexpr double maxSampleRate = 16777216.0;

    static unsigned bytesPerSample (unsigned bits) { return (bits - 1) / 8 + 1; }
    unsigned bytesPerFrame() const { return unsigned (channels) * format.bytes; }
};
