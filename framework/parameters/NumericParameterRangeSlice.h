#pragma once

#include "framework/parameters/ParameterRangeSlice.h"

/**
    A slice that prints the plain value of a position with a printf format and a unit:
    "%+.2f" and "dB" print the position of +9 dB as "+9.00" and "+9.00 dB". Exactly zero
    prints as "0", and magnitudes outside (1e-6, 1e6) in "%e", whatever the format.
*/
template <typename T>
class NumericParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    NumericParameterRangeSlice (T start, T end, bool endInclusive, const ParameterRange& range,
                                const String& unit, const String& format);

    String getText (T x) const override;

    /** The text, a blank and the unit, trimmed of blanks (just the text for an empty unit). */
    String getTextWithUnit (T x) const override;

    const String& getUnit() const noexcept      { return unit; }
    const String& getFormat() const noexcept    { return format; }

private:
    String unit;
    String format;
};

extern template class NumericParameterRangeSlice<float>;
