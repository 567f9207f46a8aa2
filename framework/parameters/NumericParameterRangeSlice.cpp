/*
 * Formats a position as its plain value. The base's toSlicePosition maps the position into the
 * slice, the range turns that into a plain value, and the String constructor prints it as a double
 * with the stored format.
 */
#include "framework/parameters/NumericParameterRangeSlice.h"

template <typename T>
NumericParameterRangeSlice<T>::NumericParameterRangeSlice (T sliceStart, T sliceEnd, bool includeEnd, const ParameterRange& plainRange,
                                                           const String& unitText, const String& formatText)
    : ParameterRangeSlice<T> (sliceStart, sliceEnd, includeEnd, plainRange), unit (unitText), format (formatText)
{
}

template <typename T>
String NumericParameterRangeSlice<T>::getText (T x) const
{
    const float plain = ParameterRange::toPlain (this->range, static_cast<float> (this->toSlicePosition (x)));
    return String (static_cast<double> (plain), format.toCString());
}

template <typename T>
String NumericParameterRangeSlice<T>::getTextWithUnit (T x) const
{
    // The trim drops the blanks that a format such as "% .2f" puts before the number.
    if (unit.isNullOrEmpty())
        return getText (x).trim (' ');

    return (getText (x) + " " + unit).trim (' ');
}

template class NumericParameterRangeSlice<float>;
