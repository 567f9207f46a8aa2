/*
 * Exercises the zlib-format compression and decompression streams. Bytes go through a
 * ZipCompressionOutputStream into an in-memory or file destination, then come back through a
 * ZipDecompressionInputStream, and the results are checked against zlib's own uncompress and
 * against fixture files. The helpers compressed, readAll and zlibInflate move the data in
 * fixed-size pieces, so piece boundaries rarely line up with the compressor's internal blocks.
 * Other tests cover seeking and rewinding, the positions the streams report, the status after a
 * refused level or a failing destination, and how damaged or truncated input ends a read.
 */
#include "foundation/files/FileInputStream.h"
#include "foundation/files/FileOutputStream.h"
#include "foundation/zip/ZipCompressionOutputStream.h"
#include "foundation/zip/ZipDecompressionInputStream.h"

#include "ZipTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{
    // Writes plain in pieces of pieceSize bytes and then flushes. The last piece may be shorter:
    // 10 bytes in pieces of 4 go as 4, 4 and 2. A later test shows that flush ends the compressed
    // data.
    std::vector<uint8_t> compressed (const std::vector<uint8_t>& plain, int level, size_t pieceSize = 1000)
    {
        auto output = std::make_unique<MemoryOutput>();
        // bytes keeps a raw view of the destination, because ownership moves into the stream on
        // the next step.
        MemoryOutput* bytes = output.get();
        std::vector<uint8_t> result;
        {
            ZipCompressionOutputStream stream (std::move (output), level);
            for (size_t at = 0; at < plain.size(); at += pieceSize)
                EXPECT_TRUE (stream.write (plain.data() + at, static_cast<int64_t> (std::min (pieceSize, plain.size() - at))));
            stream.flush();
            // Copied while the stream still lives: the stream owns the MemoryOutput that bytes
            // points into, and destroying it at the closing brace leaves that pointer dangling.
            result = bytes->bytes;
        }
        return result;
    }

    // Reads until read returns zero or a negative count, so an error ends the collection the same
    // way the end of data does. Only the first got bytes of each piece are kept.
    std::vector<uint8_t> readAll (InputStream& input, int64_t pieceSize)
    {
        std::vector<uint8_t> result;
        std::vector<uint8_t> piece (static_cast<size_t> (pieceSize));
        for (;;)
        {
            const int64_t got = input.read (piece.data(), pieceSize);
            if (got <= 0)
                return result;
            result.insert (result.end(), piece.begin(), piece.begin() + got);
        }
    }

    std::vector<uint8_t> zlibInflate (const std::vector<uint8_t>& data, size_t expectedSize)
    {
        // The 16 spare bytes let output slightly longer than expected come back whole and fail the
        // comparison, rather than stop in a buffer error.
        std::vector<uint8_t> plain (expectedSize + 16);
        uLongf length = plain.size();
        EXPECT_EQ (::uncompress (plain.data(), &length, data.data(), data.size()), Z_OK);
        // uncompress sets length to the number of bytes it produced, so the vector shrinks to
        // exactly the inflated data.
        plain.resize (length);
        return plain;
    }
}

TEST (CompressionStreams, MegabyteRoundTripWithRewindAndSkip)
{
    const auto plain = sampleBytes (1 << 20);
    // A piece size of 4099 does not divide the megabyte, so the last write is a short one.
    const auto packed = compressed (plain, 6, 4099);
    // Requires sampleBytes to be compressible: level 6 must at least halve it.
    EXPECT_LT (packed.size(), plain.size() / 2);

    ZipDecompressionInputStream input (std::make_unique<MemoryInput> (packed));
    // The decompressed length is not known ahead: it is -1 before reading and still -1 after the
    // end is reached.
    EXPECT_EQ (input.getTotalLength(), -1);

    EXPECT_EQ (readAll (input, 7777), plain);
    EXPECT_EQ (input.getPosition(), static_cast<int64_t> (plain.size()));
    uint8_t extra[16];
    // Past the end, read returns 0 and marks the stream exhausted.
    EXPECT_EQ (input.read (extra, sizeof (extra)), 0);
    EXPECT_TRUE (input.isExhausted());
    EXPECT_EQ (input.getTotalLength(), -1);

    // Rewinding to 0 clears the exhausted state, so the whole data can be read again with a
    // different piece size.
    ASSERT_TRUE (input.setPosition (0));
    EXPECT_FALSE (input.isExhausted());
    EXPECT_EQ (readAll (input, 65536), plain);

    ASSERT_TRUE (input.setPosition (0));
    // Moving forward to 500000 is accepted even though the data is compressed. The read that
    // follows shows the position lands on the right plain byte.
    ASSERT_TRUE (input.setPosition (500000));
    EXPECT_EQ (input.getPosition(), 500000);
    uint8_t piece[100];
    ASSERT_EQ (input.read (piece, sizeof (piece)), 100);
    EXPECT_TRUE (std::equal (piece, piece + 100, plain.begin() + 500000));
}

