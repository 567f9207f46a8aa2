/*
 * Checks AudioFile's WAV writer and appender against the bytes on disk, AudioFile's own reader and
 * libsndfile. Each test allocates a record, fills it through channelData, and writes or appends
 * it. It then reads the file back and compares samples exactly, checking header fields at fixed
 * offsets with the little-endian helpers. The layouts table gives, per depth and channel count,
 * the sample width and header size expected on disk, and both the write and the append tests loop
 * over it. Other tests cover scaling of samples past full scale, non-finite samples, empty records
 * and refusals, including that a refused append leaves its target unchanged byte for byte.
 */
#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Reads a little-endian 32-bit field, and at must leave four bytes in range.
    uint32_t u32At (const std::vector<unsigned char>& bytes, size_t at)
    {
        return uint32_t (bytes[at]) | uint32_t (bytes[at + 1]) << 8 | uint32_t (bytes[at + 2]) << 16 | uint32_t (bytes[at + 3]) << 24;
    }

    unsigned u16At (const std::vector<unsigned char>& bytes, size_t at)
    {
        return unsigned (bytes[at]) | unsigned (bytes[at + 1]) << 8;
    }

    /** Samples on the grid of the given byte width, so that writing them loses nothing. */
    void fillOnGrid (AudioFile& file, unsigned bytes)
    {
        // The step is one least significant bit at the stored width: 2^-7 for 1 byte, 2^-15 for 2
        // and 2^-23 for 3. For 4 bytes, which are stored as float, 2^-24 keeps every value in [-1,
        // 1) exact.
        const float step = bytes == 4 ? 0x1p-24f : std::ldexp (1.0f, 1 - int (8 * bytes));
        const std::vector<float> signal = testSignal (file.frameCount(), file.channelCount());
        for (uint16_t channel = 0; channel < file.channelCount(); ++channel)
        {
            float* samples = file.channelData (channel, false);
            for (uint32_t frame = 0; frame < file.frameCount(); ++frame)
                samples[frame] = std::floor (signal[size_t (channel) * file.frameCount() + frame] / step) * step;
        }
    }

    // Compares floats for exact equality, which holds only for signals already on the written
    // grid.
    void expectSameSamples (AudioFile& expected, AudioFile& actual)
    {
        ASSERT_EQ (actual.frameCount(), expected.frameCount());
        ASSERT_EQ (actual.channelCount(), expected.channelCount());
        EXPECT_EQ (actual.sampleRate(), expected.sampleRate());
        for (uint16_t channel = 0; channel < expected.channelCount(); ++channel)
            for (uint32_t frame = 0; frame < expected.frameCount(); ++frame)
                ASSERT_EQ (actual.channelData (channel, false)[frame], expected.channelData (channel, false)[frame])
                    << "channel " << channel << " frame " << frame;
    }

    void expectSameAsSndfile (AudioFile& expected, const std::string& path)
    {
        // libsndfile serves as an independent reader of the same file.
        const ReferenceDecoding reference = decodeWithSndfile (path);
        ASSERT_TRUE (reference.opened);
        ASSERT_EQ (reference.frames, expected.frameCount());
        ASSERT_EQ (reference.channels, expected.channelCount());
        EXPECT_EQ (reference.sampleRate, expected.sampleRate());
        for (uint16_t channel = 0; channel < expected.channelCount(); ++channel)
            for (uint32_t frame = 0; frame < expected.frameCount(); ++frame)
                ASSERT_EQ (reference.planar[size_t (channel) * reference.frames + frame], expected.channelData (channel, false)[frame])
                    << "channel " << channel << " frame " << frame;
    }

    // One written WAV layout: the record's depth and size, the bytes stored per sample, the header
    // length before the samples and the tag at offset 20.
    struct Layout
    {
        uint16_t bits;
        uint16_t channels;
        uint32_t frames;
        unsigned storedBytes;
        unsigned headerSize;
        unsigned formatTag;
    };

    // A 44-byte header is 12 bytes of RIFF, the plain fmt chunk (8 + 16) and the 8-byte data
    // header. An 80-byte header instead has a 40-byte extensible fmt body and a 12-byte fact
    // chunk. 8-bit records are stored in 2 bytes and 64-bit ones in 4, and three channels take the
    // extensible form even at 16 bits.
    const Layout layouts[] = {
        { 16, 1, 300, 2, 44, 1 },
        { 8, 2, 300, 2, 44, 1 },
        { 16, 3, 300, 2, 80, 0xFFFE },
        { 24, 2, 300, 3, 80, 0xFFFE },
        { 24, 1, 301, 3, 80, 0xFFFE }, // odd data size: a pad byte follows
        { 32, 2, 300, 4, 80, 0xFFFE },
        { 64, 1, 10, 4, 80, 0xFFFE },
    };
}

