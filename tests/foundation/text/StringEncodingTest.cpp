/*
 * Tests String's static converters between UTF-8 bytes, UTF-16 units and zero-terminated 32-bit
 * code-point arrays, including lenient handling of malformed or truncated input. The converters
 * return heap arrays that the caller releases with std::free, so the helpers copy each result and
 * then free it. Code-point arrays end in a 0 terminator, which both the inputs and the expected
 * values carry. The last test runs several String operations on texts that end mid-sequence inside
 * exact-size heap blocks.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // Copies a zero-terminated UTF-16 result, then releases the array with std::free, since the
    // caller owns it.
    std::u16string takeUnits (char16_t* units)
    {
        std::u16string result (units);
        std::free (units);
        return result;
    }

    std::string takeBytes (char* bytes)
    {
        std::string result (bytes);
        std::free (bytes);
        return result;
    }

    // Appends the 0 terminator that the array functions expect.
    std::vector<int32_t> withTerminator (std::vector<int32_t> values)
    {
        values.push_back (0);
        return values;
    }
}

TEST (StringEncoding, DecodesUtf8Leniently)
{
    // A lead byte without continuations keeps only its payload bits: 0xE9 & 0x0F = 0x09 and 0xC3 &
    // 0x1F = 0x03. "\xF0\x9F" gives (0xF0 & 0x07) << 6 | (0x9F & 0x3F) = 0x1F before the sequence
    // breaks off.
    const struct { std::string bytes; std::vector<int32_t> codePoints; } cases[] = {
        { "", {} },
        { "abc", { 'a', 'b', 'c' } },
        { "\xC3\xA9", { 0xE9 } },
        { "\xE2\x82\xAC", { 0x20AC } },
        { "\xF0\x9F\x98\x80", { 0x1F600 } },
        { "\xC3\x41\x42", { 0x03, 0x41, 0x42 } },      // a cut-short sequence keeps the bytes after it
        { "\xE9\"", { 0x09, '"' } },
        { "\xF0\x9F/", { 0x1F, '/' } },
        { "\xC0\x80" "A", { 0, 'A' } },                // overlong zero is kept as 0
        { "\xE0\x80\x80", { 0 } },
        { "\xED\xA0\x80", { 0xD800 } },                // surrogates pass unchecked
        { "\xF7\xBF\xBF\xBF", { 0x1FFFFF } },
        { "\x80", { 0x80 } },                          // stray continuation byte as Latin-1
        { "\x41\xF8\x80\x80\x80\x80\x42", { 0x41, 0, 0x80 } },
        { "\x41\xE9", { 0x41, 0x09 } },                // ends inside a sequence
        { "\xF0\x9F", { 0x1F } },
        { "\xE9", { 0x09 } },
    };

    for (const auto& c : cases)
    {
        auto text = exactHeapText (c.bytes);
        // One more value than expected is read, so the terminator is checked too.
        EXPECT_EQ (takeCodePoints (String::decodeUTF8 (text.get()), c.codePoints.size() + 1), withTerminator (c.codePoints))
            << c.bytes;
    }
}

TEST (StringEncoding, EncodesUtf8)
{
    // -63 has the low byte 0xC1 in two's complement, and its low seven bits, 0x41, encode "A".
    const struct { std::vector<int32_t> codePoints; std::string bytes; } cases[] = {
        { { 'a', 'b' }, "ab" },
        { { 0xE9 }, "\xC3\xA9" },
        { { 0x7FF }, "\xDF\xBF" },
        { { 0x20AC }, "\xE2\x82\xAC" },
        { { 0xD800 }, "\xED\xA0\x80" },
        { { 0x1F600 }, "\xF0\x9F\x98\x80" },
        { { 0x10FFFF }, "\xF4\x8F\xBF\xBF" },
        { { -63 }, "A" },                              // negative values keep their low seven bits
        { { 0x110000, 'a' }, "\xEF\xBF\xBD" "a" },     // no UTF-8 form: the replacement character
        { { 0x1FFFFF }, "\xEF\xBF\xBD" },
        { { 'A', 0, 'B' }, "A" },                      // a zero ends the text
    };

    for (const auto& c : cases)
    {
        auto codePoints = withTerminator (c.codePoints);
        EXPECT_EQ (takeBytes (String::encodeUTF8 (codePoints.data())), c.bytes);
    }
}

TEST (StringEncoding, EmptyTextGivesTerminatorOnlyAndTwoZeroBytes)
{
    EXPECT_EQ (takeCodePoints (String::decodeUTF8 (""), 1), std::vector<int32_t> { 0 });

    const int32_t none[] = { 0 };
    char* bytes = String::encodeUTF8 (none);
    // The empty array encodes to two zero bytes, not one.
    EXPECT_EQ (bytes[0], 0);
    EXPECT_EQ (bytes[1], 0);
    std::free (bytes);
}

TEST (StringEncoding, DecodingAndEncodingAgainKeepsOnlyWhatPrecedesAZero)
{
    // The F8 lead decodes to a 0 code point, as in the lenient-decoding cases, so the String keeps
    // only the "A" that precedes it.
    const String text ("\x41\xF8\x80\x80\x80\x80\x42");
    EXPECT_EQ (bytesOf (text), "A");
    EXPECT_EQ (text.length(), 1);
}

TEST (StringEncoding, EncodesOneCodePoint)
{
    // With true the terminator is included, so four bytes are compared; with false only the two
    // encoded bytes are checked.
    char* withNul = String::encodeCodePoint (0x20AC, true);
    EXPECT_EQ (std::memcmp (withNul, "\xE2\x82\xAC", 4), 0);
    std::free (withNul);

    char* withoutNul = String::encodeCodePoint (0xE9, false);
    EXPECT_EQ (std::memcmp (withoutNul, "\xC3\xA9", 2), 0);
    std::free (withoutNul);

    // Above U+10FFFF there is no encoding, and nullptr comes back instead of an array.
    EXPECT_EQ (String::encodeCodePoint (0x110000, true), nullptr);
}

TEST (StringEncoding, EncodesUtf16)
{
    // For 0x110000 the offset 0x100000 gives a high unit of 0xD800 + 0x400 = 0xDC00 and a low unit
    // of 0xDC00 + 0 = 0xDC00.
    const struct { std::vector<int32_t> codePoints; std::u16string units; } cases[] = {
        { { 'a', 0xE9 }, u"a\u00E9" },
        { { 0x1F600 }, { 0xD83D, 0xDE00 } },
        { { 0xFFFF }, { 0xFFFF } },
        { { 0x10FFFF }, { 0xDBFF, 0xDFFF } },
        { { 0x110000 }, { 0xDC00, 0xDC00 } },          // unchecked: the high unit lies above 0xDBFF
    };

    for (const auto& c : cases)
    {
        auto codePoints = withTerminator (c.codePoints);
        EXPECT_EQ (takeUnits (String::encodeUTF16 (codePoints.data())), c.units);
    }
}

TEST (StringEncoding, DecodesUtf16)
{
    const struct { std::u16string units; int64_t start; std::string bytes; } cases[] = {
        { { 0xD83D, 0xDE00 }, 0, "\xF0\x9F\x98\x80" },
        { u"abc", 1, "bc" },
        { u"abc", 3, "" },
        { u"abc", 7, "" },
        { u"abc", -2, "abc" },
        { { 0xD800, 'A' }, 0, "\xED\xA0\x80" "A" },     // an unpaired high surrogate keeps the next unit
        { { 0xD83D, 0xD83D, 0xDE00 }, 0, "\xED\xA0\xBD\xF0\x9F\x98\x80" },
        { { 0xD83D }, 0, "\xED\xA0\xBD" },              // the terminator is never the low half
        { { 0xDC00, 'b' }, 0, "\xED\xB0\x80" "b" },     // a lone low surrogate stands for itself
    };

    for (const auto& c : cases)
    {
        // make_unique value-initialises the array, so the extra unit is the 0 terminator.
        auto units = std::make_unique<char16_t[]> (c.units.size() + 1);
        std::copy (c.units.begin(), c.units.end(), units.get());

        // The start index is clamped: a negative start reads from 0, and a start at or past the
        // end gives an empty text.
        Utf8Buffer* buffer = String::decodeUTF16 (units.get(), c.start);
        // The new buffer has a reference count of 0 until the String below wraps it.
        EXPECT_EQ (buffer->getReferenceCount(), 0);
        EXPECT_EQ (String (buffer).toStdString(), c.bytes);
    }
}

TEST (StringEncoding, RoundTripsAnEmojiThroughAllThreeForms)
{
    const String smile ("\xF0\x9F\x98\x80");
    EXPECT_EQ (smile.length(), 1);
    EXPECT_EQ (smile.getCharAt (0), 0x1F600);

    // toUTF16 splits the single code point into a surrogate pair, and a String built back from
    // those units compares equal to the original.
    const std::u16string units = takeUnits (String::toUTF16 (smile));
    EXPECT_EQ (units, (std::u16string { 0xD83D, 0xDE00 }));
    EXPECT_EQ (String (units.c_str()), smile);
}

TEST (StringEncoding, NullStringGivesEmptyArrays)
{
    // A null String gives arrays holding only the terminator rather than nullptr.
    EXPECT_EQ (takeCodePoints (String::toCodePoints (String()), 1), std::vector<int32_t> { 0 });
    EXPECT_EQ (takeUnits (String::toUTF16 (String())), u"");
    EXPECT_EQ (takeCodePoints (String::toCodePoints (String ("a\xC3\xA9")), 3), (std::vector<int32_t> { 'a', 0xE9, 0 }));
}

TEST (StringEncoding, TextsEndingInsideASequenceAreNeverReadPastTheirEnd)
{
    for (const std::string bytes : { "\xE9", "name\xE9", "\xF0\x9F", "\xC3", "\xFC\x80" })
    {
        auto raw = exactHeapText (bytes);
        const String kept = String::fromBytes (raw.get(), raw.get() + bytes.size());
        const String decoded (raw.get());

        // Both buffers are heap blocks that end at the terminator, so any over-read is reported.
        for (const String& text : { kept, decoded })
        {
            EXPECT_EQ (text.countCodePoints(), text.length());
            // Reading at the length returns 0.
            EXPECT_EQ (text.getCharAt (text.length()), 0);
            // A start two past the end must act like the end.
            EXPECT_EQ (text.compareFrom (String (""), text.length() + 2), 0);
            std::free (String::toUTF16 (text));
            // A count of 9, beyond every text here, must still produce a String.
            EXPECT_FALSE (String (text.toCString(), 0, 9).isNull());
            EXPECT_FALSE (String::concatenate (text, text).isNull());
        }
    }
}
