/*
 * Checks AudioFile::read against libsndfile and against hand-built byte images. Fixture files in
 * each supported WAV, extensible WAV, AIFF and AIFC encoding are written with libsndfile, or
 * converted by sox for two AIFC cases, then decoded both by AudioFile and by decodeWithSndfile,
 * and each sample must match exactly. Other tests cover reading a window of frames, header-only
 * reads, the sign convention of 8-bit samples, chunk order and skipping, short sound data, and the
 * code given for each refused or unopenable file.
 */
#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <string>

namespace
{
    // Describes one test file: how to write it, its channel count and the bit depth AudioFile must
    // report for it.
    struct Fixture
    {
        const char* name;
        int sndfileFormat; ///< 0: written by sox with soxArguments
        const char* soxArguments;
        unsigned channels;
        unsigned expectedBits;
    };

    // Writes the 48 kHz planar signal with libsndfile when a format is given; otherwise writes a
    // 32-bit float WAV beside the target and has sox convert it, returning false if sox exits with
    // a non-zero status.
    bool makeFixture (const Fixture& fixture, const std::string& path, const std::vector<float>& planar)
    {
        if (fixture.sndfileFormat != 0)
            return writeWithSndfile (path, fixture.sndfileFormat, fixture.channels, 48000, planar);

        const std::string source = path + ".source.wav";
        if (! writeWithSndfile (source, SF_FORMAT_WAV | SF_FORMAT_FLOAT, fixture.channels, 48000, planar))
            return false;
        const std::string command = "sox -q '" + source + "' " + fixture.soxArguments + " '" + path + "'";
        return std::system (command.c_str()) == 0;
    }

    // Frame and channel counts are asserted first, so the sample loop never reads past either
    // buffer; samples must be exactly equal, and the reference is planar, with channel c's frames
    // starting at c × frames.
    void expectSameAsReference (AudioFile& file, const ReferenceDecoding& reference)
    {
        ASSERT_TRUE (reference.opened);
        ASSERT_EQ (file.frameCount(), reference.frames);
        ASSERT_EQ (file.channelCount(), reference.channels);
        EXPECT_EQ (file.sampleRate(), reference.sampleRate);
        for (unsigned channel = 0; channel < reference.channels; ++channel)
        {
            const float* samples = file.channelData (uint16_t (channel), false);
            ASSERT_NE (samples, nullptr);
            for (uint32_t frame = 0; frame < reference.frames; ++frame)
                ASSERT_EQ (samples[frame], reference.planar[channel * reference.frames + frame])
                    << "channel " << channel << " frame " << frame;
        }
    }