TEST (AudioFileWrite, HeadersAndSamplesReadBackIdentically)
{
    TemporaryFolder folder;
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE (testing::Message() << layout.bits << " bits, " << layout.channels << " channels");
        AudioFile written;
        ASSERT_EQ (written.allocate (layout.frames, layout.channels, layout.bits, 48000, 0), AudioFile::ok);
        fillOnGrid (written, layout.storedBytes);

        const std::string path = folder / "written.wav";
        ASSERT_EQ (written.writeWav (path.c_str()), AudioFile::ok);

        const std::vector<unsigned char> bytes = readFileBytes (path);
        const uint32_t dataSize = layout.frames * layout.channels * layout.storedBytes;
        // Header plus data plus one pad byte when the data is odd: 301 mono 24-bit frames give 903
        // data bytes, so 80 + 903 + 1 = 984.
        ASSERT_EQ (bytes.size(), layout.headerSize + dataSize + dataSize % 2);
        // The RIFF size leaves out the 8 bytes of "RIFF" and the size field itself.
        EXPECT_EQ (u32At (bytes, 4), bytes.size() - 8);
        // Offset 20 holds the format tag, 34 the stored bits and headerSize - 4 the data chunk's
        // size.
        EXPECT_EQ (u16At (bytes, 20), layout.formatTag);
        EXPECT_EQ (u16At (bytes, 34), 8 * layout.storedBytes);
        EXPECT_EQ (u32At (bytes, layout.headerSize - 4), dataSize);
        if (layout.headerSize == 80)
        {
            // In the extensible body, the subformat at offset 44 is 3 for the 4-byte float layouts
            // and 1 for integer ones, and offset 68 holds the frame count.
            EXPECT_EQ (u16At (bytes, 44), layout.storedBytes == 4 ? 3u : 1u);
            EXPECT_EQ (u32At (bytes, 68), layout.frames); // the "fact" chunk
        }

        AudioFile reread;
        ASSERT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
        // The read reports the stored width, so an 8-bit record comes back as 16 and a 64-bit one
        // as 32.
        EXPECT_EQ (reread.bitsPerSample(), 8 * layout.storedBytes);
        expectSameSamples (written, reread);
        expectSameAsSndfile (written, path);
    }
}

TEST (AudioFileWrite, LoudSamplesAreScaledToFullScale)
{
    TemporaryFolder folder;
    for (uint16_t bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        AudioFile file;
        ASSERT_EQ (file.allocate (4, 1, bits, 44100, 0), AudioFile::ok);
        float* samples = file.channelData (0, false);
        // The peak is 2, so every sample is halved: 2 hits the top code, -1 becomes -0.5, 0.5
        // becomes 0.25 and -2 becomes -1.
        samples[0] = 2.0f;
        samples[1] = -1.0f;
        samples[2] = 0.5f;
        samples[3] = -2.0f;

        const std::string path = folder / "loud.wav";
        ASSERT_EQ (file.writeWav (path.c_str()), AudioFile::ok);
        AudioFile reread;
        ASSERT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
        const float* back = reread.channelData (0, false);
        // The top integer code is one step below 1, e.g. 32767/32768 at 16 bits, while 32-bit
        // float files reach 1 exactly.
        const float top = bits == 32 ? 1.0f : 1.0f - std::ldexp (1.0f, 1 - bits);
        EXPECT_EQ (back[0], top);
        EXPECT_EQ (back[1], -0.5f);
        EXPECT_EQ (back[2], 0.25f);
        EXPECT_EQ (back[3], -1.0f);
    }
}

