/*
 * Feeds AudioFile::read files whose headers are malformed or extreme and checks that each ends
 * with the expected error code, in both a full and a header-only read, with no channel data left
 * behind. The small helpers build WAV and AIFF byte images from the shared support builders, and
 * each case is named through SCOPED_TRACE. A second test pins the sample rates at the edges of the
 * accepted range, and a third holds a channel buffer on the same thread to show that read and
 * allocate give up after a bounded wait.
 */
#include "dsp/audiofile/AudioFile.h"
#include "dsp/audiofile/AudioFileSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{
    // dataChunk is appended as given, so callers can pass a chunk whose declared size disagrees
    // with its contents.
    Bytes wavWith (const Bytes& format, const Bytes& dataChunk)
    {
        return riffWave (Bytes().chunk ("fmt ", format, false).append (dataChunk));
    }

    Bytes plainData (size_t bytes)
    {
        return Bytes().chunk ("data", Bytes().zeros (bytes), false);
    }

    // formType "AIFC" is paired with a COMM that names a compression type such as "fl32".
    Bytes aiffWith (const Bytes& common, const Bytes& soundData, const char* formType = "AIFF")
    {
        return form (formType, Bytes().chunk ("COMM", common, true).append (soundData));
    }

    Bytes plainSound (size_t bytes)
    {
        return Bytes().chunk ("SSND", aiffSoundData (Bytes().zeros (bytes)), true);
    }

    // The AIFF rate is an 80-bit extended float, mantissa × 2^(exponent − 16383 − 63); this
    // mantissa holds 0xAC44 in its top 16 bits, so exponent 16398 gives exactly 44100, and the
    // sign bit 0x8000 on that exponent makes it negative. The same formula gives 0.25 for exponent
    // 16381 with only the top bit set, which rounds to 0, and 2^40 for exponent 16383 + 40.
    constexpr uint64_t mantissa44100 = uint64_t (0xAC44) << 48;

    // expected holds one of the AudioFile result codes.
    struct Case
    {
        const char* name;
        Bytes bytes;
        int expected;
    };
}

