/*
 * Tests AudioFile as an in-memory record. allocate sets up a zeroed planar float buffer in the
 * requested format, and channelData returns one channel's samples. The second argument of
 * channelData holds the buffer when true and frees it when false. peak reports the largest
 * magnitude, and read or readRaw fill the record from disk. Raw and WAV inputs are built with
 * Bytes and written into a TemporaryFolder before each read.
 */
#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST (AudioFileRecord, AllocateGivesZeroedReadySamples)
{
    AudioFile file;
    // Zero channels is refused even though every other argument is valid.
    EXPECT_EQ (file.allocate (10, 0, 16, 44100, 0), AudioFile::unsupported);

    // The last argument is the channel mask; channelMask reports 0x7 back unchanged.
    ASSERT_EQ (file.allocate (10, 3, 24, 48000, 0x7), AudioFile::ok);
    EXPECT_EQ (file.frameCount(), 10u);
    EXPECT_EQ (file.channelCount(), 3);
    EXPECT_EQ (file.bitsPerSample(), 24);
    EXPECT_EQ (file.sampleRate(), 48000);
    EXPECT_EQ (file.channelMask(), 0x7u);
    for (uint16_t channel = 0; channel < 3; ++channel)
    {
        const float* samples = file.channelData (channel, false);
        ASSERT_NE (samples, nullptr);
        for (uint32_t frame = 0; frame < 10; ++frame)
            EXPECT_EQ (samples[frame], 0.0f);
    }
    // Channels sit back to back: with 10 frames, channel 1 begins exactly 10 floats after channel
    // 0.
    EXPECT_EQ (file.channelData (1, false) - file.channelData (0, false), 10);
    EXPECT_EQ (file.peak(), 0.0f);
}

TEST (AudioFileRecord, PeakIsTheLargestMagnitude)
{
    AudioFile file;
    EXPECT_EQ (file.peak(), 0.0f);
    ASSERT_EQ (file.allocate (3, 2, 16, 44100, 0), AudioFile::ok);
    file.channelData (0, false)[2] = 0.25f;
    file.channelData (1, false)[0] = -0.75f;
    file.channelData (1, false)[2] = 0.5f;
    // Magnitude decides, so -0.75 in channel 1 beats 0.5 and 0.25.
    EXPECT_EQ (file.peak(), 0.75f);
}

TEST (AudioFileRecord, ChannelDataHandShake)
{
    AudioFile file;
    // Passing true asks to hold the buffer, and a record without channels has nothing to hold.
    EXPECT_EQ (file.channelData (0, true), nullptr); // no channels

    ASSERT_EQ (file.allocate (4, 2, 16, 44100, 0), AudioFile::ok);
    EXPECT_EQ (file.channelData (2, true), nullptr);

    float* held = file.channelData (1, true);
    ASSERT_NE (held, nullptr);
    // With 4 frames per channel, channel 0 starts 4 floats before channel 1, so the second request
    // answers held - 4.
    EXPECT_EQ (file.channelData (0, true), held - 4); // marking again while held still answers

    // An unknown channel releases the buffer: a new allocation no longer waits.
    EXPECT_EQ (file.channelData (7, false), nullptr);
    EXPECT_EQ (file.allocate (2, 1, 16, 44100, 0), AudioFile::ok);

    // Holds channel 0 of the new 2-frame mono record, and the next call with false frees it before
    // the reallocation.
    ASSERT_NE (file.channelData (0, true), nullptr);
    EXPECT_NE (file.channelData (0, false), nullptr); // release
    EXPECT_EQ (file.allocate (2, 1, 16, 44100, 0), AudioFile::ok);

    // A ready record without samples answers null and is not left held.
    EXPECT_EQ (file.allocate (0, 1, 16, 44100, 0), AudioFile::ok);
    // Zero frames makes a ready record that has no samples to hand out.
    EXPECT_EQ (file.channelData (0, true), nullptr);
    EXPECT_EQ (file.allocate (2, 1, 16, 44100, 0), AudioFile::ok);
}

TEST (AudioFileRecord, ChannelDataOfAHeaderOnlyReadIsNull)
{
    TemporaryFolder folder;
    const std::string path = folder / "header.wav";
    // A mono 16-bit WAV whose data chunk holds 8 zero bytes, which is four frames.
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("data", Bytes().zeros (8), false)).writeTo (path);

    AudioFile file;
    // The final true reads the header only, so the frames are known but no samples are loaded.
    ASSERT_EQ (file.read (path.c_str(), 0, 0, true), AudioFile::ok);
    EXPECT_EQ (file.channelData (0, true), nullptr);
    // The failed request left the buffer free.
    EXPECT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
    // A full read of the same file loads samples, so channel 0 now has data.
    EXPECT_NE (file.channelData (0, false), nullptr);
}

namespace
{
    // One raw decoding case: the file bytes, the format handed to readRaw, and the samples
    // expected back.
    struct RawCase
    {
        const char* name;
        Bytes bytes;
        uint16_t channels;
        uint16_t bits;
        // Selects offset binary in the 8-bit case and IEEE float in the 32-bit cases below.
        bool alternativeCoding;
        bool bigEndian;
        // All of channel 0 comes first, then all of channel 1, so the size is frames times
        // channels.
        std::vector<float> expected; ///< planar
    };
}