TEST (AudioFileWrite, NonFiniteSamplesBecomeSilenceInIntegerFilesAndLeaveTheOthersAlone)
{
    TemporaryFolder folder;
    AudioFile file;
    ASSERT_EQ (file.allocate (3, 1, 16, 44100, 0), AudioFile::ok);
    float* samples = file.channelData (0, false);
    // NaN of either sign comes back from the 16-bit file as 0, while the finite 0.5 keeps its
    // value.
    samples[0] = std::numeric_limits<float>::quiet_NaN();
    samples[1] = 0.5f;
    samples[2] = -std::numeric_limits<float>::quiet_NaN();

    const std::string path = folder / "nan.wav";
    ASSERT_EQ (file.writeWav (path.c_str()), AudioFile::ok);
    AudioFile reread;
    ASSERT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
    EXPECT_EQ (reread.channelData (0, false)[0], 0.0f);
    EXPECT_EQ (reread.channelData (0, false)[1], 0.5f);
    EXPECT_EQ (reread.channelData (0, false)[2], 0.0f);

    // One infinite sample silences only itself: the peak is taken over the finite samples.
    const struct { float first, last, expectedFirst, expectedLast; } cases[] = {
        { 0.25f, -0.5f, 0.25f, -0.5f },
        { 2.0f, -0.5f, 1.0f, -0.25f },
    };

    for (const auto& c : cases)
    {
        samples[0] = c.first;
        samples[1] = std::numeric_limits<float>::infinity();
        samples[2] = c.last;
        // peak leaves out the infinite sample and returns the larger finite magnitude: 0.5 in the
        // first case, 2 in the second.
        EXPECT_EQ (file.peak(), std::fabs (c.first) > std::fabs (c.last) ? std::fabs (c.first) : std::fabs (c.last));
        ASSERT_EQ (file.writeWav (path.c_str()), AudioFile::ok);
        ASSERT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
        // In the second case the finite peak of 2 halves both samples, and the infinite one is
        // written as 0; the tolerance is one 16-bit step.
        EXPECT_NEAR (reread.channelData (0, false)[0], c.expectedFirst, 1.0f / 32768.0f) << c.first;
        EXPECT_EQ (reread.channelData (0, false)[1], 0.0f) << c.first;
        EXPECT_NEAR (reread.channelData (0, false)[2], c.expectedLast, 1.0f / 32768.0f) << c.first;
    }
}

TEST (AudioFileWrite, AnEmptyRecordWritesTheHeaderOnly)
{
    TemporaryFolder folder;
    AudioFile file;
    ASSERT_EQ (file.allocate (0, 2, 16, 44100, 0), AudioFile::ok);
    const std::string path = folder / "empty.wav";
    ASSERT_EQ (file.writeWav (path.c_str()), AudioFile::ok);
    // Two channels of 16 bits take the plain 44-byte header, and zero frames add no data bytes.
    EXPECT_EQ (std::filesystem::file_size (path), 44u);

    AudioFile reread;
    EXPECT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
    EXPECT_EQ (reread.frameCount(), 0u);
}

