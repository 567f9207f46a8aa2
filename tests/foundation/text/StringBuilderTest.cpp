/*
 * Exercises StringBuilder, a growable text buffer whose capacity starts at 128, through appends
 * and prepends of texts, characters, runs and formatted numbers, as well as clearing and in-place
 * case mapping. Each test builds a fresh builder, then checks getCapacity and getLength and reads
 * the text back through toString and bytesOf. The expectations therefore pin down both the growth
 * arithmetic, where each step doubles the capacity and subtracts one, and the exact bytes.
 */
#include "foundation/text/StringBuilder.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST (StringBuilder, StartsEmptyIn128Bytes)
{
    const StringBuilder builder;

    EXPECT_EQ (builder.getCapacity(), 128);
    EXPECT_EQ (builder.getLength(), 0);
    // An empty builder still yields a non-null String, unlike a default-constructed String, which
    // other tests treat as null.
    EXPECT_FALSE (builder.toString().isNull());
    EXPECT_EQ (bytesOf (builder.toString()), "");
}

TEST (StringBuilder, GrowsTo2CapacityMinus1AndDoublesUntilThePieceFits)
{
    StringBuilder builder;

    // The capacity must stay above the length. 127 bytes fit in 128, but the 128th byte forces
    // growth to 2 * 128 - 1 = 255.
    builder.append ('x', 127);
    EXPECT_EQ (builder.getCapacity(), 128);

    builder.append ('x');
    EXPECT_EQ (builder.getCapacity(), 255);

    // A length of 255 no longer fits in 255, so the capacity doubles again to 2 * 255 - 1 = 509.
    builder.append ('x', 127);
    EXPECT_EQ (builder.getCapacity(), 509);
    EXPECT_EQ (builder.getLength(), 255);

    StringBuilder atOnce;
    // One 300-byte piece grows the capacity from 128 to 255, which is still not above 300, and
    // then to 509, all within a single call.
    atOnce.append (std::string (300, 'y'));
    EXPECT_EQ (atOnce.getCapacity(), 509);
    EXPECT_EQ (atOnce.getLength(), 300);
    EXPECT_EQ (bytesOf (atOnce.toString()), std::string (300, 'y'));

    StringBuilder reserved;
    // ensureCapacity follows the same rule as the appends. Asking for 127 keeps 128, asking for
    // 128 grows to 255, and asking for 1000 steps through 509 to 1017.
    reserved.ensureCapacity (127);
    EXPECT_EQ (reserved.getCapacity(), 128);
    reserved.ensureCapacity (128);
    EXPECT_EQ (reserved.getCapacity(), 255);
    reserved.ensureCapacity (1000);
    EXPECT_EQ (reserved.getCapacity(), 1017);
}

TEST (StringBuilder, ClearGoesBackTo128ZeroBytes)
{
    StringBuilder builder;
    builder.append (std::string (300, 'y'));
    // clear drops the grown buffer as well as the length, so the capacity returns to 128.
    builder.clear();

    EXPECT_EQ (builder.getCapacity(), 128);
    EXPECT_EQ (builder.getLength(), 0);

    builder.append ("ab");
    EXPECT_EQ (bytesOf (builder.toString()), "ab");
}

TEST (StringBuilder, TextsFromAnOffsetAtEitherEnd)
{
    StringBuilder builder;

    // The number is a start offset into the source. 1 skips "a", and an offset equal to the length
    // (3) appends nothing.
    builder.append ("abc", 1);
    EXPECT_EQ (bytesOf (builder.toString()), "bc");

    builder.append ("abc", 3);
    EXPECT_EQ (builder.getLength(), 2);

    builder.clear();
    builder.append (String ("abc")).prepend (String ("x"));
    EXPECT_EQ (bytesOf (builder.toString()), "xabc");

    builder.prependSpaces (2);
    EXPECT_EQ (bytesOf (builder.toString()), "  xabc");

    // Null Strings add nothing at either end, and the std::string offset 1 keeps only the "e" of
    // "de".
    builder.append (String()).prepend (String()).append (std::string ("de"), 1).prepend (std::string ("<"));
    EXPECT_EQ (bytesOf (builder.toString()), "<  xabce");

    builder.prepend ('-', 2).append ('!');
    EXPECT_EQ (bytesOf (builder.toString()), "--<  xabce!");
}

