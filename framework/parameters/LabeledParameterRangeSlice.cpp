/*
 * Every position asked about gives the same label, with or without unit; these two methods never
 * use the range passed to the base. Only float is instantiated.
 */
#include "framework/parameters/LabeledParameterRangeSlice.h"

template <typename T>
LabeledParameterRangeSlice<T>::LabeledParameterRangeSlice (T sliceStart, T sliceEnd, bool includeEnd, const ParameterRange& plainRange,
                                                           const String& labelText)
    : ParameterRangeSlice<T> (sliceStart, sliceEnd, includeEnd, plainRange), label (labelText)
{
}

template <typename T>
String LabeledParameterRangeSlice<T>::getText (T) const
{
    return label;
}

template <typename T>
String LabeledParameterRangeSlice<T>::getTextWithUnit (T) const
{
    return label;
}

template class LabeledParameterRangeSlice<float>;