TEST (CompressionStreams, RoundTripThroughFiles)
{
    const TemporaryFolder folder;
    const auto plain = sampleBytes (1 << 20);
    const String path ((folder / "data.z").c_str());

    {
        // The output stream's scope closes before the file is read, so everything written has left
        // the stream first. Level 9 is the highest zlib level.
        ZipCompressionOutputStream output (std::make_unique<FileOutputStream> (path, 16384), 9);
        EXPECT_TRUE (output.write (plain.data(), static_cast<int64_t> (plain.size())));
        output.flush();
        EXPECT_TRUE (output.getStatus().success);
    }
    // The file's bytes are checked with zlib directly, not only with this library's reader.
    EXPECT_EQ (zlibInflate (readFileBytes (folder / "data.z"), plain.size()), plain);

    ZipDecompressionInputStream input (std::make_unique<FileInputStream> (path));
    EXPECT_EQ (readAll (input, 32768), plain);
    // Rewinding also works when the compressed bytes come from a file.
    ASSERT_TRUE (input.setPosition (0));
    EXPECT_EQ (readAll (input, 1000), plain);
}

TEST (CompressionStreams, OutputIsTheZlibFormatOfItsLevel)
{
    const auto plain = sampleBytes (50000);
    // Each level must produce a zlib header whose second byte reflects that level, while the first
    // byte is the same for all three.
    const struct { int level; uint8_t second; } cases[] = {
        { 1, 0x01 }, { 6, 0x9C }, { 9, 0xDA },    // window 15 gives 0x78 in the first byte
    };

    for (const auto& c : cases)
    {
        const auto packed = compressed (plain, c.level);
        // At least 6 bytes are needed: two header bytes plus the 4-byte checksum that ends zlib
        // data.
        ASSERT_GE (packed.size(), 6u);
        EXPECT_EQ (packed[0], 0x78) << c.level;
        EXPECT_EQ (packed[1], c.second) << c.level;
        EXPECT_EQ (zlibInflate (packed, plain.size()), plain) << c.level;
    }
}

TEST (CompressionStreams, AgreesWithPythonsZlib)
{
    const auto plain = readFileBytes (fixturePath ("plain.txt"));
    ASSERT_FALSE (plain.empty());

    // Byte-for-byte equality with the fixture files shows the output matches zlib's deflate at the
    // same level, even though it was fed in 3000-byte pieces.
    for (const int level : { 1, 9 })
    {
        const auto fromPython = readFileBytes (fixturePath ("plain.txt.level" + std::to_string (level) + ".zlib"));
        EXPECT_EQ (compressed (plain, level, 3000), fromPython) << level;

        ZipDecompressionInputStream input (std::make_unique<MemoryInput> (fromPython));
        EXPECT_EQ (readAll (input, 4096), plain) << level;
    }
}

TEST (CompressionStreams, CompressedPositionComesFromTheDestinationAndCannotMove)
{
    auto output = std::make_unique<MemoryOutput>();
    MemoryOutput* bytes = output.get();
    ZipCompressionOutputStream stream (std::move (output), 9);

    const auto plain = sampleBytes (200000);
    EXPECT_TRUE (stream.write (plain.data(), static_cast<int64_t> (plain.size())));
    // While the stream is open, getPosition reports how many compressed bytes the destination has
    // received, not how many plain bytes were written.
    EXPECT_EQ (stream.getPosition(), static_cast<int64_t> (bytes->bytes.size()));
    EXPECT_FALSE (stream.setPosition (0));
    // A zero-length write succeeds and changes nothing.
    EXPECT_TRUE (stream.write (plain.data(), 0));

    stream.flush();
    EXPECT_EQ (stream.getPosition(), static_cast<int64_t> (bytes->bytes.size()));
    // flush both finishes the compressed data and flushes the destination exactly once.
    EXPECT_EQ (bytes->numFlushes, 1);
    EXPECT_FALSE (stream.write (plain.data(), 10));   // the compressed data has ended
}

TEST (CompressionStreams, RefusedLevelLeavesTheInitialisationFailure)
{
    auto output = std::make_unique<MemoryOutput>();
    MemoryOutput* bytes = output.get();
    // 42 is outside zlib's level range, so setting up deflate fails in the constructor.
    ZipCompressionOutputStream stream (std::move (output), 42);

    EXPECT_FALSE (stream.getStatus().success);
    EXPECT_EQ (stream.getStatus().message.toStdString(), "Unable to initialize deflate stream");
    // After that failure, writes are refused and flush puts no bytes in the destination.
    EXPECT_FALSE (stream.write ("abc", 3));
    stream.flush();
    EXPECT_TRUE (bytes->bytes.empty());
}

TEST (CompressionStreams, DestinationFailureWhileFinishingShowsInTheStatus)
{
    // With room for only two bytes, the write succeeds and the failure surfaces only when flush
    // drains the compressor. The status then carries the destination's error message.
    ZipCompressionOutputStream stream (std::make_unique<MemoryOutput> (2), 9);
    EXPECT_TRUE (stream.write ("short text", 10));    // only the header leaves the compressor
    stream.flush();
    EXPECT_FALSE (stream.getStatus().success);
    EXPECT_EQ (stream.getStatus().message.toStdString(), "No space left on device");
}

