#pragma once

#include <cstddef>
#include <cstdint>

/**
    A printf format meant to print one number, read once so that the number is always handed
    to printf at the type the format names ("%i" gets an int, "%lld" a long long, "%Lf" a
    long double) and the text always fits its buffer, however long it comes out.

        PrintfFormat format ("%02x");
        char* text = format.printInteger (5);    // "05", from malloc: free it

    A format is usable when it holds exactly one conversion (besides "%%") made of flags,
    digits for width and precision, a length modifier and the conversion letter; "*" widths,
    "%n", "%s" and the like make it unusable for both kinds.
*/
class PrintfFormat
{
public:
    explicit PrintfFormat (const char* format) noexcept;

    /** True for one of d, i, u, o, x, X with no modifier or hh, h, l, ll, j, z or t. */
    bool printsInteger() const noexcept       { return kind == Kind::signedInteger || kind == Kind::unsignedInteger; }

    /** True for one of f, F, e, E, g, G, a, A with no modifier, l or L. */
    bool printsFloatingPoint() const noexcept { return kind == Kind::floatingPoint; }

    /** The text of a value given as its 64-bit two's complement pattern, cut down to the
        format's width (so "%i" prints the low 32 bits as a signed number), in a malloc block.
        Only for a format that printsInteger(). */
    char* printInteger (uint64_t bits) const;

    /** The text of value in a malloc block; only for a format that printsFloatingPoint(). */
    char* printFloatingPoint (double value) const;

    /** The same text written into size bytes of text (NUL-terminated, cut to fit), allocating
        nothing; answers its whole length, as snprintf does. */
    int printFloatingPoint (double value, char* text, std::size_t size) const noexcept;

private:
    enum class Kind { unusable, signedInteger, unsignedInteger, floatingPoint };
    enum class Modifier { none, hh, h, l, ll, j, z, t, L };

    void read() noexcept;

    const char* format;
    Kind kind = Kind::unusable;
    Modifier modifier = Modifier::none;
};