    // expectedBits is 32 for both float and 32-bit integer files, so bitsPerSample gives the
    // stored size, not the kind of sample. Channel counts run from 1 to 4 so interleaving is
    // tested beyond stereo.
    const Fixture fixtures[] = {
        { "wav-u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, nullptr, 1, 8 },
        { "wav-16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr, 2, 16 },
        { "wav-24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, nullptr, 2, 24 },
        { "wav-32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, nullptr, 1, 32 },
        { "wav-float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, nullptr, 2, 32 },
        { "wavex-16.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, nullptr, 3, 16 },
        { "wavex-24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, nullptr, 2, 24 },
        { "wavex-float.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, nullptr, 4, 32 },
        { "aiff-8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, nullptr, 1, 8 },
        { "aiff-16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, nullptr, 2, 16 },
        { "aiff-24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, nullptr, 2, 24 },
        { "aiff-32.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, nullptr, 3, 32 },
        { "aifc-none.aifc", 0, "-t aifc -e signed-integer -b 16", 2, 16 },
        { "aifc-fl32.aifc", 0, "-t aifc -e floating-point -b 32", 2, 32 },
        { "aifc-fl32-sndfile.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, nullptr, 1, 32 },
    };
}

TEST (AudioFileRead, DecodesEveryFormatLikeLibsndfile)
{
    TemporaryFolder folder;
    for (const Fixture& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.name);
        const std::string path = folder / fixture.name;
        ASSERT_TRUE (makeFixture (fixture, path, testSignal (1001, fixture.channels)));

        AudioFile file;
        ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
        EXPECT_EQ (file.bitsPerSample(), fixture.expectedBits);
        expectSameAsReference (file, decodeWithSndfile (path));
    }
}

TEST (AudioFileRead, WindowsOfFramesMatchTheWholeFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "window.wav";
    ASSERT_TRUE (writeWithSndfile (path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, testSignal (500, 2)));
    const ReferenceDecoding whole = decodeWithSndfile (path);

    struct Case { uint32_t start, max, expectedFrames; };
    // A max of 0 means no limit: start 100 with max 0 reads the remaining 400 frames, start 100
    // with max 50 reads 50, and start 499 with max 10 is cut to the 1 frame left.
    for (const Case c : { Case { 0, 0, 500 }, Case { 0, 20000, 500 }, Case { 100, 0, 400 }, Case { 100, 50, 50 },
                          Case { 499, 10, 1 } })
    {
        SCOPED_TRACE (testing::Message() << "start " << c.start << " max " << c.max);
        AudioFile file;
        ASSERT_EQ (file.read (path.c_str(), c.start, c.max, false), AudioFile::ok);
        ASSERT_EQ (file.frameCount(), c.expectedFrames);
        for (uint16_t channel = 0; channel < 2; ++channel)
            for (uint32_t frame = 0; frame < c.expectedFrames; ++frame)
                ASSERT_EQ (file.channelData (channel, false)[frame], whole.planar[channel * 500u + c.start + frame]);
    }
}

// A start at or past the end, up to 0xFFFFFFFF, still returns ok but leaves no frames, no buffer
// and a peak of 0.
TEST (AudioFileRead, StartAtOrPastTheEndLeavesTheRecordNotReady)
{
    TemporaryFolder folder;
    const std::string path = folder / "short.wav";
    ASSERT_TRUE (writeWithSndfile (path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, testSignal (10, 1)));

    for (uint32_t start : { 10u, 11u, 0xFFFFFFFFu })
    {
        AudioFile file;
        // The first read fills the record, so the test shows that the later read clears it.
        ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
        ASSERT_EQ (file.read (path.c_str(), start, 0, false), AudioFile::ok);
        EXPECT_EQ (file.frameCount(), 0u);
        EXPECT_EQ (file.channelData (0, false), nullptr);
        EXPECT_EQ (file.peak(), 0.0f);
    }
}

// A header-only read capped at 20 frames reports 20 though the data chunk holds 30 frames of 6
// bytes (two 24-bit channels), and it fills rate, depth, channels and the extensible channel mask
// without allocating samples.
TEST (AudioFileRead, HeaderOnlyFillsTheFormatButNoSamples)
{
    TemporaryFolder folder;
    const std::string path = folder / "header.wav";
    riffWave (Bytes().chunk ("fmt ", wavExtensibleFormat (1, 2, 96000, 24, 0x3), false)
                     .chunk ("data", Bytes().zeros (6 * 30), false))
        .writeTo (path);

    AudioFile file;
    ASSERT_EQ (file.read (path.c_str(), 0, 20, true), AudioFile::ok);
    EXPECT_EQ (file.frameCount(), 20u);
    EXPECT_EQ (file.sampleRate(), 96000);
    EXPECT_EQ (file.bitsPerSample(), 24);
    EXPECT_EQ (file.channelCount(), 2);
    EXPECT_EQ (file.channelMask(), 0x3u);
    EXPECT_EQ (file.channelData (0, false), nullptr);
}

// 8-bit WAV samples are unsigned with 128 as zero, while 8-bit AIFF samples are signed; both scale
// by 1/128, so 255 or 127 gives 127/128 = 0.9921875, and 0 or 0x80 gives −1.
TEST (AudioFileRead, EightBitWavIsOffsetBinaryAndEightBitAiffIsSigned)
{
    TemporaryFolder folder;
    const std::string wav = folder / "u8.wav";
    riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 8000, 8), false)
                     .chunk ("data", Bytes().u8 (128).u8 (255).u8 (0), false))
        .writeTo (wav);
    const std::string aiff = folder / "s8.aiff";
    form ("AIFF", Bytes().chunk ("COMM", aiffCommon (1, 3, 8), true)
                         .chunk ("SSND", aiffSoundData (Bytes().u8 (127).u8 (0x80).u8 (0)), true))
        .writeTo (aiff);

    AudioFile file;
    ASSERT_EQ (file.read (wav.c_str(), 0, 0, false), AudioFile::ok);
    EXPECT_EQ (file.channelData (0, false)[0], 0.0f);
    EXPECT_EQ (file.channelData (0, false)[1], 0.9921875f);
    EXPECT_EQ (file.channelData (0, false)[2], -1.0f);

    ASSERT_EQ (file.read (aiff.c_str(), 0, 0, false), AudioFile::ok);
    EXPECT_EQ (file.channelData (0, false)[0], 0.9921875f);
    EXPECT_EQ (file.channelData (0, false)[1], -1.0f);
    EXPECT_EQ (file.channelData (0, false)[2], 0.0f);
    EXPECT_EQ (file.sampleRate(), 44100);
    // An AIFF file carries no channel mask, so it reads as 0.
    EXPECT_EQ (file.channelMask(), 0u);
}

// 16-bit samples scale by 1/32768: 0x4000 gives 0.5 and 0xC000, −16384 as signed, gives −0.5. The
// layouts put a LIST chunk before fmt, an odd-sized chunk with its pad byte between fmt and data,
// and data before fmt.
TEST (AudioFileRead, ChunksBeforeAndBetweenAreSkipped)
{
    TemporaryFolder folder;
    const Bytes samples = Bytes().u16le (0x4000).u16le (0xC000);
    const Bytes layouts[] = {
        riffWave (Bytes().chunk ("LIST", Bytes().text ("INFO"), false).chunk ("fmt ", wavFormat (1, 1, 44100, 16), false)
                         .chunk ("data", samples, false)),
        riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("odd ", Bytes().u8 (7), false)
                         .chunk ("data", samples, false)),
        riffWave (Bytes().chunk ("data", samples, false).chunk ("fmt ", wavFormat (1, 1, 44100, 16), false)),
    };

    for (const Bytes& layout : layouts)
    {
        const std::string path = folder / "chunks.wav";
        layout.writeTo (path);
        AudioFile file;
        ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
        ASSERT_EQ (file.frameCount(), 2u);
        EXPECT_EQ (file.channelData (0, false)[0], 0.5f);
        EXPECT_EQ (file.channelData (0, false)[1], -0.5f);
    }
}

TEST (AudioFileRead, AShortSoundDataChunkGivesOnlyTheFramesItHolds)
{
    TemporaryFolder folder;
    const std::string path = folder / "short.aiff";
    // The header announces 6 frames; the sound data holds 2, and a chunk of other bytes follows.
    form ("AIFF", Bytes().chunk ("COMM", aiffCommon (1, 6, 16), true)
                         .chunk ("SSND", aiffSoundData (Bytes().u16be (0x4000).u16be (0xC000)), true)
                         .chunk ("APPL", Bytes().u16be (0x7FFF).u16be (0x7FFF).u16be (0x7FFF).u16be (0x7FFF), true))
        .writeTo (path);

    AudioFile file;
    ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
    // Frames are limited by the SSND bytes rather than the COMM count, so the APPL chunk's 0x7FFF
    // values are never read as samples.
    ASSERT_EQ (file.frameCount(), 2u);
    EXPECT_EQ (file.channelData (0, false)[0], 0.5f);
    EXPECT_EQ (file.channelData (0, false)[1], -0.5f);
}

// A missing fmt or data chunk, a pad byte left out, or zero channels or bits give chunkError;
// unknown encodings and a block alignment of 4 where one 16-bit channel needs 2 give unsupported.
// Each case must give the same code in a full and a header-only read.
TEST (AudioFileRead, RefusedFilesGiveTheirCodes)
{
    TemporaryFolder folder;
    const Bytes format16 = Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false);
    const Bytes twoSamples = Bytes().u16le (1).u16le (2);

    struct Case { const char* name; Bytes bytes; int expected; };
    const Case cases[] = {
        { "no data chunk", riffWave (format16), AudioFile::chunkError },
        { "no fmt chunk", riffWave (Bytes().chunk ("data", twoSamples, false)), AudioFile::chunkError },
        { "odd chunk without its pad byte",
          riffWave (Bytes().append (format16).chunkWithSize ("odd ", 1, Bytes().u8 (7), false).chunk ("data", twoSamples, false)),
          AudioFile::chunkError },
        { "no SSND chunk", form ("AIFF", Bytes().chunk ("COMM", aiffCommon (1, 2, 16), true)), AudioFile::chunkError },
        { "AIFF without COMM", form ("AIFF", Bytes().chunk ("SSND", aiffSoundData (twoSamples), true)), AudioFile::chunkError },
        { "ADPCM format tag",
          riffWave (Bytes().chunk ("fmt ", wavFormat (2, 1, 44100, 16), false).chunk ("data", twoSamples, false)),
          AudioFile::unsupported },
        { "extensible with an unknown sub-format",
          riffWave (Bytes().chunk ("fmt ", wavExtensibleFormat (2, 1, 44100, 16, 0), false).chunk ("data", twoSamples, false)),
          AudioFile::unsupported },
        { "block alignment not channels x bytes",
          riffWave (Bytes().chunk ("fmt ", Bytes().u16le (1).u16le (1).u32le (44100).u32le (88200).u16le (4).u16le (16), false)
                           .chunk ("data", twoSamples, false)),
          AudioFile::unsupported },
        { "AIFC ulaw",
          form ("AIFC", Bytes().chunk ("COMM", aiffCommon (1, 2, 16, "ulaw"), true).chunk ("SSND", aiffSoundData (twoSamples), true)),
          AudioFile::unsupported },
        { "AIFC sowt",
          form ("AIFC", Bytes().chunk ("COMM", aiffCommon (1, 2, 16, "sowt"), true).chunk ("SSND", aiffSoundData (twoSamples), true)),
          AudioFile::unsupported },
        { "RIFF but not WAVE", Bytes().text ("RIFF").u32le (4).text ("AVI "), AudioFile::notAudioFile },
        { "FORM but not AIFF", Bytes().text ("FORM").u32be (4).text ("8SVX"), AudioFile::notAudioFile },
        { "neither RIFF nor FORM", Bytes().text ("OggS").zeros (40), AudioFile::notAudioFile },
        { "no channels", riffWave (Bytes().chunk ("fmt ", wavFormat (1, 0, 44100, 16), false).chunk ("data", twoSamples, false)),
          AudioFile::chunkError },
        { "no bits", riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 0), false).chunk ("data", twoSamples, false)),
          AudioFile::chunkError },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::string path = folder / "refused";
        c.bytes.writeTo (path);
        for (bool headerOnly : { false, true })
        {
            AudioFile file;
            EXPECT_EQ (file.read (path.c_str(), 0, 0, headerOnly), c.expected);
        }
    }
}

// An empty path, a null pointer and a missing file all give cannotOpen.
TEST (AudioFileRead, PathsThatCannotBeOpened)
{
    TemporaryFolder folder;
    AudioFile file;
    EXPECT_EQ (file.read ("", 0, 0, false), AudioFile::cannotOpen);
    EXPECT_EQ (file.read (nullptr, 0, 0, false), AudioFile::cannotOpen);
    EXPECT_EQ (file.read ((folder / "missing.wav").c_str(), 0, 0, false), AudioFile::cannotOpen);
}
