/*
 * Tests OutputStream's writers by running each one on a fresh RecordingOutputStream and comparing
 * hex dumps of the captured bytes. The tests cover line-end conversion in text, UTF-16 with a byte
 * order mark, little-endian binary values, what operator<< formats, stopping at the first failed
 * write, and the status the stream carries.
 */
#include "FilesSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    std::vector<uint8_t> bytesOf (std::initializer_list<int> values)
    {
        return std::vector<uint8_t> (values.begin(), values.end());
    }

    // Each call writes into a new stream, so no dump carries bytes from an earlier case.
    std::vector<uint8_t> written (const std::function<void (OutputStream&)>& writing)
    {
        RecordingOutputStream stream;
        writing (stream);
        return stream.bytes;
    }

    struct Dump
    {
        const char* what;
        std::function<void (OutputStream&)> writing;
        std::vector<uint8_t> expected;
    };

    void expectDumps (const std::vector<Dump>& dumps)
    {
        // Hex strings are compared instead of raw vectors, so a failure shows readable bytes.
        for (const auto& dump : dumps)
            EXPECT_EQ (hexBytes (written (dump.writing)), hexBytes (dump.expected)) << dump.what;
    }
}

TEST (OutputStream, TextGetsCarriageReturnBeforeEveryBareLineFeed)
{
    expectDumps ({
        { "a LF b",      [] (OutputStream& s) { s.writeString ("a\nb"); },      bytesOf ({ 0x61, 0x0D, 0x0A, 0x62 }) },
        { "a CR LF b",   [] (OutputStream& s) { s.writeString ("a\r\nb"); },    bytesOf ({ 0x61, 0x0D, 0x0A, 0x62 }) },
        { "a CR b",      [] (OutputStream& s) { s.writeString ("a\rb"); },      bytesOf ({ 0x61, 0x0D, 0x62 }) },
        { "LF LF",       [] (OutputStream& s) { s.writeString ("\n\n"); },      bytesOf ({ 0x0D, 0x0A, 0x0D, 0x0A }) },
        { "empty",       [] (OutputStream& s) { s.writeString (""); },          bytesOf ({}) },
        { "null",        [] (OutputStream& s) { s.writeString (String()); },    bytesOf ({}) },
        { "C text",      [] (OutputStream& s) { s.writeCString ("a\nb"); },     bytesOf ({ 0x61, 0x0A, 0x62 }) },
    });
}

TEST (OutputStream, Utf8TextIsWrittenInRunsBetweenLineEnds)
{
    RecordingOutputStream stream;
    EXPECT_TRUE (stream.writeString ("one\ntwo\r\nthree"));
    // Only the bare LF breaks the text into runs. The CR LF already in the text passes along
    // inside the last run.
    EXPECT_EQ (stream.numWrites, 3);    // "one", CR LF, "two\r\nthree"

    RecordingOutputStream empty;
    EXPECT_TRUE (empty.writeString (""));
    // Empty text makes no write call at all.
    EXPECT_EQ (empty.numWrites, 0);
}

TEST (OutputStream, Utf16TextWithByteOrderMark)
{
    expectDumps ({
        { "A LF",     [] (OutputStream& s) { s.writeText ("A\n", true, true); },          bytesOf ({ 0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00 }) },
        { "CR LF",    [] (OutputStream& s) { s.writeText ("\r\n", true, false); },        bytesOf ({ 0x0D, 0x00, 0x0A, 0x00 }) },
        { "U+00E9",   [] (OutputStream& s) { s.writeText ("\xC3\xA9", true, false); },    bytesOf ({ 0xE9, 0x00 }) },
        { "U+1F600",  [] (OutputStream& s) { s.writeText ("\xF0\x9F\x98\x80", true, false); }, bytesOf ({ 0x3D, 0xD8, 0x00, 0xDE }) },
    });
}