TEST (StringBuilder, PrependingPastTheCapacityKeepsTheText)
{
    StringBuilder builder;
    builder.append (std::string (120, 'a'));
    // 140 bytes exceed 128, so the prepend grows the capacity to 255. The existing 120 bytes must
    // also move behind the new 20.
    builder.prepend (std::string (20, 'b'));

    EXPECT_EQ (builder.getCapacity(), 255);
    EXPECT_EQ (bytesOf (builder.toString()), std::string (20, 'b') + std::string (120, 'a'));
}

TEST (StringBuilder, NumbersAndBooleans)
{
    const struct { const char* name; void (*add) (StringBuilder&); const char* expected; } cases[] = {
        { "true", [] (StringBuilder& b) { b.append (true); }, "true" },
        { "false", [] (StringBuilder& b) { b.append (false); }, "false" },
        { "zero", [] (StringBuilder& b) { b.append (0.0, "%f"); }, "0" },
        { "half", [] (StringBuilder& b) { b.append (0.5, "%f"); }, "0.500000" },
        { "one million", [] (StringBuilder& b) { b.append (1e6, "%f"); }, "1.000000e+06" },
        { "tiny", [] (StringBuilder& b) { b.append (1e-7, "%f"); }, "1.000000e-07" },
        { "float", [] (StringBuilder& b) { b.append (0.25f, "%.2f"); }, "0.25" },
        { "negative int", [] (StringBuilder& b) { b.append (int32_t { -5 }, "%i"); }, "-5" },
        { "largest unsigned", [] (StringBuilder& b) { b.append (uint32_t { 4294967295u }, "%u"); }, "4294967295" },
        { "64-bit", [] (StringBuilder& b) { b.append (int64_t { -1099511627776 }, "%lld"); }, "-1099511627776" },
        { "unsigned 64-bit", [] (StringBuilder& b) { b.append (uint64_t { 18446744073709551615u }, "%llu"); }, "18446744073709551615" },
        { "hex", [] (StringBuilder& b) { b.append (uint32_t { 255 }, "%02x"); }, "ff" },
        { "prepended number", [] (StringBuilder& b) { b.append ("x").prepend (int32_t { 7 }, "%i"); }, "7x" },
    };

    for (const auto& c : cases)
    {
        StringBuilder builder;
        c.add (builder);
        EXPECT_EQ (bytesOf (builder.toString()), c.expected) << c.name;
    }
}

TEST (StringBuilder, EachIntegerReachesPrintfAtItsOwnWidth)
{
    // A 32-bit value with a 64-bit format, and a 64-bit value with a 32-bit one, print as the
    // format reads them: neither reads beyond the value it is given.
    StringBuilder builder;
    // The 32-bit -5 under %lld is widened with its sign. The 64-bit 0x100000007 under %i prints
    // only its low 32 bits, 7.
    builder.append (int32_t { -5 }, "%lld").append (' ').append (int64_t { 0x100000007 }, "%i");

    EXPECT_EQ (bytesOf (builder.toString()), "-5 7");
}

TEST (StringBuilder, RunsOfCharacters)
{
    StringBuilder builder;
    // Zero and negative counts add nothing rather than failing.
    builder.appendNewLines (0).appendTabs (-1).appendSpaces (0).prependSpaces (-3);
    EXPECT_EQ (builder.getLength(), 0);

    builder.appendNewLines (2).appendTabs (1).appendSpaces (2);
    EXPECT_EQ (bytesOf (builder.toString()), "\n\n\t  ");
}

TEST (StringBuilder, CaseMapping)
{
    StringBuilder builder;
    builder.append ("Hello");
    builder.toUpperCase();
    EXPECT_EQ (bytesOf (builder.toString()), "HELLO");
    EXPECT_EQ (builder.getLength(), 5);

    builder.clear();
    builder.append ("\xC4\xB1x");   // dotless i takes two bytes, I one
    builder.toUpperCase();
    // Upper-casing can shrink the text: the three bytes of dotless i followed by "x" become the
    // two bytes "IX".
    EXPECT_EQ (bytesOf (builder.toString()), "IX");
    EXPECT_EQ (builder.getLength(), 2);

    builder.clear();
    builder.append ("\xC8\xBA");    // U+023A has no lower case here
    // U+023A lies in a range the case tables leave unmapped, so only the "A" changes.
    builder.append ("A").toLowerCase();
    EXPECT_EQ (bytesOf (builder.toString()), "\xC8\xBA" "a");
}