TEST (AudioFileRaw, DecodesEveryCoding)
{
    // Worked values: 8-bit 0x7F is 127/128 = 0.9921875 and 0x80 is -1, and offset binary moves
    // zero to 0x80. In the stereo case, interleaved 0x4000, 0xC000, 0x8000, 0x2000 split into
    // channel 0 {0.5, -1} and channel 1 {-0.5, 0.25}. 12-bit samples keep the 16-bit scale. 24-bit
    // 0x7FFFFF is 8388607/8388608. A float -2.0 comes back unclipped.
    const RawCase cases[] = {
        { "8-bit signed", Bytes().u8 (0x7F).u8 (0x80).u8 (0), 1, 8, false, false, { 0.9921875f, -1.0f, 0.0f } },
        { "8-bit offset binary", Bytes().u8 (0x80).u8 (0xFF).u8 (0), 1, 8, true, false, { 0.0f, 0.9921875f, -1.0f } },
        { "16-bit little-endian stereo", Bytes().u16le (0x4000).u16le (0xC000).u16le (0x8000).u16le (0x2000), 2, 16, false, false,
          { 0.5f, -1.0f, -0.5f, 0.25f } },
        { "16-bit big-endian", Bytes().u16be (0x4000).u16be (0xC000), 1, 16, false, true, { 0.5f, -0.5f } },
        { "12 bits stored in 2 bytes", Bytes().u16le (0x4000), 1, 12, false, false, { 0.5f } },
        { "24-bit little-endian", Bytes().u8 (0).u8 (0).u8 (0xC0).u8 (0xFF).u8 (0xFF).u8 (0x7F), 1, 24, false, false,
          { -0.5f, 8388607.0f / 8388608.0f } },
        { "24-bit big-endian", Bytes().u8 (0xC0).u8 (0).u8 (0), 1, 24, false, true, { -0.5f } },
        { "32-bit integer", Bytes().u32le (0x40000000).u32le (0x80000000), 1, 32, false, false, { 0.5f, -1.0f } },
        { "32-bit float", Bytes().u32le (0x3F000000).u32le (0xC0000000), 1, 32, true, false, { 0.5f, -2.0f } },
        { "32-bit float big-endian", Bytes().u32be (0x3E800000), 1, 32, true, true, { 0.25f } },
        { "bits above 32 count as 32", Bytes().u32le (0x40000000), 1, 64, false, false, { 0.5f } },
        { "a trailing partial frame is left out", Bytes().u16le (0x4000).u16le (0x2000).u8 (1), 2, 16, false, false, { 0.5f, 0.25f } },
    };

    TemporaryFolder folder;
    const std::string path = folder / "samples.raw";
    for (const RawCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.bytes.writeTo (path);
        AudioFile file;
        // Rate 22050 and mask 0x4 are passed only to check that readRaw stores them unchanged.
        ASSERT_EQ (file.readRaw (path.c_str(), 0, 0, c.channels, c.bits, 22050, 0x4, c.alternativeCoding, c.bigEndian), AudioFile::ok);
        // The frame count comes from the file length, so frames times channels must equal the
        // expected sample count.
        ASSERT_EQ (file.frameCount() * c.channels, c.expected.size());
        EXPECT_EQ (file.sampleRate(), 22050);
        EXPECT_EQ (file.channelMask(), 0x4u);
        // Depths above 32 are reported as 32, as the 64-bit case shows.
        EXPECT_EQ (file.bitsPerSample(), std::min<uint16_t> (c.bits, 32));
        for (uint16_t channel = 0; channel < c.channels; ++channel)
            for (uint32_t frame = 0; frame < file.frameCount(); ++frame)
                EXPECT_EQ (file.channelData (channel, false)[frame], c.expected[channel * file.frameCount() + frame]);
    }
}

TEST (AudioFileRaw, StartMaximumAndRefusals)
{
    TemporaryFolder folder;
    const std::string path = folder / "ramp.raw";
    Bytes ramp;
    // Sample i is i << 8, which decodes at 16 bits to i/128, so each value names its frame index.
    for (unsigned i = 0; i < 10; ++i)
        ramp.u16le (i << 8);
    ramp.writeTo (path);

    AudioFile file;
    // Start 3 with a maximum of 4 gives frames 3 to 6, so the first and last samples are 3/128 and
    // 6/128.
    ASSERT_EQ (file.readRaw (path.c_str(), 3, 4, 1, 16, 44100, 0, false, false), AudioFile::ok);
    ASSERT_EQ (file.frameCount(), 4u);
    EXPECT_EQ (file.channelData (0, false)[0], 3.0f / 128.0f);
    EXPECT_EQ (file.channelData (0, false)[3], 6.0f / 128.0f);

    // A maximum of 0 takes every frame from the start onward: 10 - 8 leaves 2.
    ASSERT_EQ (file.readRaw (path.c_str(), 8, 0, 1, 16, 44100, 0, false, false), AudioFile::ok);
    EXPECT_EQ (file.frameCount(), 2u);

    // Starting at frame 10 of a 10-frame file leaves nothing to read.
    EXPECT_EQ (file.readRaw (path.c_str(), 10, 0, 1, 16, 44100, 0, false, false), AudioFile::noFrameRead);
    EXPECT_EQ (file.readRaw (path.c_str(), 0, 0, 0, 16, 44100, 0, false, false), AudioFile::unsupported);
    EXPECT_EQ (file.readRaw (path.c_str(), 0, 0, 1, 0, 44100, 0, false, false), AudioFile::unsupported);
    EXPECT_EQ (file.readRaw ("", 0, 0, 1, 16, 44100, 0, false, false), AudioFile::cannotOpen);
    EXPECT_EQ (file.readRaw ((folder / "missing.raw").c_str(), 0, 0, 1, 16, 44100, 0, false, false), AudioFile::cannotOpen);

    const std::string tooShort = folder / "short.raw";
    Bytes().u8 (1).u8 (2).u8 (3).writeTo (tooShort);
    // Three bytes are fewer than one 4-byte stereo 16-bit frame, so no frame is read.
    EXPECT_EQ (file.readRaw (tooShort.c_str(), 0, 0, 2, 16, 44100, 0, false, false), AudioFile::noFrameRead);
}