TEST (AudioFileWrite, RefusalsLeaveNoFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "refused.wav";

    AudioFile empty;
    EXPECT_EQ (empty.writeWav (path.c_str()), AudioFile::unsupported); // no channels

    AudioFile noRate;
    ASSERT_EQ (noRate.allocate (4, 1, 16, 0, 0), AudioFile::ok);
    // A sample rate of 0 is refused even though the samples are ready.
    EXPECT_EQ (noRate.writeWav (path.c_str()), AudioFile::unsupported);

    // A header-only read leaves frames without samples.
    const std::string source = folder / "source.wav";
    ASSERT_TRUE (writeWithSndfile (source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, testSignal (10, 1)));
    AudioFile headerOnly;
    ASSERT_EQ (headerOnly.read (source.c_str(), 0, 0, true), AudioFile::ok);
    // notReady is returned, and the next check shows that nothing was created at the target path.
    EXPECT_EQ (headerOnly.writeWav (path.c_str()), AudioFile::notReady);
    EXPECT_FALSE (std::filesystem::exists (path));

    AudioFile file;
    ASSERT_EQ (file.allocate (4, 1, 16, 44100, 0), AudioFile::ok);
    // An empty path and a path inside a folder that does not exist both fail to open.
    EXPECT_EQ (file.writeWav (""), AudioFile::cannotOpen);
    EXPECT_EQ (file.writeWav ((folder / "no-such-folder/x.wav").c_str()), AudioFile::cannotOpen);
}

TEST (AudioFileAppend, AppendedFramesFollowTheExistingOnes)
{
    TemporaryFolder folder;
    for (const Layout& layout : layouts)
    {
        if (layout.bits == 8 || layout.bits == 64)
            continue; // the appender needs the file's own bit depth
        SCOPED_TRACE (testing::Message() << layout.bits << " bits, " << layout.channels << " channels");

        AudioFile first;
        ASSERT_EQ (first.allocate (layout.frames, layout.channels, layout.bits, 48000, 0), AudioFile::ok);
        fillOnGrid (first, layout.storedBytes);
        AudioFile second;
        ASSERT_EQ (second.allocate (7, layout.channels, layout.bits, 48000, 0), AudioFile::ok);
        for (uint16_t channel = 0; channel < layout.channels; ++channel)
            for (uint32_t frame = 0; frame < 7; ++frame)
                second.channelData (channel, false)[frame] = float (channel + 1) / 8.0f - float (frame) / 16.0f;

        const std::string path = folder / "appended.wav";
        ASSERT_EQ (first.writeWav (path.c_str()), AudioFile::ok);
        ASSERT_EQ (second.appendWav (path.c_str()), AudioFile::ok);

        AudioFile expected;
        // The expected record is the first record's frames followed by the second's: 300 + 7 = 307
        // frames, or 308 in the 301-frame layout.
        const uint32_t total = layout.frames + 7;
        ASSERT_EQ (expected.allocate (total, layout.channels, layout.bits, 48000, 0), AudioFile::ok);
        for (uint16_t channel = 0; channel < layout.channels; ++channel)
            for (uint32_t frame = 0; frame < total; ++frame)
                expected.channelData (channel, false)[frame] = frame < layout.frames ? first.channelData (channel, false)[frame]
                                                                                     : second.channelData (channel, false)[frame - layout.frames];

        const std::vector<unsigned char> bytes = readFileBytes (path);
        const uint32_t dataSize = total * layout.channels * layout.storedBytes;
        // The append must have rewritten the RIFF size, the data size and, in 80-byte headers, the
        // fact count. The length check also shows that no pad byte is left once the mono 24-bit
        // data grows from an odd 903 bytes to an even 924.
        ASSERT_EQ (bytes.size(), layout.headerSize + dataSize + dataSize % 2);
        EXPECT_EQ (u32At (bytes, 4), bytes.size() - 8);
        EXPECT_EQ (u32At (bytes, layout.headerSize - 4), dataSize);
        if (layout.headerSize == 80)
        {
            EXPECT_EQ (u32At (bytes, 68), total);
        }

        AudioFile reread;
        ASSERT_EQ (reread.read (path.c_str(), 0, 0, false), AudioFile::ok);
        expectSameSamples (expected, reread);
        expectSameAsSndfile (expected, path);
    }
}