TEST (CompressionStreams, DestinationFailureWhileWritingFailsTheWrite)
{
    // Level 0 stores instead of compressing, so the data reaches the one-byte destination during
    // the write, and the write itself fails.
    ZipCompressionOutputStream stream (std::make_unique<MemoryOutput> (1), 0);
    const auto plain = sampleBytes (100000);
    EXPECT_FALSE (stream.write (plain.data(), static_cast<int64_t> (plain.size())));
}

TEST (CompressionStreams, DamagedDataEndsTheStreamWithWhatCameBeforeAndSaysSo)
{
    const auto plain = sampleBytes (300000);
    const auto packed = compressed (plain, 6);

    ZipDecompressionInputStream good (std::make_unique<MemoryInput> (packed));
    EXPECT_EQ (readAll (good, 10000), plain);
    EXPECT_TRUE (good.isExhausted());
    // A clean stream, once exhausted, reports success with the message OK.
    EXPECT_TRUE (good.getStatus().success);
    EXPECT_EQ (good.getStatus().message.toStdString(), "OK");

    // Cutting the compressed data in half still yields a correct prefix of the plain data before
    // the stream ends.
    std::vector<uint8_t> half (packed.begin(), packed.begin() + static_cast<long> (packed.size() / 2));
    ZipDecompressionInputStream truncated (std::make_unique<MemoryInput> (half));
    const auto partial = readAll (truncated, 10000);
    EXPECT_TRUE (truncated.isExhausted());
    EXPECT_GT (partial.size(), 0u);
    EXPECT_LT (partial.size(), plain.size());
    EXPECT_TRUE (std::equal (partial.begin(), partial.end(), plain.begin()));
    EXPECT_EQ (truncated.getStatus().message.toStdString(), "Compressed data ends early");

    std::vector<uint8_t> wrongChecksum = packed;
    // Flipping one bit of the final byte damages the checksum at the end of the zlib data and
    // leaves the compressed blocks intact.
    wrongChecksum.back() ^= 0x01;
    // Dropping the 4 checksum bytes reads as data that ends early, not as damage.
    std::vector<uint8_t> noChecksum (packed.begin(), packed.end() - 4);
    // Skipping the 2-byte zlib header leaves raw deflate data, which is refused as damaged.
    std::vector<uint8_t> rawDeflate (packed.begin() + 2, packed.end());

    // Each case must leave the stream exhausted with a failed status. Only input that stops short
    // reports that it ends early, and empty input counts as stopping short.
    const struct { const char* what; std::vector<uint8_t> bytes; const char* message; } damaged[] = {
        { "wrong checksum", wrongChecksum, "Compressed data is damaged" },
        { "no checksum", noChecksum, "Compressed data ends early" },
        { "foreign framing", rawDeflate, "Compressed data is damaged" },
        { "garbage", std::vector<uint8_t> (1000, 0x55), "Compressed data is damaged" },
        { "nothing", std::vector<uint8_t>(), "Compressed data ends early" },
    };

    for (const auto& c : damaged)
    {
        ZipDecompressionInputStream input (std::make_unique<MemoryInput> (c.bytes));
        // The bytes read are discarded; only the state after reaching the end matters.
        readAll (input, 10000);
        EXPECT_TRUE (input.isExhausted()) << c.what;
        EXPECT_FALSE (input.getStatus().success) << c.what;
        EXPECT_EQ (input.getStatus().message.toStdString(), c.message) << c.what;
    }
}

TEST (CompressionStreams, RewindReturnsToWhereTheCompressedDataBegan)
{
    const auto plain = sampleBytes (5000);
    // Four unrelated bytes come before the compressed data, so the compressed data does not start
    // at the source's position 0.
    auto withPrefix = std::vector<uint8_t> { 'H', 'E', 'A', 'D' };
    const auto packed = compressed (plain, 9);
    withPrefix.insert (withPrefix.end(), packed.begin(), packed.end());

    auto source = std::make_unique<MemoryInput> (withPrefix);
    uint8_t head[4];
    // Reading the prefix first leaves the source at position 4 when the decompressor takes it
    // over.
    ASSERT_EQ (source->read (head, 4), 4);

    ZipDecompressionInputStream input (std::move (source));
    EXPECT_EQ (readAll (input, 999), plain);
    // setPosition(10) returns the source to where it stood at construction, not to 0, and then
    // skips 10 plain bytes, as the correct tail read afterwards shows.
    ASSERT_TRUE (input.setPosition (10));
    EXPECT_EQ (readAll (input, 999), std::vector<uint8_t> (plain.begin() + 10, plain.end()));
}

TEST (CompressionStreams, RewindFailsWhenTheSourceCannotSeek)
{
    const auto plain = sampleBytes (5000);
    // Built with false, the source lets the first read through, but the rewind that follows fails.
    ZipDecompressionInputStream input (std::make_unique<MemoryInput> (compressed (plain, 9), false));

    uint8_t piece[100];
    ASSERT_EQ (input.read (piece, sizeof (piece)), 100);
    EXPECT_FALSE (input.setPosition (0));
}
