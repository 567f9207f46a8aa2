#include "foundation/text/NumberScanner.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <type_traits>

namespace
{
    bool isSpace (char c) noexcept
    {
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    const char* skipSpace (const char* text) noexcept
    {
        while (isSpace (*text))
            ++text;

        return text;
    }

    /** The end of the longest run a stream collects for a floating-point value: a sign, digits
        with at most one point, then an exponent once a digit has been seen. The run is only a
        number when it converts whole ("1e" does not). With end null the text's terminator ends
        the run, which no byte of a number can be. */
    const char* endOfFloatingRun (const char* p, const char* end) noexcept
    {
        if (p != end && (*p == '+' || *p == '-'))
            ++p;

        bool digits = false, point = false;

        for (; p != end; ++p)
        {
            if (isDigit (*p))
                digits = true;
            else if (*p == '.' && ! point)
                point = true;
            else
                break;
        }

        if (p != end && digits && (*p == 'e' || *p == 'E'))
        {
            ++p;

            if (p != end && (*p == '+' || *p == '-'))
                ++p;

            while (p != end && isDigit (*p))
                ++p;
        }

        return p;
    }

    /** Where the first significant digit of a run stands in powers of ten: above 0 for a
        value too large for any type, below 0 for one too small. */
    long decimalExponent (const char* p, const char* end) noexcept
    {
        long exponent = 0;
        bool point = false, significant = false;

        for (; p != end && (isDigit (*p) || *p == '.'); ++p)
        {
            if (*p == '.')
                point = true;
            else if (! significant && *p == '0')
                exponent -= point ? 1 : 0;
            else if (! significant)
                significant = true;
            else if (! point)
                ++exponent;
        }

        if (p != end && (*p == 'e' || *p == 'E'))
        {
            long written = 0;
            const bool negative = ++p != end && *p == '-';

            if (p != end && (*p == '+' || *p == '-'))
                ++p;

            for (; p != end && written < 100000; ++p)
                written = written * 10 + (*p - '0');

            exponent += negative ? -written : written;
        }

        return exponent;
    }

    /** Converts a whole run; false, and 0, when part of it is left over. A value beyond the type
        gives its largest value and false, as a stream sets its fail state; one too small gives 0. */
    template <typename Floating>
    bool convertRun (const char* begin, const char* end, Floating& value) noexcept
    {
        value = 0;
        bool negative = false;

        if (begin != end && (*begin == '+' || *begin == '-'))
            negative = *begin++ == '-';

        // The run holds digits, one point and an exponent only, so from_chars never sees a sign,
        // "inf" or "nan" here.
        const auto [stop, error] = std::from_chars (begin, end, value);

        if (begin == end || stop != end)
        {
            value = 0;
            return false;
        }

        const bool tooLarge = error == std::errc::result_out_of_range && decimalExponent (begin, end) > 0;

        if (error == std::errc::result_out_of_range)
            value = tooLarge ? std::numeric_limits<Floating>::max() : Floating (0);

        if (negative)
            value = -value;

        return ! tooLarge;
    }

    template <typename Floating>
    Floating readFloating (const char* text) noexcept
    {
        if (text == nullptr)
            return 0;

        const char* begin = skipSpace (text);
        Floating value;
        convertRun (begin, endOfFloatingRun (begin, nullptr), value);
        return value;
    }
}

//==============================================================================
template <typename Integer>
Integer NumberScanner::readInteger (const char* text) noexcept
{
    if (text == nullptr)
        return 0;

    const char* p = skipSpace (text);
    const bool negative = *p == '-';

    if (*p == '+' || *p == '-')
        ++p;

    using Magnitude = std::make_unsigned_t<Integer>;
    constexpr bool isSigned = std::numeric_limits<Integer>::is_signed;
    const Magnitude limit = isSigned ? (negative ? Magnitude (std::numeric_limits<Integer>::max()) + 1u
                                                 : Magnitude (std::numeric_limits<Integer>::max()))
                                     : std::numeric_limits<Magnitude>::max();
    Magnitude magnitude = 0;
    bool overflow = false;

    for (; isDigit (*p); ++p)
    {
        const auto digit = static_cast<Magnitude> (*p - '0');

        if (magnitude > (limit - digit) / 10u)
            overflow = true;
        else
            magnitude = static_cast<Magnitude> (magnitude * 10u + digit);
    }

    if (overflow)
        return negative && isSigned ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();

    if (! negative)
        return static_cast<Integer> (magnitude);

    // Two's complement negation, which also wraps a minus in front of an unsigned number.
    return static_cast<Integer> (static_cast<Magnitude> (Magnitude (0) - magnitude));
}

template int16_t NumberScanner::readInteger<int16_t> (const char*) noexcept;
template int32_t NumberScanner::readInteger<int32_t> (const char*) noexcept;
template int64_t NumberScanner::readInteger<int64_t> (const char*) noexcept;
template uint16_t NumberScanner::readInteger<uint16_t> (const char*) noexcept;
template uint32_t NumberScanner::readInteger<uint32_t> (const char*) noexcept;
template uint64_t NumberScanner::readInteger<uint64_t> (const char*) noexcept;

double NumberScanner::readDouble (const char* text) noexcept    { return readFloating<double> (text); }
float NumberScanner::readFloat (const char* text) noexcept      { return readFloating<float> (text); }

bool NumberScanner::isWholeNumber (const char* begin, const char* end) noexcept
{
    double value;
    return endOfFloatingRun (begin, end) == end && convertRun (begin, end, value);
}
