/*
 * Prints one number with a printf format read once, so that the value reaches printf at the type
 * the format names. The constructor scans the format with read(), which records the conversion
 * kind and length modifier only when exactly one conversion is found. The print methods then pick
 * the C type from that modifier. printToNewBytes measures the text and then writes it into a block
 * of exactly that size. Every print runs under ClassicNumbers, which switches only the calling
 * thread to the C locale for its lifetime.
 */
#include "foundation/text/PrintfFormat.h"

#include "containers/StandardAllocator.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <sys/types.h>

namespace
{
    bool isFlag (char c) noexcept
    {
        return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** The C locale for this thread while a number is printed, whatever locale the host has set
        for the process: a decimal point stays a point. Only this thread's choice changes, and
        the locale object is glibc's own, so nothing is allocated or locked. */
    class ClassicNumbers
    {
    public:
        ClassicNumbers() noexcept : previous (uselocale (classic()))   {}
        ~ClassicNumbers()                                              { uselocale (previous); }

        ClassicNumbers (const ClassicNumbers&) = delete;
        ClassicNumbers& operator= (const ClassicNumbers&) = delete;

    private:
        static locale_t classic() noexcept
        {
            // Built once, on first use, and then shared by every later ClassicNumbers on every
            // thread.
            static const locale_t locale = newlocale (LC_ALL_MASK, "C", locale_t {});
            return locale;
        }

        locale_t previous;
    };

    /** Prints twice: once to learn the length, once into a block of exactly that size. */
    template <typename Value>
    char* printToNewBytes (const char* format, Value value)
    {
        // Kept alive across both snprintf calls, so the measured length and the written text come
        // from the same locale.
        const ClassicNumbers classicNumbers;
        const int length = std::snprintf (nullptr, 0, format, value);

        // A failed measurement still hands back a one-byte block from allocateZeroed, so the
        // caller always gets a block to free.
        if (length < 0)
            return static_cast<char*> (StandardAllocator::allocateZeroed (1, 1));

        auto* bytes = static_cast<char*> (StandardAllocator::allocateZeroed (1, static_cast<size_t> (length) + 1));
        std::snprintf (bytes, static_cast<size_t> (length) + 1, format, value);
        return bytes;
    }

    template <typename Signed, typename Unsigned>
    char* printAs (const char* format, bool isSigned, uint64_t bits)
    {
        // The cast keeps only the low bits of the type. With "%hhu", bits 0x1FF become the
        // unsigned char 0xFF and print "255"; with "%i", bits 0xFFFFFFFF become the int -1.
        if (isSigned)
            return printToNewBytes (format, static_cast<Signed> (bits));

        return printToNewBytes (format, static_cast<Unsigned> (bits));
    }
}

PrintfFormat::PrintfFormat (const char* formatToUse) noexcept : format (formatToUse)
{
    if (format != nullptr)
        read();
}

void PrintfFormat::read() noexcept
{
    int conversions = 0;
    Kind found = Kind::unusable;
    Modifier foundModifier = Modifier::none;

    // A second valid conversion overwrites found and foundModifier, but conversions then reaches 2
    // and the format stays unusable.
    for (const char* p = format; *p != 0; ++p)
    {
        if (*p != '%')
            continue;

        // Skips "%%", which prints a percent sign and takes no argument, so it is not counted as a
        // conversion.
        if (*++p == '%')
            continue;

        while (isFlag (*p))
            ++p;

        while (isDigit (*p))
            ++p;

        // A precision is optional. A '.' with no digits after it, as in "%.f", is accepted too.
        if (*p == '.')
            for (++p; isDigit (*p); ++p) {}

        switch (*p)
        {
            // Looking one character ahead tells "hh" from "h" and "ll" from "l"; the step at 127
            // then skips two characters or one.
            case 'h': foundModifier = p[1] == 'h' ? Modifier::hh : Modifier::h; break;
            case 'l': foundModifier = p[1] == 'l' ? Modifier::ll : Modifier::l; break;
            case 'j': foundModifier = Modifier::j; break;
            case 'z': foundModifier = Modifier::z; break;
            case 't': foundModifier = Modifier::t; break;
            case 'L': foundModifier = Modifier::L; break;
            default:  foundModifier = Modifier::none; break;
        }

        if (foundModifier == Modifier::hh || foundModifier == Modifier::ll)
            p += 2;
        else if (foundModifier != Modifier::none)
            ++p;

        // Counted before the letter is checked. Any letter outside the three groups, such as 's',
        // 'n' or '*', returns at 146 with kind still unusable.
        ++conversions;

        switch (*p)
        {
            case 'd': case 'i':
                found = Kind::signedInteger;
                break;
            case 'u': case 'o': case 'x': case 'X':
                found = Kind::unsignedInteger;
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
                found = Kind::floatingPoint;
                break;
            default:
                return;
        }

        // For integers only 'L' is refused. For floating point only none, 'l' or 'L' pass, so
        // "%hf" or "%zf" leaves the format unusable. For "%Lf", foundModifier is L and the letter
        // 'f' passes.
        const bool integerModifier = foundModifier != Modifier::L;
        const bool floatingModifier = foundModifier == Modifier::none || foundModifier == Modifier::l
                                       || foundModifier == Modifier::L;

        if (found == Kind::floatingPoint ? ! floatingModifier : ! integerModifier)
            return;
    }

    if (conversions == 1)
    {
        kind = found;
        modifier = foundModifier;
    }
}

char* PrintfFormat::printInteger (uint64_t bits) const
{
    const bool isSigned = kind == Kind::signedInteger;

    // None and L, and any format that never became usable, fall through to int and unsigned int.
    switch (modifier)
    {
        case Modifier::hh: return printAs<signed char, unsigned char> (format, isSigned, bits);
        case Modifier::h:  return printAs<short, unsigned short> (format, isSigned, bits);
        case Modifier::l:  return printAs<long, unsigned long> (format, isSigned, bits);
        case Modifier::ll: return printAs<long long, unsigned long long> (format, isSigned, bits);
        case Modifier::j:  return printAs<intmax_t, uintmax_t> (format, isSigned, bits);
        case Modifier::z:  return printAs<ssize_t, size_t> (format, isSigned, bits);
        case Modifier::t:  return printAs<ptrdiff_t, size_t> (format, isSigned, bits);
        case Modifier::none:
        case Modifier::L:
        default:           return printAs<int, unsigned int> (format, isSigned, bits);
    }
}

char* PrintfFormat::printFloatingPoint (double value) const
{
    // "%Lf" makes printf read a long double, so the double is widened to match it.
    if (modifier == Modifier::L)
        return printToNewBytes (format, static_cast<long double> (value));

    return printToNewBytes (format, value);
}

int PrintfFormat::printFloatingPoint (double value, char* text, std::size_t size) const noexcept
{
    // Switches the locale for this call only, like printToNewBytes does, so the text matches the
    // allocating overload.
    const ClassicNumbers classicNumbers;
    if (modifier == Modifier::L)
        return std::snprintf (text, size, format, static_cast<long double> (value));

    return std::snprintf (text, size, format, value);
}
