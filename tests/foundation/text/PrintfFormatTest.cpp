/*
 * Checks PrintfFormat, which decides whether a format holds exactly one integer or one
 * floating-point conversion and prints a single value with it. The print results are heap text
 * that take copies and frees.
 */
#include "foundation/text/PrintfFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
    // The print calls' results are released here with std::free after being copied.
    std::string take (char* bytes)
    {
        std::string text (bytes);
        std::free (bytes);
        return text;
    }
}

TEST (PrintfFormat, RecognisesOneNumberConversion)
{
    // One conversion, with any flags, width, precision and a length that suits it, counts. A "*"
    // width, a second conversion, %s, %n, %p, %c, a mismatched length such as %Ld or %llf, a lone
    // %, and null all count as neither. "%%" is literal text, so "100%% %d" is an integer format.
    const struct { const char* format; bool integer; bool floatingPoint; } cases[] = {
        { "%i", true, false }, { "%d", true, false }, { "%u", true, false }, { "%lld", true, false },
        { "%llu", true, false }, { "%02x", true, false }, { "%-+ #'8.3lX", true, false },
        { "%hhd", true, false }, { "%zu", true, false }, { "%jd", true, false }, { "%td", true, false },
        { "%f", false, true }, { "%.0f", false, true }, { "%+.1f", false, true }, { "%Lf", false, true },
        { "%lg", false, true }, { "%A", false, true }, { "%e dB", false, true }, { "100%% %d", true, false },
        { "%s", false, false }, { "%n", false, false }, { "%p", false, false }, { "%c", false, false },
        { "%*d", false, false }, { "%.*f", false, false }, { "%d%d", false, false }, { "", false, false },
        { "%", false, false }, { "%l", false, false }, { "%Ld", false, false }, { "%llf", false, false },
        { "%%", false, false }, { nullptr, false, false },
    };

    for (const auto& c : cases)
    {
        const PrintfFormat format (c.format);
        EXPECT_EQ (format.printsInteger(), c.integer) << (c.format != nullptr ? c.format : "null");
        EXPECT_EQ (format.printsFloatingPoint(), c.floatingPoint) << (c.format != nullptr ? c.format : "null");
    }
}

TEST (PrintfFormat, CutsTheValueToTheFormatsWidth)
{
    const uint64_t minusOne = ~uint64_t { 0 };

    // The 64-bit value is cut to the format's width: all ones read as int gives -1, %u gives 2^32
    // − 1, and %hhx gives ff.
    EXPECT_EQ (take (PrintfFormat ("%i").printInteger (minusOne)), "-1");
    EXPECT_EQ (take (PrintfFormat ("%u").printInteger (minusOne)), "4294967295");
    EXPECT_EQ (take (PrintfFormat ("%hhx").printInteger (minusOne)), "ff");
    EXPECT_EQ (take (PrintfFormat ("%llu").printInteger (minusOne)), "18446744073709551615");
    EXPECT_EQ (take (PrintfFormat ("%lld").printInteger (minusOne)), "-1");
    // 2.25 is exact in binary and prints as 2.2, padded on the left to width five.
    EXPECT_EQ (take (PrintfFormat ("[%5.1f]").printFloatingPoint (2.25)), "[  2.2]");
}
