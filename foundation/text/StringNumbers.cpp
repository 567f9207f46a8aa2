/*
 * Turns numbers and booleans into String text through PrintfFormat, and turns text back into
 * numbers through NumberScanner. Integer and double formatting each take a caller's printf format,
 * but fall back to a fixed one when that format does not print the right kind of value. The
 * constructors wrap the new Utf8Buffer that the format functions return. The getters parse the
 * String's C text at the width of their result type.
 */
#include "foundation/text/String.h"

#include "foundation/text/NumberScanner.h"
#include "foundation/text/PrintfFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    /** The format a double other than 0 prints with: the caller's floating-point format (else
        "%f") inside 1e-6 < |x| < 1e6, "%e" outside. */
    PrintfFormat formatForDouble (double value, const char* format) noexcept
    {
        const double magnitude = std::fabs (value);

        // A NaN fails both comparisons and so prints with "%e", as does 1e7; 0.5 keeps the
        // caller's format.
        if (! (magnitude > 1e-6 && magnitude < 1e6))
            return PrintfFormat ("%e");

        const PrintfFormat caller (format);
        // An integer format such as "%d" does not suit a double, so 0.5 with it prints through
        // "%f".
        return caller.printsFloatingPoint() ? caller : PrintfFormat ("%f");
    }

    char* printInteger (uint64_t bits, const char* format, const char* fallback)
    {
        const PrintfFormat caller (format);

        if (caller.printsInteger())
            return caller.printInteger (bits);

        return PrintfFormat (fallback).printInteger (bits);
    }
}

//==============================================================================
Utf8Buffer* String::formatInteger (int64_t value, const char* format)
{
    // The signed value travels as its uint64_t bit pattern, and "%lld" is the fallback when the
    // caller's format does not print integers.
    return new Utf8Buffer (printInteger (static_cast<uint64_t> (value), format, "%lld"));
}

Utf8Buffer* String::formatInteger (uint64_t value, const char* format)
{
    return new Utf8Buffer (printInteger (value, format, "%llu"));
}

Utf8Buffer* String::formatDouble (double value, const char* format)
{
    // Zero, including -0.0, which compares equal to it, prints as plain "0" whatever the format.
    if (value == 0.0)
        return new Utf8Buffer (PrintfFormat ("%i").printInteger (0));

    return new Utf8Buffer (formatForDouble (value, format).printFloatingPoint (value));
}

int String::formatDouble (double value, const char* format, char* text, size_t size) noexcept
{
    // Zero returns 1, which is snprintf's count for "0"; the other path returns whatever
    // printFloatingPoint reports.
    if (value == 0.0)
        return std::snprintf (text, size, "0");

    return formatForDouble (value, format).printFloatingPoint (value, text, size);
}

String::String (int32_t value, const char* format)  : String (formatInteger (static_cast<int64_t> (value), format)) {}
String::String (int64_t value, const char* format)  : String (formatInteger (value, format)) {}
String::String (uint32_t value, const char* format) : String (formatInteger (static_cast<uint64_t> (value), format)) {}
String::String (uint64_t value, const char* format) : String (formatInteger (value, format)) {}
String::String (float value, const char* format)    : String (formatDouble (static_cast<double> (value), format)) {}
String::String (double value, const char* format)   : String (formatDouble (value, format)) {}

// A pointer prints as its address in hexadecimal with a 0x prefix.
String::String (const void* pointer) : String (static_cast<uint64_t> (reinterpret_cast<uintptr_t> (pointer)), true)
{
}

// Only the prefix differs: 255 gives "0xff" or "ff".
String::String (uint64_t value, bool withPrefix) : String (formatInteger (value, withPrefix ? "0x%llx" : "%llx"))
{
}

// asWords picks "true"/"false" over "1"/"0".
String::String (bool value, bool asWords)
    : String (asWords ? (value ? "true" : "false") : (value ? "1" : "0"))
{
}

//==============================================================================
int32_t String::parseInt (const char* text)        { return NumberScanner::readInteger<int32_t> (text); }
float String::parseFloat (const char* text)        { return NumberScanner::readFloat (text); }
double String::parseDouble (const String& text)    { return NumberScanner::readDouble (text.toCString()); }

int32_t String::getIntValue() const                { return parseInt (toCString()); }
int16_t String::getShortValue() const              { return NumberScanner::readInteger<int16_t> (toCString()); }
int64_t String::getLongLongValue() const           { return NumberScanner::readInteger<int64_t> (toCString()); }
uint16_t String::getUnsignedShortValue() const     { return NumberScanner::readInteger<uint16_t> (toCString()); }
uint32_t String::getUnsignedIntValue() const       { return NumberScanner::readInteger<uint32_t> (toCString()); }
uint64_t String::getUnsignedLongLongValue() const  { return NumberScanner::readInteger<uint64_t> (toCString()); }
float String::getFloatValue() const                { return parseFloat (toCString()); }

bool String::getBoolValue() const
{
    const char* text = toCString();

    if (text == nullptr)
        return false;

    // Only these exact spellings count as words; "tRUE" or " true" fall through to parseInt.
    for (const char* word : { "true", "TRUE", "True" })
        if (std::strcmp (text, word) == 0)
            return true;

    for (const char* word : { "false", "FALSE", "False" })
        if (std::strcmp (text, word) == 0)
            return false;

    // Any text that is not one of the six words is true when it reads as a nonzero integer, so "2"
    // is true and "0" is false.
    return parseInt (text) != 0;
}