TEST (OutputStream, BinaryValuesInLittleEndianOrder)
{
    expectDumps ({
        { "int 1",        [] (OutputStream& s) { s.writeInt (1); },                bytesOf ({ 0x01, 0x00, 0x00, 0x00 }) },
        { "short -2",     [] (OutputStream& s) { s.writeShort (-2); },             bytesOf ({ 0xFE, 0xFF }) },
        { "double 1",     [] (OutputStream& s) { s.writeDouble (1.0); },           bytesOf ({ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }) },
        { "float 1",      [] (OutputStream& s) { s.writeFloat (1.0f); },           bytesOf ({ 0, 0, 0x80, 0x3F }) },
        { "bool true",    [] (OutputStream& s) { s.writeBool (true); },            bytesOf ({ 0x01 }) },
        { "uint16",       [] (OutputStream& s) { s.writeUnsignedShort (0x1234); }, bytesOf ({ 0x34, 0x12 }) },
        { "uint32",       [] (OutputStream& s) { s.writeUnsignedInt (0x12345678u); }, bytesOf ({ 0x78, 0x56, 0x34, 0x12 }) },
        { "int64 -1",     [] (OutputStream& s) { s.writeInt64 (-1); },             bytesOf ({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) },
        { "uint64",       [] (OutputStream& s) { s.writeUnsignedInt64 (0x0102030405060708ull); }, bytesOf ({ 8, 7, 6, 5, 4, 3, 2, 1 }) },
        { "char",         [] (OutputStream& s) { s.writeChar ('\n'); },            bytesOf ({ 0x0A }) },
        { "uint8",        [] (OutputStream& s) { s.writeUnsignedChar (0xE9); },    bytesOf ({ 0xE9 }) },
        { "wide char",    [] (OutputStream& s) { s.writeWideChar (L'A'); },        bytesOf ({ 0x41, 0, 0, 0 }) },
    });
}

TEST (OutputStream, TextWritersFormatTheirValues)
{
    const auto text = [] (const std::function<void (OutputStream&)>& writing)
    {
        const auto bytes = written (writing);
        return std::string (bytes.begin(), bytes.end());
    };

    EXPECT_EQ (text ([] (OutputStream& s) { s << true << false; }), "truefalse");
    EXPECT_EQ (text ([] (OutputStream& s) { s << int16_t (-3) << ' ' << uint16_t (65535); }), "-3 65535");
    EXPECT_EQ (text ([] (OutputStream& s) { s << int32_t (-7) << ' ' << uint32_t (4000000000u); }), "-7 4000000000");
    EXPECT_EQ (text ([] (OutputStream& s) { s << int64_t (-9000000000) << ' ' << uint64_t (18000000000000000000ull); }),
               "-9000000000 18000000000000000000");
    // Zero prints as "0". Other floating values print with six decimals, and 1e7 prints in
    // exponent form.
    EXPECT_EQ (text ([] (OutputStream& s) { s << 0.0 << ' ' << 2.5 << ' ' << 0.5f << ' ' << 1e7; }), "0 2.500000 0.500000 1.000000e+07");
    // A wide character goes out as its number, so L'A' gives "65".
    EXPECT_EQ (text ([] (OutputStream& s) { s << L'A'; }), "65");
    // Text sent through << gets the same CR LF conversion as writeString.
    EXPECT_EQ (text ([] (OutputStream& s) { s << "x\ny" << String ("z"); }), "x\r\nyz");
    EXPECT_EQ (text ([] (OutputStream& s) { s << static_cast<const char*> (nullptr); }), "");

    // A char sent through << is treated as text, so '\n' becomes CR LF.
    EXPECT_EQ (hexBytes (written ([] (OutputStream& s) { s << '\n'; })), "0D 0A");
    // The byte 0xE9 is written as the two UTF-8 bytes C3 A9, whether it arrives as a char or as a
    // uint8_t.
    EXPECT_EQ (hexBytes (written ([] (OutputStream& s) { s << static_cast<char> (0xE9); })), "C3 A9");
    EXPECT_EQ (hexBytes (written ([] (OutputStream& s) { s << uint8_t (0xE9); })), "C3 A9");
}

TEST (OutputStream, FirstFailedWriteEndsTheText)
{
    // Write 1 stores "a" and write 2, the CR LF, fails. The text stops there, so "b" is never
    // attempted.
    RecordingOutputStream utf8 (2);
    EXPECT_FALSE (utf8.writeString ("a\nb"));
    EXPECT_EQ (hexBytes (utf8.bytes), "61");
    EXPECT_EQ (utf8.numWrites, 2);

    RecordingOutputStream utf16 (2);
    EXPECT_FALSE (utf16.writeText ("ab", true, false));
    // The second write fails, so only the two bytes of the first character remain.
    EXPECT_EQ (hexBytes (utf16.bytes), "61 00");

    // With every write failing, both writeInt and writeCString report false.
    RecordingOutputStream binary (1);
    EXPECT_FALSE (binary.writeInt (5));
    EXPECT_FALSE (binary.writeCString ("x"));
}

TEST (OutputStream, StatusStartsOkAndIsAssigned)
{
    RecordingOutputStream stream;
    EXPECT_TRUE (stream.getStatus().success);
    EXPECT_EQ (stream.getStatus().message, "OK");

    const Result failure (false, "Disk gone");
    stream.setStatus (failure);
    EXPECT_FALSE (stream.getStatus().success);
    // setStatus keeps the very message buffer it was given.
    EXPECT_TRUE (stream.getStatus().message.sharesBufferWith (failure.message));

    // Setting the stream's own status onto itself keeps the message intact.
    stream.setStatus (stream.getStatus());
    EXPECT_EQ (stream.getStatus().message, "Disk gone");
}
