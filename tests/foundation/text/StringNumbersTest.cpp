/*
 * Tests String's number constructors and readers. Integers and floating-point values are formatted
 * through a printf-style format, and there are hexadecimal, boolean and pointer forms. Then come
 * parsing with clamping and boolean reading. A format is used only when it holds one conversion
 * suited to the value's kind; otherwise the value prints in a plain default form. Integers reach
 * the conversion at the width its length modifier names. Floating point uses the format only
 * inside a magnitude window, switches to exponent form outside it and prints zero as "0". The
 * readers skip leading spaces, stop at the first unusable character, clamp to their type's limits
 * and read a null String as 0.
 */
#include "foundation/text/String.h"
#include "foundation/text/TextBytesSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>

namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
}

TEST (StringNumbers, IntegersPrintAtTheFormatsWidth)
{
    // -1 sign-extends to 64 bits and the unsigned 4294967295 zero-extends. %hhu keeps the low 8
    // bits of 0x1FF, giving 255, and %hd turns 70000 into 70000 - 65536 = 4464.
    const struct { String text; std::string expected; } cases[] = {
        { String (int32_t { 42 }, "%i"), "42" },
        { String (int32_t { -1 }, "%lld"), "-1" },                  // widened with its sign
        { String (uint32_t { 4294967295u }, "%lld"), "4294967295" },  // widened with zeros
        { String (int32_t { 255 }, "%02x"), "ff" },
        { String (int32_t { 5 }, "%02x"), "05" },
        { String (int32_t { -1 }, "%u"), "4294967295" },
        { String (int64_t { -9000000000 }, "%lld"), "-9000000000" },
        { String (uint64_t { 18446744073709551615u }, "%llu"), "18446744073709551615" },
        { String (int64_t { 0x100000005 }, "%i"), "5" },            // %i reads the low 32 bits
        { String (int64_t { 0x1FF }, "%hhu"), "255" },
        { String (int32_t { 70000 }, "%hd"), "4464" },
        { String (int32_t { 7 }, "value %d%%"), "value 7%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.text), c.expected);
}

TEST (StringNumbers, HexadecimalAndBooleans)
{
    // The second argument chooses between a "0x" prefix and none for hexadecimal, and between
    // words and digits for booleans.
    EXPECT_EQ (bytesOf (String (uint64_t { 255 }, true)), "0xff");
    EXPECT_EQ (bytesOf (String (uint64_t { 255 }, false)), "ff");
    EXPECT_EQ (bytesOf (String (true, true)), "true");
    EXPECT_EQ (bytesOf (String (true, false)), "1");
    EXPECT_EQ (bytesOf (String (false, true)), "false");
    EXPECT_EQ (bytesOf (String (false, false)), "0");
}

TEST (StringNumbers, PointerPrintsInHexadecimalWithOnePrefix)
{
    int object = 0;
    char expected[32];
    std::snprintf (expected, sizeof (expected), "0x%" PRIxPTR, reinterpret_cast<uintptr_t> (&object));

    // The expected text already has one "0x" from the format, so the prefix must not be doubled. A
    // null pointer prints "0x0".
    EXPECT_EQ (bytesOf (String (static_cast<const void*> (&object))), expected);
    EXPECT_EQ (bytesOf (String (static_cast<const void*> (nullptr))), "0x0");
}

TEST (StringNumbers, FloatingPointUsesTheFormatOnlyInsideTheWindow)
{
    // Per these cases, 999999.5 keeps the format, while magnitudes of 1e6 and above or 1e-6 and
    // below switch to exponent form with six decimals, whatever precision was asked for. Zero of
    // either sign prints "0", and infinities and NaNs keep the C library's spelling.
    const struct { double value; const char* format; std::string expected; } cases[] = {
        { 0.5, "%f", "0.500000" },
        { 0.0, "%.2f", "0" },
        { -0.0, "%f", "0" },
        { -3.5, "%+.1f", "-3.5" },
        { 3.5, "%+.1f", "+3.5" },
        { 1e6, "%f", "1.000000e+06" },
        { 1000000.0, "%.0f", "1.000000e+06" },
        { 999999.0, "%.0f", "999999" },
        { 999999.5, "%f", "999999.500000" },
        { 1e-6, "%f", "1.000000e-06" },
        { 2.5e-7, "%.1f", "2.500000e-07" },
        { -2e6, "%f", "-2.000000e+06" },
        { infinity, "%f", "inf" },
        { -infinity, "%f", "-inf" },
        { nan, "%f", "nan" },
        { -nan, "%f", "-nan" },                   // what glibc prints for a NaN with its sign set
        { 1.25, "%Lf", "1.250000" },              // a long double format gets a long double
        { 1.25, "%lf", "1.250000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (String (c.value, c.format)), c.expected) << c.value << " " << c.format;
}

TEST (StringNumbers, FloatIsWidenedToDouble)
{
    EXPECT_EQ (bytesOf (String (0.5f, "%f")), "0.500000");
    EXPECT_EQ (bytesOf (String (1e-6f, "%f")), "1.000000e-06");   // widened, it lies just below the window
}

TEST (StringNumbers, LongTextsAreNeverCutOrOverrun)
{
    // Long results come out whole: 99 zeros before the 7, and 60 decimals after the point.
    EXPECT_EQ (bytesOf (String (int32_t { 7 }, "%0100i")), std::string (99, '0') + "7");
    EXPECT_EQ (bytesOf (String (0.5, "%.60f")), "0.5" + std::string (59, '0'));
}

TEST (StringNumbers, UnusableFormatsFallBackToPlainNumbers)
{
    // These fall back: formats with no conversion, more than one conversion, a string, character,
    // pointer or write-back conversion, a star width, or a length modifier unsuited to the kind.
    const char* unusable[] = { "%s", "%n", "%*d", "%d %d", "plain", "%", "%c", "%p", "%Ld", "%hf" };

    for (const char* format : unusable)
    {
        EXPECT_EQ (bytesOf (String (int32_t { -7 }, format)), "-7") << format;
        EXPECT_EQ (bytesOf (String (uint32_t { 7 }, format)), "7") << format;
        EXPECT_EQ (bytesOf (String (0.5, format)), "0.500000") << format;
    }

    // A conversion of the wrong kind also falls back: %i for a double, %f for an integer.
    EXPECT_EQ (bytesOf (String (0.5, "%i")), "0.500000");
    EXPECT_EQ (bytesOf (String (int32_t { 3 }, "%f")), "3");
}

TEST (StringNumbers, ParseInt)
{
    // "1e3" and "3.9" stop at the first non-digit and "0x10" stops at the x. Out-of-range values
    // clamp to the int32 limits.
    const struct { const char* text; int32_t expected; } cases[] = {
        { "42", 42 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 }, { "   ", 0 }, { " 7", 7 },
        { "-15", -15 }, { "+3", 3 }, { "1e3", 1 }, { "0x10", 0 }, { "3.9", 3 },
        { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (String::parseInt (c.text), c.expected) << c.text;
        EXPECT_EQ (String (c.text).getIntValue(), c.expected) << c.text;
    }
}

TEST (StringNumbers, OtherIntegerReadersClampToTheirTypes)
{
    // Each reader clamps to its own type's limits.
    EXPECT_EQ (String ("99999").getShortValue(), 32767);
    EXPECT_EQ (String ("-99999").getShortValue(), -32768);
    EXPECT_EQ (String ("-12").getShortValue(), -12);
    EXPECT_EQ (String ("99999999999999999999").getLongLongValue(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ (String ("-9000000000").getLongLongValue(), -9000000000);
    EXPECT_EQ (String ("70000").getUnsignedShortValue(), 65535);
    EXPECT_EQ (String ("4294967295").getUnsignedIntValue(), 4294967295u);
    EXPECT_EQ (String ("99999999999").getUnsignedIntValue(), 4294967295u);
    EXPECT_EQ (String ("18446744073709551615").getUnsignedLongLongValue(), std::numeric_limits<uint64_t>::max());
    // In these cases, negative text read by an unsigned reader gives the type's maximum.
    EXPECT_EQ (String ("-1").getUnsignedIntValue(), 4294967295u);
    EXPECT_EQ (String ("-18446744073709551616").getUnsignedLongLongValue(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ (String ("-9223372036854775808").getLongLongValue(), std::numeric_limits<int64_t>::min());
}

TEST (StringNumbers, ParseFloatingPoint)
{
    // A half-formed exponent such as "1e" or "1e+" makes the whole value 0 rather than 1. "inf",
    // "nan" and hexadecimal floats are not recognised, and underflow reads as 0.
    const struct { const char* text; double expected; } cases[] = {
        { "1.5e3", 1500.0 }, { ".5", 0.5 }, { "x", 0.0 }, { "", 0.0 }, { " -2.25kg", -2.25 }, { "7", 7.0 },
        { "-.5", -0.5 }, { "5.", 5.0 }, { "+2e1", 20.0 }, { "1.5.5", 1.5 }, { "2E-1x", 0.2 },
        { "1e", 0.0 }, { "1e+", 0.0 }, { ".", 0.0 }, { "-", 0.0 }, { "e5", 0.0 },
        { "inf", 0.0 }, { "nan", 0.0 }, { "0x1p3", 0.0 }, { "1e-999", 0.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (String::parseFloat (c.text), static_cast<float> (c.expected)) << c.text;
        EXPECT_EQ (String (c.text).getFloatValue(), static_cast<float> (c.expected)) << c.text;
        EXPECT_EQ (String::parseDouble (c.text), c.expected) << c.text;
    }

    EXPECT_EQ (String::parseDouble ("0.1"), 0.1);
    // Overflow clamps to the largest finite value of the type rather than to infinity.
    EXPECT_EQ (String::parseDouble ("1e999"), std::numeric_limits<double>::max());
    EXPECT_EQ (String::parseDouble ("-1e999"), -std::numeric_limits<double>::max());
    EXPECT_EQ (String::parseFloat ("1e39"), std::numeric_limits<float>::max());
}

TEST (StringNumbers, NullStringReadsAsZero)
{
    const String null;
    EXPECT_EQ (null.getIntValue(), 0);
    EXPECT_EQ (null.getUnsignedLongLongValue(), 0u);
    EXPECT_EQ (null.getFloatValue(), 0.0f);
    EXPECT_EQ (String::parseDouble (null), 0.0);
    // parseInt also accepts nullptr and returns 0.
    EXPECT_EQ (String::parseInt (nullptr), 0);
    EXPECT_FALSE (null.getBoolValue());
}

TEST (StringNumbers, BoolValueAcceptsOnlyTheExactWords)
{
    // Only all-lower, all-upper and capitalised spellings count as words. Anything else is read as
    // an integer and is true when nonzero, so "2x" is true and " true" is false.
    const struct { const char* text; bool expected; } cases[] = {
        { "true", true }, { "TRUE", true }, { "True", true }, { "tRuE", false }, { "yes", false },
        { "false", false }, { "FALSE", false }, { "False", false },
        { "1", true }, { "-1", true }, { "0", false }, { "", false }, { " true", false }, { "2x", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (String (c.text).getBoolValue(), c.expected) << c.text;
}