// Every header field of an impulse-response file is outside input: each of these must end in an
// error code, never in a huge allocation, an undefined conversion, a crash or a hang.
TEST (AudioFileHostileInput, MalformedHeadersGiveErrors)
{
    // The WAV rate cases bound the accepted range to 1 through 2^24 Hz: 0, 2^24 + 1, and
    // 0x80000000 and 0xFFFFFFFF, which read as negative or huge, are refused as unsupported. Float
    // samples are taken only at 32 bits, integers at most 32. With 65535 channels of 4 bytes a
    // frame is 262140 bytes, more than the 16-bit block alignment field holds. Declared sizes
    // larger than the bytes present give chunkError rather than an allocation of that size.
    const Case cases[] = {
        { "data size 0xFFFFFFFF", wavWith (wavFormat (1, 2, 44100, 16), Bytes().chunkWithSize ("data", 0xFFFFFFFF, Bytes().zeros (64), false)),
          AudioFile::chunkError },
        { "data size one byte past the end", wavWith (wavFormat (1, 1, 44100, 16), Bytes().chunkWithSize ("data", 66, Bytes().zeros (64), false)),
          AudioFile::chunkError },
        { "chunk size 0xFFFFFFFF before data",
          riffWave (Bytes().chunk ("fmt ", wavFormat (1, 1, 44100, 16), false).chunkWithSize ("junk", 0xFFFFFFFF, Bytes(), false)
                           .append (plainData (8))),
          AudioFile::chunkError },
        { "fmt size 0xFFFFFFFF and cut short", riffWave (Bytes().chunkWithSize ("fmt ", 0xFFFFFFFF, Bytes().u16le (1), false)),
          AudioFile::chunkError },
        { "extensible fmt cut short", riffWave (Bytes().chunkWithSize ("fmt ", 40, wavFormat (0xFFFE, 1, 44100, 16), false)),
          AudioFile::chunkError },
        { "65535 channels, data short", wavWith (wavFormat (1, 65535, 44100, 8), Bytes().chunkWithSize ("data", 65535 * 100, Bytes().zeros (64), false)),
          AudioFile::chunkError },
        { "65535 channels x 4 bytes cannot match the block alignment", wavWith (wavFormat (1, 65535, 44100, 32), plainData (64)),
          AudioFile::unsupported },
        { "WAV rate 0", wavWith (wavFormat (1, 1, 0, 16), plainData (8)), AudioFile::unsupported },
        { "WAV rate 0x80000000 (negative as int32)", wavWith (wavFormat (1, 1, 0x80000000u, 16), plainData (8)), AudioFile::unsupported },
        { "WAV rate 0xFFFFFFFF", wavWith (wavFormat (1, 1, 0xFFFFFFFFu, 16), plainData (8)), AudioFile::unsupported },
        { "WAV rate above 2^24", wavWith (wavFormat (1, 1, 16777217, 16), plainData (8)), AudioFile::unsupported },
        { "float of 16 bits", wavWith (wavFormat (3, 1, 44100, 16), plainData (8)), AudioFile::unsupported },
        { "float of 24 bits", wavWith (wavFormat (3, 1, 44100, 24), plainData (12)), AudioFile::unsupported },
        { "float of 64 bits", wavWith (wavFormat (3, 1, 44100, 64), plainData (16)), AudioFile::unsupported },
        { "extensible float of 16 bits", wavWith (wavExtensibleFormat (3, 1, 44100, 16, 0), plainData (8)), AudioFile::unsupported },
        { "integer of 40 bits", wavWith (wavFormat (1, 1, 44100, 40), plainData (10)), AudioFile::unsupported },
        { "AIFF exponent 32767 (infinite rate)", aiffWith (aiffCommonWithRate (1, 4, 16, 32767, 0), plainSound (8)), AudioFile::unsupported },
        { "AIFF exponent 32767 with mantissa (NaN)", aiffWith (aiffCommonWithRate (1, 4, 16, 32767, 1ull << 62), plainSound (8)),
          AudioFile::unsupported },
        { "AIFF finite rate beyond int", aiffWith (aiffCommonWithRate (1, 4, 16, 16383 + 40, 1ull << 63), plainSound (8)),
          AudioFile::unsupported },
        { "AIFF largest finite exponent", aiffWith (aiffCommonWithRate (1, 4, 16, 32766, ~0ull), plainSound (8)), AudioFile::unsupported },
        { "AIFF rate 0", aiffWith (aiffCommonWithRate (1, 4, 16, 0, 0), plainSound (8)), AudioFile::unsupported },
        { "AIFF rate 0.25", aiffWith (aiffCommonWithRate (1, 4, 16, 16381, 1ull << 63), plainSound (8)), AudioFile::unsupported },
        { "AIFF negative rate", aiffWith (aiffCommonWithRate (1, 4, 16, 0x8000 | 16398, mantissa44100), plainSound (8)),
          AudioFile::unsupported },
        { "AIFF 0xFFFFFFFF frames", aiffWith (aiffCommon (2, 0xFFFFFFFF, 16), plainSound (64)), AudioFile::chunkError },
        { "AIFF 65535 channels", aiffWith (aiffCommon (65535, 3, 32), plainSound (64)), AudioFile::chunkError },
        { "AIFF SSND offset 0xFFFFFFFF",
          aiffWith (aiffCommon (1, 4, 16), Bytes().chunk ("SSND", Bytes().u32be (0xFFFFFFFF).u32be (0).zeros (8), true)),
          AudioFile::chunkError },
        { "AIFF truncated samples", aiffWith (aiffCommon (1, 4, 16), plainSound (5)), AudioFile::chunkError },
        { "AIFF SSND size 0xFFFFFFFF before COMM",
          form ("AIFF", Bytes().chunkWithSize ("SSND", 0xFFFFFFFF, aiffSoundData (Bytes().zeros (8)), true)
                                .chunk ("COMM", aiffCommon (1, 4, 16), true)),
          AudioFile::chunkError },
        { "AIFC fl32 of 16 bits", aiffWith (aiffCommon (1, 4, 16, "fl32"), plainSound (8), "AIFC"), AudioFile::unsupported },
        { "AIFF of 48 bits", aiffWith (aiffCommon (1, 4, 48), plainSound (24)), AudioFile::unsupported },
        { "COMM cut short", form ("AIFF", Bytes().chunkWithSize ("COMM", 18, Bytes().u16be (1).u32be (4), true)), AudioFile::chunkError },
        { "three bytes", Bytes().u8 ('R').u8 ('I').u8 ('F'), AudioFile::notAudioFile },
        { "empty file", Bytes(), AudioFile::notAudioFile },
        { "RIFF alone", Bytes().text ("RIFF"), AudioFile::notAudioFile },
    };

    TemporaryFolder folder;
    const std::string path = folder / "hostile";
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.bytes.writeTo (path);
        // Both read modes must reject the header with the same code.
        for (bool headerOnly : { false, true })
        {
            AudioFile file;
            EXPECT_EQ (file.read (path.c_str(), 0, 20000, headerOnly), c.expected) << "headerOnly " << headerOnly;
            // A refused read leaves no channel buffer, so channelData gives null.
            EXPECT_EQ (file.channelData (0, false), nullptr);
        }
    }
}

