#pragma once

#include <cstdint>

/**
    Reads numbers from text as a default input stream of the classic locale does, but without a
    stream: the process's locale plays no part, and nothing is allocated or locked, so a host
    that sets a comma decimal separator cannot change what a saved number reads as.

    White space is skipped, then an optional sign and the longest run that forms a number of
    the type are read and the rest is ignored. No number gives 0; an integer beyond its type
    gives the nearest limit (unsigned types wrap a leading minus, as the stream does).

        NumberScanner::readInteger<int32_t> (" 12abc");    // 12
        NumberScanner::readDouble ("2.50");                 // 2.5
*/
class NumberScanner
{
public:
    NumberScanner() = delete;

    template <typename Integer>
    static Integer readInteger (const char* text) noexcept;

    static double readDouble (const char* text) noexcept;
    static float readFloat (const char* text) noexcept;

    /** True when the bytes from begin to end are one floating-point number and nothing else:
        no white space, no trailing characters. */
    static bool isWholeNumber (const char* begin, const char* end) noexcept;
};
