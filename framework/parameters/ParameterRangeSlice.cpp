#include "framework/parameters/ParameterRangeSlice.h"

#include <locale>
#include <sstream>

namespace
{
/** The whole text as one number: leading white space skipped, nothing after the number, and
    an overflow of Number a failure. The host may have set any global locale; typed numbers
    always use the decimal point. */
template <typename Number>
bool readWholeNumber (const char* text, Number& value)
{
    if (text == nullptr)
        return false;

    std::istringstream stream { std::string (text) };
    stream.imbue (std::locale::classic());
    Number number {};
    stream >> number;

    if (! stream.eof() || stream.fail() || stream.bad())
        return false;

    value = number;
    return true;
}
}

template <typename T>
ParameterRangeSlice<T>::ParameterRangeSlice (T sliceStart, T sliceEnd, bool includeEnd, const ParameterRange& plainRange)
    : start (sliceStart), end (sliceEnd), endInclusive (includeEnd), range (plainRange)
{
}

template <typename T>
bool ParameterRangeSlice<T>::equals (const ParameterRangeSlice& other) const
{
    return start == other.start && end == other.end && endInclusive == other.endInclusive && range == other.range;
}

template <typename T>
bool ParameterRangeSlice<T>::differs (const ParameterRangeSlice& other) const
{
    return ! equals (other);
}

template <typename T>
bool ParameterRangeSlice<T>::holds (T x) const
{
    if (x == end)
        return endInclusive;

    return start <= x && x < end;
}

template <typename T>
T ParameterRangeSlice<T>::toSlicePosition (T x) const
{
    return (x - start) / (end - start);
}

template <typename T>
bool ParameterRangeSlice<T>::isNumericText (const char* text)
{
    double value;
    return readWholeNumber (text, value);
}

template <typename T>
bool ParameterRangeSlice<T>::readNumericText (const char* text, T& value)
{
    return readWholeNumber (text, value);
}

template class ParameterRangeSlice<float>;