TEST (AudioFileAppend, FilesThatDoNotMatchAreLeftAlone)
{
    TemporaryFolder folder;
    AudioFile record;
    // The record to append is stereo, 16-bit, 44100 Hz. Each target below differs from it in one
    // respect or is malformed.
    ASSERT_EQ (record.allocate (5, 2, 16, 44100, 0), AudioFile::ok);

    const Bytes stereo16 = Bytes().chunk ("fmt ", wavFormat (1, 2, 44100, 16), false);
    struct Case { const char* name; Bytes bytes; int expected; };
    // Format or layout differences give appendMismatch, a data size past the end of the file gives
    // chunkError, a RIFF size near 4 GiB gives tooLarge and a FORM file gives notAudioFile. The
    // wrong byte rate is 1 where 44100 x 4 = 176400 would match.
    const Case cases[] = {
        { "other channel count", riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunk ("data", Bytes(), false)),
          AudioFile::appendMismatch },
        { "other rate", riffWave (Bytes().chunk ("fmt ", wavFormat (1, 2, 48000, 16), false).chunk ("data", Bytes(), false)),
          AudioFile::appendMismatch },
        { "other depth", riffWave (Bytes().chunk ("fmt ", wavFormat (1, 2, 44100, 24), false).chunk ("data", Bytes(), false)),
          AudioFile::appendMismatch },
        { "float coding", riffWave (Bytes().chunk ("fmt ", Bytes().u16le (3).u16le (2).u32le (44100).u32le (176400).u16le (4).u16le (16), false)
                                           .chunk ("data", Bytes(), false)),
          AudioFile::appendMismatch },
        { "wrong byte rate", riffWave (Bytes().chunk ("fmt ", Bytes().u16le (1).u16le (2).u32le (44100).u32le (1).u16le (4).u16le (16), false)
                                              .chunk ("data", Bytes(), false)),
          AudioFile::appendMismatch },
        { "no data chunk", riffWave (stereo16), AudioFile::appendMismatch },
        { "no fmt chunk", riffWave (Bytes().chunk ("data", Bytes(), false)), AudioFile::appendMismatch },
        { "a chunk after the data", riffWave (Bytes().append (stereo16).chunk ("data", Bytes().zeros (8), false).chunk ("LIST", Bytes().text ("INFO"), false)),
          AudioFile::appendMismatch },
        { "data past the end", riffWave (Bytes().append (stereo16).chunkWithSize ("data", 16, Bytes().zeros (8), false)),
          AudioFile::chunkError },
        { "RIFF size at the limit", Bytes().text ("RIFF").u32le (0xFFFFFFF0).text ("WAVE").append (stereo16).chunk ("data", Bytes(), false),
          AudioFile::tooLarge },
        { "not a WAV file", form ("AIFF", Bytes().chunk ("COMM", aiffCommon (2, 0, 16), true)), AudioFile::notAudioFile },
    };

    const std::string path = folder / "target.wav";
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.bytes.writeTo (path);
        EXPECT_EQ (record.appendWav (path.c_str()), c.expected);
        // Whatever the code, the target must still hold exactly the bytes written before the call.
        EXPECT_EQ (readFileBytes (path), c.bytes.data());
    }

    // 32-bit records are written as floats: a 32-bit integer file cannot take them.
    AudioFile floats;
    ASSERT_EQ (floats.allocate (5, 1, 32, 44100, 0), AudioFile::ok);
    ASSERT_TRUE (writeWithSndfile (path, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100, testSignal (10, 1)));
    EXPECT_EQ (floats.appendWav (path.c_str()), AudioFile::appendMismatch);

    EXPECT_EQ (record.appendWav ((folder / "missing.wav").c_str()), AudioFile::cannotOpen);
    EXPECT_EQ (record.appendWav (""), AudioFile::cannotOpen);

    AudioFile notReady;
    // An unallocated record is refused with notReady even though path names an existing WAV file.
    EXPECT_EQ (notReady.appendWav (path.c_str()), AudioFile::notReady);
}