// The ends of the accepted range are kept as they are, and AIFF rates round to the nearest integer
// with halves going up: exponent 16382 with the top mantissa bit is 0.5, which becomes 1, and
// 44100 plus the mantissa bit worth one half becomes 44101.
TEST (AudioFileHostileInput, RatesAtTheEdgesOfTheRangeAreKept)
{
    struct RateCase { const char* name; Bytes bytes; int32_t expectedRate; };
    const RateCase cases[] = {
        { "WAV 1 Hz", wavWith (wavFormat (1, 1, 1, 16), plainData (8)), 1 },
        { "WAV 2^24 Hz", wavWith (wavFormat (1, 1, 16777216, 16), plainData (8)), 16777216 },
        { "AIFF 0.5 Hz rounds to 1", aiffWith (aiffCommonWithRate (1, 4, 16, 16382, 1ull << 63), plainSound (8)), 1 },
        { "AIFF 44100.5 Hz rounds up", aiffWith (aiffCommonWithRate (1, 4, 16, 16398, (uint64_t (0xAC44) << 48) | (1ull << 47)), plainSound (8)),
          44101 },
    };

    TemporaryFolder folder;
    const std::string path = folder / "edge";
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.bytes.writeTo (path);
        AudioFile file;
        ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
        EXPECT_EQ (file.sampleRate(), c.expectedRate);
        // Each image holds 4 frames: plainData (8) is four 16-bit mono samples, and the AIFF COMM
        // declares 4.
        EXPECT_EQ (file.frameCount(), 4u);
    }
}

TEST (AudioFileHostileInput, ABufferThatStaysInUseEndsTheWaitWithAnError)
{
    TemporaryFolder folder;
    const std::string path = folder / "held.wav";
    wavWith (wavFormat (1, 1, 44100, 16), Bytes().chunk ("data", Bytes().u16le (0x4000), false)).writeTo (path);

    AudioFile file;
    ASSERT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::ok);
    // Passing true marks the buffer as held, so a later read must not replace it.
    const float* held = file.channelData (0, true);
    ASSERT_NE (held, nullptr);

    // The same thread holds the buffer, so an unbounded wait would never end.
    const auto start = std::chrono::steady_clock::now();
    // read waits at least inUseWaitMilliseconds for the holder to let go, then returns stillInUse.
    EXPECT_EQ (file.read (path.c_str(), 0, 0, false), AudioFile::stillInUse);
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (AudioFile::inUseWaitMilliseconds));
    // allocate, which would also replace the buffer, is refused with the same code.
    EXPECT_EQ (file.allocate (4, 1, 16, 44100, 0), AudioFile::stillInUse);

    // Nothing was replaced: the holder's samples and the ready state are intact.
    EXPECT_EQ (held[0], 0.5f);
    EXPECT_EQ (file.channelData (0, false), held);
    EXPECT_EQ (file.read (path.c_str(), 0, 0, true), AudioFile::ok);
}
